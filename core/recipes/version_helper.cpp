/*
 * Parses dotted versions into their first three numbers and compares two of them. compareVersion
 * parses both sides with getVersion; an empty result on either side ends the loop at once, and the
 * result is 0.
 */
#include "core/recipes/version_helper.h"

#include <QStringList>

namespace {
constexpr int kNumbers = 3;
}  // namespace

versionHelper::versionHelper(const QString& version) : m_version(version) {}

QVector<int> versionHelper::getVersion(const QString& version) {
    const QStringList parts = version.split('.', Qt::KeepEmptyParts);
    QVector<int> numbers;
    if (parts.size() < kNumbers) return numbers;
    for (int i = 0; i < kNumbers; ++i) numbers.push_back(parts[i].toInt());  // 0 when no number
    return numbers;
}

int versionHelper::compareVersion(const QString& other) const {
    const QVector<int> lhs = getVersion(m_version);
    const QVector<int> rhs = getVersion(other);
    for (qsizetype i = 0; i < lhs.size() && i < rhs.size(); ++i) {
        // Parts compare as integers, not text: "1.9.3" against "1.10.0" returns 1 at the second
        // number because 9 < 10.
        if (lhs[i] < rhs[i]) return 1;
        if (lhs[i] > rhs[i]) return -1;
    }
    return 0;
}

int versionHelper::compareVersion(const QString& lhs, const QString& rhs) {
    return versionHelper(lhs).compareVersion(rhs);
}
