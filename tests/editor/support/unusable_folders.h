#pragma once
// Output folders that take no file: one that cannot be made (a regular file
// stands where its parent should be) and one that exists but refuses new
// files to this process. Permission bits do not stop the super-user, so for
// the super-user the read-only one is the root of sysfs, which takes no new
// file from anyone; otherwise it is a folder without write permission.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace vov_test {

struct unusableFolder {
    const char* what;
    QString path;
    const char* problem;  // what the user is told, %1 the folder
};

// A test that gets either folder without its blocker in place fails here,
// not later at a message that looks merely wrong.
inline QString uncreatableFolder(const QTemporaryDir& dir) {
    QFile file(dir.filePath("plain-file"));
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write the file that blocks the folder: " << file.fileName().toStdString() << ": "
                      << file.errorString().toStdString();
    return dir.filePath("plain-file/results");
}

inline QString readOnlyFolder(const QTemporaryDir& dir) {
    if (geteuid() == 0) return QStringLiteral("/sys");
    const QString path = dir.filePath("read-only");
    if (!QDir().mkpath(path)) ADD_FAILURE() << "cannot make the folder " << path.toStdString();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner))
        ADD_FAILURE() << "cannot take the write permission from " << path.toStdString();
    return path;
}

// Whether a file can be made in `folder` (false for both of the above).
inline bool takesFiles(const QString& folder) {
    QFile probe(QDir(folder).filePath("probe"));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.remove();
    return true;
}

inline std::vector<unusableFolder> unusableFolders(const QTemporaryDir& dir) {
    return {{"a folder that cannot be made", uncreatableFolder(dir), "The output folder '%1' cannot be created."},
            {"a folder that takes no file", readOnlyFolder(dir), "The output folder '%1' is not writable."}};
}

}  // namespace vov_test
