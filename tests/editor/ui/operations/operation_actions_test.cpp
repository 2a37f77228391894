// The table of operations behind the main window's tool bar: every row has
// its pictures and a shortcut no other operation uses.

#include <QFile>
#include <QKeySequence>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include "ui/application/editor_art.h"
#include "ui/operations/operation_actions.h"

TEST(OperationActions, EveryRowHasItsIconsAndAnOwnShortcut) {
    initEditorArt();
    QSet<QString> shortcuts;
    for (const auto& row : operationActions()) {
        SCOPED_TRACE(row.text);
        for (const char* form : {"24.png", "24_disabled.png", "32.png", "32_disabled.png"})
            EXPECT_TRUE(QFile::exists(QString::fromLatin1(row.icon) + form)) << form;
        const QKeySequence key =
            row.shortcut ? QKeySequence(QString::fromLatin1(row.shortcut)) : QKeySequence(row.key);
        ASSERT_FALSE(key.isEmpty());
        EXPECT_FALSE(shortcuts.contains(key.toString())) << key.toString().toStdString();
        shortcuts.insert(key.toString());
    }
}
