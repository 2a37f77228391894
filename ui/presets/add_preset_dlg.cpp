#include "ui/presets/add_preset_dlg.h"

#include <QLineEdit>
#include <QPushButton>

addPresetDlg::addPresetDlg(QWidget* parent)
    : CustomDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setupUi(this);
    setFixedSize(250, 115);
    pushButtonOk->setEnabled(false);
}

addPresetDlg::~addPresetDlg() = default;

namespace {

// Blanks alone name nothing: such a name would show as an empty line in the
// Presets menu.
bool names(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace

void addPresetDlg::on_pushButtonOk_clicked() {
    if (names(m_name)) accept();
}

void addPresetDlg::on_pushButtonCancel_clicked() { reject(); }

void addPresetDlg::on_lineEdit_textChanged(const QString& text) {
    m_name = text;
    pushButtonOk->setEnabled(names(m_name));
}
