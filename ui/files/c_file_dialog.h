#pragma once
// An open-file dialog with Qt's file browser in its upper part and the
// preview of the file the browser points at below it (thumbnail, facts and
// the white balance for camera raw files):
//
//   e_wb_type wb = WB_DEFAULT;
//   QString path = cFileDialog::getOpenFileName(parent, caption, dir, filter, &selected, &wb);
//
// The browser's state, the white-balance choice and the dialog's size are
// kept in the settings when the dialog is closed from its title bar and
// come back at the next show.

#include <QString>

#include <memory>

#include "core/document/wb_type.h"
#include "ui/dialogs/custom_dialog.h"

class QFileDialog;
class cPreviewFileMetaData;

namespace Ui {
class fileDialog;
}

class cFileDialog : public CustomDialog {
    Q_OBJECT
public:
    explicit cFileDialog(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~cFileDialog() override;

    // The chosen path, with *wbType (when not null) the white balance to
    // develop it with; empty, *wbType untouched, when cancelled.
    // *selectedFilter is preselected and not written back.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter,
                                   vov::ui::common_types::e_wb_type* wbType);

    QFileDialog* getFileDialog() const { return m_browser.get(); }
    cPreviewFileMetaData* metaWidget() const;
    // The path the browser last pointed at.
    const QString& fileName() const { return m_file; }
    // Default while the white-balance choice is disabled (a filter that is
    // not the camera raw one), else the preview's choice.
    vov::ui::common_types::e_wb_type get_wb_type() const;

public slots:
    void filterSelected(const QString& filter);
    void fileDialogCurrentChanged(const QString& path);
    void fileDialogAccepted();
    void fileDialogRejected();

protected:
    virtual void setFileDialogWidget();
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::fileDialog> m_ui;
    std::unique_ptr<QFileDialog> m_browser;
    QString m_file;
};
