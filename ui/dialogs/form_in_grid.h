#pragma once
// A form made by uic, set up on a dialog that already has its own layout,
// with the form's top layout placed in one of the dialog's grids:
//
//   setUpFormInGrid([this] { setupUi(this); }, gridLayoutForm, *gridLayout());
//
// uic gives the form's top layout the dialog as its widget; Qt refuses that
// while the dialog has a layout, says so, and leaves the form's layout free,
// which is just what the grid can take. The refusal is expected here, so its
// warning is kept out of the log (every other message passes through).

#include <QGridLayout>
#include <QLayout>
#include <QtGlobal>

namespace form_in_grid_detail {
inline QtMessageHandler& passOn() {
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QLayout: Attempting to add QLayout"))) return;
    if (passOn()) passOn()(type, context, text);
}
}  // namespace form_in_grid_detail

// formLayout: the form's member that setupUi fills.
template <class Setup, class Layout>
void setUpFormInGrid(Setup setupUi, Layout* const& formLayout, QGridLayout& grid) {
    form_in_grid_detail::passOn() = qInstallMessageHandler(form_in_grid_detail::filter);
    setupUi();
    qInstallMessageHandler(form_in_grid_detail::passOn());
    grid.addLayout(formLayout, grid.rowCount(), 0, 1, -1);
}
