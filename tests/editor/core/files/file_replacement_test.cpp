// A whole file written at once: it takes the old file's place whole, and
// one that cannot be written (no folder, a full disk) leaves the old file as
// it was.

#include "core/files/file_replacement.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "support/small_file_limit.h"
#include "support/temp_folder.h"

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

TEST(FileReplacement, TakesTheOldFilesPlaceOnlyWhenEveryByteIsWritten) {
    const vov_test::TempFolder folder;
    const QString path = QString::fromStdString(folder.path()) + "/presets.xml";
    ASSERT_TRUE(replace_file(path, "the first text, longer than the second"));
    ASSERT_TRUE(replace_file(path, "second"));
    EXPECT_EQ(contents(path), "second");

    {
        const vov_test::SmallFileLimit full(4);
        EXPECT_FALSE(replace_file(path, "more than four bytes"));
    }
    EXPECT_EQ(contents(path), "second");

    const QString nowhere = QString::fromStdString(folder.path()) + "/no/such/folder/x.txt";
    EXPECT_FALSE(replace_file(nowhere, "lost"));
    EXPECT_EQ(contents(nowhere), "(none)");
}

}  // namespace
