// Where an operation dialog opens: beside the tool-bar button that opened it,
// and wholly on the screen when the button lies near the screen's bottom or
// the dialog grows once shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/operations/operation_dialog_view_link.h"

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

TEST(OperationDialogGrowth, AShownDialogThatGrowsStaysOnTheScreen) {
    // The colour-tuning dialog adds its first row only once shown, and more
    // rows later: each time it grows downwards.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QToolBar toolbar;
    QAction* action = toolbar.addAction("Color Tuning");
    toolbar.setGeometry(screen.left(), screen.bottom() - 240, 200, 40);
    toolbar.show();

    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* row = new QWidget(&dlg);
    row->setMinimumSize(200, 150);
    layout->addWidget(row);
    placeOperationDialog(dlg, toolbar, action);
    dlg.show();
    ASSERT_LE(dlg.geometry().bottom(), screen.bottom());

    for (const int height : {300, 450}) {
        SCOPED_TRACE(height);
        row->setMinimumSize(200, height);
        dlg.adjustSize();
        EXPECT_GE(dlg.geometry().height(), height);
        EXPECT_LE(dlg.geometry().bottom(), screen.bottom());
        EXPECT_GE(dlg.geometry().top(), screen.top());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OperationDialogPlacement,
                         testing::Values(PlacementCase{"SizedByItsLayout", false},
                                         PlacementCase{"ResizedBelowItsLayout", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
