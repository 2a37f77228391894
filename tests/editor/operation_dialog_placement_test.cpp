// Where an operation dialog opens: beside the tool-bar button that opened it,
// and wholly on the screen when the button lies near the screen's bottom.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/operation_dialog_view_link.h"

namespace {

struct PlacementCase {
    const char* name;
    bool resizedBelowItsLayout;  // a form's own smaller size set before
};

class OperationDialogPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(OperationDialogPlacement, StaysOnTheScreenBelowALowButton) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QToolBar toolbar;
    QAction* action = toolbar.addAction("Noise");
    toolbar.setGeometry(screen.left(), screen.bottom() - 40, 200, 40);
    toolbar.show();

    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* tall = new QWidget(&dlg);
    tall->setMinimumSize(200, 400);
    layout->addWidget(tall);
    if (GetParam().resizedBelowItsLayout) dlg.resize(100, 100);

    placeOperationDialog(dlg, toolbar, action);
    dlg.show();
    EXPECT_LE(dlg.geometry().bottom(), screen.bottom());
    EXPECT_GE(dlg.geometry().height(), 400);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OperationDialogPlacement,
                         testing::Values(PlacementCase{"SizedByItsLayout", false},
                                         PlacementCase{"ResizedBelowItsLayout", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
