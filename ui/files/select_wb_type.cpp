/*
 * Asks for a white balance mode through a combo box with OK and Cancel. The constructor fills the
 * box, the activated slot records the picked mode, and showWBTypeDialog runs a chooser modally and
 * hands back that mode only when it is accepted.
 */
#include "ui/files/select_wb_type.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

using vov::ui::common_types::e_wb_type;

SelectWbType::SelectWbType(QWidget* parent) : CustomDialog(parent) {
    setObjectName("selectWbType");
    auto* layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    // connectSlotsByName below joins on_comboBox_activated to this box by this object name, so the
    // name must be set before that call.
    m_combo->setObjectName("comboBox");
    m_combo->setMinimumWidth(220);
    layout->addWidget(m_combo);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(QCoreApplication::translate("selectWbType", "Select White Balance Mode"));
    QMetaObject::connectSlotsByName(this);

    // Camera terms, shown as they are in every language.
    m_combo->addItem("Default", int(vov::ui::common_types::WB_DEFAULT));
    m_combo->addItem("As shot", int(vov::ui::common_types::WB_AS_SHOT));
    m_combo->addItem("Manual", int(vov::ui::common_types::WB_MANUAL));
}

SelectWbType::~SelectWbType() = default;

void SelectWbType::on_comboBox_activated(int index) { m_type = e_wb_type(m_combo->itemData(index).toInt()); }

bool SelectWbType::showWBTypeDialog(const QString&, e_wb_type& type, modalRunner& runner) {
    SelectWbType chooser(nullptr);
    if (runner.exec(chooser) != QDialog::Accepted) return false;
    type = chooser.getWbType();
    return true;
}
