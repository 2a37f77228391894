#pragma once
// Test double of the modal seam: shows the dialog, lets the test act on it
// once it is up, and runs a local event loop until the dialog is finished, or
// fails the test after a time limit instead of waiting for a user.

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "ui/dialogs/modal_runner.h"

class recordingModalRunner : public modalRunner {
public:
    // Called once the dialog is shown, before the loop runs; connections
    // made with `scope` as context end with this run.
    std::function<void(QDialog&, QObject& scope)> on_shown;
    int calls = 0;
    Qt::WindowModality modality = Qt::NonModal;

    int exec(QDialog& dialog) override {
        ++calls;
        modality = dialog.windowModality();
        QEventLoop loop;
        const auto finished = QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] {
            ADD_FAILURE() << "the modal window was never closed";
            loop.quit();
        });
        QObject scope;
        dialog.show();
        if (on_shown) on_shown(dialog, scope);
        if (dialog.isVisible()) {
            limit.start(30000);
            loop.exec();
        }
        QObject::disconnect(finished);
        return dialog.result();
    }
};
