#pragma once
// The preview under the open-file dialog's browser: the file's thumbnail
// (read on a thread of its own), five facts (resolution, camera model, date
// and time, exposure time, f-number; "n/a" where a fact cannot be read) and
// the white balance to use when a camera raw file is opened.
//
//   preview->setFileName(path);            // facts at once, thumbnail soon
//   e_wb_type wb = preview->getWbType();   // Default, As shot or Manual

#include <QString>
#include <QWidget>

#include <memory>

#include "core/document/wb_type.h"

class QComboBox;
class cWidgetImage;

namespace Ui {
class PreviewFileMetaData;
}

class cPreviewFileMetaData : public QWidget {
    Q_OBJECT
public:
    explicit cPreviewFileMetaData(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~cPreviewFileMetaData() override;

    void setFileName(const QString& name);
    const QString& filaName() const { return m_file; }
    QComboBox* getCbWhiteBalance() const;
    cWidgetImage* imageWidget() const;
    // The combo's choice; Default for anything but "As shot" and "Manual".
    vov::ui::common_types::e_wb_type getWbType() const;

    // The facts' labels, for the dialog's tests: resolution, camera model,
    // date and time, exposure time, f-number.
    QStringList factTexts() const;

private:
    void createWBTypes();
    void readMetaData();

    std::unique_ptr<Ui::PreviewFileMetaData> m_ui;
    QString m_file;
};
