#pragma once
// Test support: a small file system of the test's own (tmpfs), mounted at a
// folder for the test's life and unmounted after. mounted() is false where
// the test may mount none (not the super-user, or a system that refuses);
// the test then skips with that reason.
//
//   const vov_test::smallDrive card(dir.filePath("card"), "4m");
//   if (!card.mounted) GTEST_SKIP() << vov_test::smallDrive::kWhyNot;

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace vov_test {

struct smallDrive {
    static constexpr const char* kWhyNot = "mounting a file system of the test's own needs the super-user";

    QString at;
    bool mounted = false;

    smallDrive(const QString& folder, const char* size) : at(folder) {
        if (geteuid() != 0 || !QDir().mkpath(at)) return;
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", QString("size=%1").arg(size), "tmpfs", at}) == 0;
    }
    ~smallDrive() {
        if (mounted) QProcess::execute("umount", {"-l", at});
    }
    smallDrive(const smallDrive&) = delete;
    smallDrive& operator=(const smallDrive&) = delete;

    // Fills the drive to the last byte with a file of its own.
    bool fill() const {
        QFile filler(QDir(at).filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly)) return false;
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        // What is left is smaller than a block.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
        return true;
    }
};

}  // namespace vov_test
