#pragma once
// The question how a camera raw file's white balance is developed before it
// is opened: "Default", "As shot" or "Manual" (e_wb_type 0, 1, 2). Every
// chooser starts at "Default"; nothing is remembered between uses.
//
//   e_wb_type wb = WB_DEFAULT;
//   if (!SelectWbType::showWBTypeDialog(path, wb)) return;   // cancelled

#include "core/document/wb_type.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/modal_runner.h"

class QComboBox;
class QDialogButtonBox;

class SelectWbType : public CustomDialog {
    Q_OBJECT
public:
    explicit SelectWbType(QWidget* parent);
    ~SelectWbType() override;

    vov::ui::common_types::e_wb_type getWbType() const { return m_type; }

    // Runs a chooser without parent through `runner`; when it is accepted,
    // stores the choice into type and returns true, else leaves type alone.
    // The path is not shown.
    static bool showWBTypeDialog(const QString& path, vov::ui::common_types::e_wb_type& type,
                                 modalRunner& runner = modalRunner::standard());

public slots:
    // Only choices of the user arrive here (activated).
    void on_comboBox_activated(int index);

private:
    QComboBox* m_combo;
    QDialogButtonBox* m_buttons;
    vov::ui::common_types::e_wb_type m_type = vov::ui::common_types::WB_DEFAULT;
};
