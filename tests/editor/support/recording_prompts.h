#pragma once
// The window's questions and messages recorded instead of shown: each
// question gets `answer` (a choice among named answers `choice`) at once,
// each message is kept with its icon. The other windows stay the standard
// ones.
//
//   promptRecorder prompts;
//   _main_window_prompts::install(&prompts);   // not owned

#include <QMessageBox>
#include <QString>
#include <QStringList>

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
    mutable std::vector<QStringList> choiceLists;  // each choose()'s answers offered
    QMessageBox::StandardButton answer = QMessageBox::No;
    int choice = -1;  // what choose() answers: an index, or -1 for the last choice


    QMessageBox::StandardButton ask(QWidget*, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons) const override {
        questions.push_back(text);
        questionTitles.push_back(title);
        return answer;
    }
    int choose(QWidget*, const QString& title, const QString& text, const QStringList& choices) const override {
        questions.push_back(text);
        questionTitles.push_back(title);
        choiceLists.push_back(choices);
        return choice < 0 ? int(choices.size()) - 1 : choice;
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
        choiceLists.clear();
        messages.clear();
    }
};

}  // namespace
