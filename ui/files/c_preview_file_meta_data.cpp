/*
 * Fills the open-file dialog's preview panel. setFileName stores the path, reads the five facts
 * synchronously through the metadata reader, then hands the path to the image widget, which loads
 * the thumbnail on its own thread. The white-balance combo is filled once at construction, and
 * getWbType maps its current index straight back to e_wb_type, so the combo's item order has to
 * follow the enum's values.
 */
#include "ui/files/c_preview_file_meta_data.h"

#include <QComboBox>

#include <string>

#include "core/metadata/preview_filedialog_metadata.h"
#include "ui/files/c_widget_image.h"
#include "ui_c_preview_file_meta_data.h"

using vov::ui::common_types::e_wb_type;

cPreviewFileMetaData::cPreviewFileMetaData(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), m_ui(std::make_unique<Ui::PreviewFileMetaData>()) {
    m_ui->setupUi(this);
    createWBTypes();
}

cPreviewFileMetaData::~cPreviewFileMetaData() = default;

void cPreviewFileMetaData::createWBTypes() {
    // In the order of e_wb_type.
    m_ui->cbWhiteBalance->addItem(tr("Default"));
    m_ui->cbWhiteBalance->addItem(tr("As shot"));
    m_ui->cbWhiteBalance->addItem(tr("Manual"));
    // Index 0 is "Default", so a fresh preview answers WB_DEFAULT until the user picks another
    // entry.
    m_ui->cbWhiteBalance->setCurrentIndex(0);
}

void cPreviewFileMetaData::setFileName(const QString& name) {
    m_file = name;
    // readMetaData works on m_file, so the assignment above must come first; the facts are in
    // place before the thumbnail load even starts.
    readMetaData();
    m_ui->imageWidget->setImageFile(name);
}

QComboBox* cPreviewFileMetaData::getCbWhiteBalance() const { return m_ui->cbWhiteBalance; }

cWidgetImage* cPreviewFileMetaData::imageWidget() const { return m_ui->imageWidget; }

e_wb_type cPreviewFileMetaData::getWbType() const {
    // The index is compared with the enum's values directly; an index of -1 (no item chosen) or
    // any entry past "Manual" falls to Default.
    switch (m_ui->cbWhiteBalance->currentIndex()) {
    case vov::ui::common_types::WB_MANUAL:
        return vov::ui::common_types::WB_MANUAL;
    case vov::ui::common_types::WB_AS_SHOT:
        return vov::ui::common_types::WB_AS_SHOT;
    default:
        return vov::ui::common_types::WB_DEFAULT;
    }
}

QStringList cPreviewFileMetaData::factTexts() const {
    return {m_ui->lbResolution->text(), m_ui->lbCameraModel->text(), m_ui->lbDataTime->text(),
            m_ui->lbExposureTime->text(), m_ui->lbFNumber->text()};
}

void cPreviewFileMetaData::readMetaData() {
    using facts = _preview_filedialog_metadata;
    facts read;
    // When the file cannot be read at all, all five labels show "n/a" and no tag is asked for.
    if (!read.create(m_file.toStdWString())) {
        for (QLabel* label : {m_ui->lbResolution, m_ui->lbCameraModel, m_ui->lbDataTime, m_ui->lbExposureTime,
                              m_ui->lbFNumber})
            label->setText(tr("n/a"));
        return;
    }
    const auto fact = [&read](facts::_meta_tag_type key) {
        std::wstring text;
        read.get_tag(key, text);
        return QString::fromStdWString(text);
    };
    const QString width = fact(facts::WIDTH), height = fact(facts::HEIGHT);
    const QString missing = QObject::tr("n/a");
    // Only when both halves are the translated "n/a" does a single "n/a" show; otherwise the two
    // texts are joined, e.g. 6000 and 4000 give "6000x4000".
    m_ui->lbResolution->setText(width == missing && height == missing ? tr("n/a") : width + "x" + height);
    m_ui->lbCameraModel->setText(fact(facts::MODEL));
    // A time stamp's asctime text ends in a line break the label has no room for.
    m_ui->lbDataTime->setText(fact(facts::DATETIME).trimmed());
    m_ui->lbExposureTime->setText(fact(facts::EXPOSURE_TIME));
    m_ui->lbFNumber->setText(fact(facts::FNUMBER));
}
