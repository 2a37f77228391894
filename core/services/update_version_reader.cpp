/*
 * Feeds an update-check answer into a streaming XML reader and pulls tokens until the first
 * element named by kElement appears. addData counts every byte it is offered. parse may be called
 * after each piece and resumes where the reader stopped. Once m_found is set, parse answers Found
 * without reading further until clear resets it.
 */
#include "core/services/update_version_reader.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr const char* kElement = "ZUZStudio";
constexpr const char* kAttribute = "version";

}  // namespace

void _update_version_reader::clear() {
    m_reader.clear();
    m_found = false;
    m_received = 0;
}

void _update_version_reader::addData(const QByteArray& bytes) {
    m_received += bytes.size();
    // The count grows before the check, so once the total passes the limit every later piece is
    // dropped as well. For example, pieces of 40 and then 30 KiB keep only the first.
    if (m_received <= kMaxAnswerBytes) {
        m_reader.addData(bytes);
    } else if (!m_reader.hasError()) {
        m_reader.raiseError(QStringLiteral("The answer is longer than %1 bytes").arg(kMaxAnswerBytes));
    }
}

_update_version_reader::Status _update_version_reader::parse() {
    if (m_found) return Found;
    while (!m_reader.atEnd()) {
        if (m_reader.readNext() == QXmlStreamReader::StartElement &&
            m_reader.name() == QLatin1String(kElement)) {
            m_version = m_reader.attributes().value(QLatin1String(kAttribute)).toString();
            m_found = true;
            return Found;
        }
    }
    // A premature end only means that more of the body is still to come.
    if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) return Failed;
    return NeedMore;
}

bool _update_version_reader::isNewer(const QString& application, const QString& server) {
    const QStringList mine = application.split(QLatin1Char('.'));
    const QStringList theirs = server.split(QLatin1Char('.'));
    const qsizetype n = std::min(mine.size(), theirs.size());
    for (qsizetype i = 0; i < n; ++i) {
        // toLongLong gives 0 for a part that is no number.
        const qlonglong a = mine[i].toLongLong();
        const qlonglong b = theirs[i].toLongLong();
        // The first unequal pair decides. "2.9" against "2.10" compares 9 with 10 and returns
        // true, where comparing the text would give the opposite.
        if (a != b) return b > a;
    }
    // Extra parts on the longer side are never looked at, so "2.1" and "2.1.5" give false in both
    // directions.
    return false;
}
