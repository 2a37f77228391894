#pragma once
// The editor's own operation dialogs in the real main window: a photograph
// open, a dialog opened by a click on its tool-bar button, and what the
// window did with it (the preview shown, the undo steps).

#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "editor/main_window_fixture.h"
#include "ui/operation_base_dlg.h"

namespace {

class RealDialogTest : public MainWindowTest {
protected:
    void openPhoto(int w = 64, int h = 48) {
        window->openImage(jpeg("photo.jpg", w, h), vov::ui::common_types::WB_DEFAULT);
        ASSERT_NE(state(), nullptr);
    }

    // Clicks the operation's tool-bar button; the dialog the window hosts
    // then, as `Dialog` (null when there is none or it is another kind).
    template <class Dialog>
    Dialog* clickToolButton(const QString& text) {
        QAction* action = operationAction(text);
        EXPECT_NE(action, nullptr) << text.toStdString();
        if (!action) return nullptr;
        auto* button = qobject_cast<QToolButton*>(window->operationsToolBar()->widgetForAction(action));
        EXPECT_NE(button, nullptr) << text.toStdString();
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return qobject_cast<Dialog*>(window->operationDialog());
    }

    size_t undoCount() const { return window->undoManager()->get_undo_count(); }
    // The recipe text of the newest operation in the history.
    QString lastRecipe() const {
        QString last;
        for (size_t i = 0; i < undoCount(); ++i)
            if (const QString r = window->undoManager()->get_operation_recipe(i); !r.isEmpty()) last = r;
        return last;
    }
};

}  // namespace
