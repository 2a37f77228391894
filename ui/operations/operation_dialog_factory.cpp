/*
 * Makes a new operation dialog for a type. The manual white balance is built directly; any other
 * type uses the first row of the operations table with that type. A missing row or a row without a
 * maker gives null.
 */
#include "ui/operations/operation_dialog_factory.h"

#include "ui/operations/operation_actions.h"
#include "ui/operations/white_balance/white_balance_manual_dlg.h"

namespace {
const operationDialogFactory* g_installed = nullptr;
}  // namespace

operationDialogFactory::~operationDialogFactory() = default;

operationBaseDlg* operationDialogFactory::create(e_operation_type type, QWidget* parent) const {
    // The manual white balance has no action: it opens with a raw file.
    if (type == e_operation_type::OT_WHITE_BALANCE_MANUAL) return new whiteBalanceManualDlg(parent);
    for (const _operation_action_row& row : operationActions())
        if (row.type == type) return row.make_dialog ? row.make_dialog(parent) : nullptr;
    return nullptr;
}

const operationDialogFactory& operationDialogFactory::current() {
    static const operationDialogFactory standard;
    // A factory passed to install, while set, takes the place of the function-local standard one;
    // install(nullptr) brings the standard one back.
    return g_installed ? *g_installed : standard;
}

void operationDialogFactory::install(const operationDialogFactory* factory) { g_installed = factory; }
