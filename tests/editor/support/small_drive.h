#pragma once
// Test support: a small file system of the test's own (tmpfs), mounted at a
// folder for the test's life and unmounted after; and a drive that ignores
// case (exFAT). mounted() is false where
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

// A drive that ignores case, as a camera card's exFAT does: an exFAT file
// system of `size` (e.g. "8M") in an image file beside the folder, on a
// loop device, mounted through FUSE at the folder for the test's life.
// mounted is false where the test may mount none (not the super-user, no
// loop device, no FUSE, the exFAT tools missing); the test then skips with
// that reason.
struct caseIgnoringDrive {
    static constexpr const char* kWhyNot =
        "an exFAT drive of the test's own needs the super-user, a loop device, FUSE and the exFAT tools "
        "(exfat-fuse, exfatprogs)";

    QString at;
    QString device;
    bool mounted = false;

    caseIgnoringDrive(const QString& folder, const char* size) : at(folder) {
        const QString image = folder + ".img";
        if (geteuid() != 0 || !QDir().mkpath(at)) return;
        if (run("truncate", {"-s", size, image}).isNull() || run("mkfs.exfat", {image}).isNull()) return;
        device = QString::fromLocal8Bit(run("losetup", {"-f", "--show", image})).trimmed();
        mounted = !device.isEmpty() && !run("mount.exfat-fuse", {device, at}).isNull();
    }
    ~caseIgnoringDrive() {
        if (mounted) QProcess::execute("umount", {at});
        if (!device.isEmpty()) QProcess::execute("losetup", {"-d", device});
    }
    caseIgnoringDrive(const caseIgnoringDrive&) = delete;
    caseIgnoringDrive& operator=(const caseIgnoringDrive&) = delete;

private:
    // What the program printed, never null when it ran and succeeded.
    static QByteArray run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return QByteArray();
        const QByteArray out = process.readAllStandardOutput();
        return out.isNull() ? QByteArray("") : out;
    }
};

}  // namespace vov_test
