#pragma once
// Application versions in dotted form ("2.15.29.4487"), compared by their
// first three numbers:
//
//   versionHelper::compareVersion("2.11.0", "2.12.0");   //  1: lhs is older
//   versionHelper::compareVersion("2.12.0", "2.11.0");   // -1: lhs is newer
//   versionHelper::compareVersion("2.11", "3.0.0");      //  0: too few numbers
//
// A part that is no decimal number counts as 0, parts after the third are
// ignored, and a version of fewer than three parts equals every version.

#include <QString>
#include <QVector>

class versionHelper {
public:
    explicit versionHelper(const QString& version);

    // The first three numbers; empty for fewer than three dotted parts.
    static QVector<int> getVersion(const QString& version);

    // 1 when this version is older than `other`, -1 when newer, else 0.
    int compareVersion(const QString& other) const;
    static int compareVersion(const QString& lhs, const QString& rhs);

private:
    QString m_version;
};
