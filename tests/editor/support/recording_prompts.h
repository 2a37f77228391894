#pragma once
// The window's questions and messages recorded instead of shown: each
// question gets `answer` at once, each message is kept with its icon. The
// other windows stay the standard ones.
//
//   promptRecorder prompts;
//   _main_window_prompts::install(&prompts);   // not owned

#include <QMessageBox>
#include <QString>

#include <vector>

#include "ui/window/main_window_prompts.h"

namespace {

struct promptRecorder : _main_window_prompts {
    struct message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    mutable std::vector<QString> questions;  // each question's text
    mutable std::vector<QString> questionTitles;
    mutable std::vector<message> messages;
    QMessageBox::StandardButton answer = QMessageBox::No;

    QMessageBox::StandardButton ask(QWidget*, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons) const override {
        questions.push_back(text);
        questionTitles.push_back(title);
        return answer;
    }
    void tell(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) const override {
        messages.push_back({icon, title, text});
    }

    // The messages as "<icon number> <title>: <text>", to compare at once.
    std::vector<QString> told() const {
        std::vector<QString> out;
        for (const message& m : messages) out.push_back(QString("%1 %2: %3").arg(int(m.icon)).arg(m.title, m.text));
        return out;
    }
    void clear() {
        questions.clear();
        questionTitles.clear();
        messages.clear();
    }
};

}  // namespace
