#pragma once
// The editor's own operation dialogs in the real main window: a photograph
// open, a dialog opened by a click on its tool-bar button, and what the
// window did with it (the preview shown, the undo steps).

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

#include "editor/support/main_window_fixture.h"
#include "ui/operations/operation_base_dlg.h"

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

    // Presses the dialog's OK: the dialog goes, and the history has one step
    // more than `undoBefore`, the operation `type` with `recipe`.
    template <class Dialog>
    void expectOkCommitsOneStep(Dialog* dlg, size_t undoBefore, const QString& recipe,
                                _operation_ui::e_operation_type type) {
        const QPointer<Dialog> alive(dlg);
        dlg->checkButtons();
        ASSERT_TRUE(dlg->okButton()->isEnabled());
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        EXPECT_EQ(undoCount(), undoBefore + 1);
        EXPECT_EQ(lastRecipe(), recipe);
        EXPECT_EQ(window->undoManager()->get_undo_operation(), type);
    }
};

// A RealDialogTest over one dialog of type Dialog that the test makes on the
// window with open(). The dialog stays after it closes, for the test to
// read, and goes before the window.
template <class Dialog>
class OwnedDialogTest : public RealDialogTest {
protected:
    Dialog& open() {
        dialog = std::make_unique<Dialog>(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return *dialog;
    }
    void TearDown() override {
        dialog.reset();
        RealDialogTest::TearDown();
    }
    // Clears a field and types text into it.
    static void type(QLineEdit* edit, const char* text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    std::unique_ptr<Dialog> dialog;
};

// The preview requests a dialog sends while this lives.
struct previewRecorder {
    std::vector<operationBaseDlg::preview_status> requests;
    QMetaObject::Connection link;
    explicit previewRecorder(operationBaseDlg& dlg) {
        link = QObject::connect(&dlg, &operationBaseDlg::operationPreview,
                                [this](const _operation_ui&, const operationBaseDlg::preview_status& s) {
                                    requests.push_back(s);
                                });
    }
    ~previewRecorder() { QObject::disconnect(link); }
};

}  // namespace
