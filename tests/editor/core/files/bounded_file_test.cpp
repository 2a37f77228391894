// Whole small files read into memory up to a bound, whatever their size
// claims: regular files, pipes that never say their size, devices without
// an end.

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

#include "core/files/bounded_file.h"

namespace {

TEST(BoundedFile, ReadsUpToTheBoundAndNoFurther) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        qint64 size;
        bool read;
    };
    const Case kCases[] = {{"empty", 0, true}, {"one block and a bit", 20000, true},
                           {"exactly the bound", 40000, true}, {"one byte more", 40001, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes(int(c.size), 'x');
        file.write(bytes);
        file.close();
        bool overLimit = true;
        const auto got = readBoundedFile(path, 40000, &overLimit);
        ASSERT_EQ(got.has_value(), c.read);
        EXPECT_EQ(overLimit, !c.read);
        if (c.read) { EXPECT_EQ(*got, bytes); }
    }
    bool overLimit = true;
    EXPECT_FALSE(readBoundedFile(dir.filePath("missing"), 40000, &overLimit));
    EXPECT_FALSE(overLimit) << "a missing file is no file over the bound";
    // A device never ends: the bound ends the read.
    EXPECT_FALSE(readBoundedFile("/dev/zero", 40000, &overLimit));
    EXPECT_TRUE(overLimit);
}

TEST(BoundedFile, APipeIsReadToItsEndOrRefusedAtTheBound) {
    QTemporaryDir dir;
    for (const int size : {300, 50000}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QString("pipe%1").arg(size));
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        std::thread writer([&] {
            QFile pipe(path);
            if (!pipe.open(QIODevice::WriteOnly)) return;
            // Less than a pipe holds: the write never waits for the reader,
            // which may stop early.
            pipe.write(QByteArray(size, 'p'));
        });
        const auto got = readBoundedFile(path, 40000);
        writer.join();
        ASSERT_EQ(got.has_value(), size <= 40000);
        if (got) { EXPECT_EQ(got->size(), size); }
    }
}

}  // namespace
