#pragma once
// The answer of the maker's web server to an update check, read as it
// arrives: an XML document whose first element named "ZUZStudio" carries
// the newest version in its attribute "version".
//
//   _update_version_reader reader;
//   reader.addData(reply->readAll());   // the whole body read so far
//   switch (reader.parse()) { case Found: ... reader.version(); ... }
//
// isNewer compares two dotted versions number by number.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

class _update_version_reader {
public:
    enum Status {
        NeedMore,  // no version yet; the document may go on
        Found,     // version() holds the attribute's value
        Failed,    // not well-formed XML: errorLine() and errorText() tell where
    };

    // Starts over with an empty document; the version found last stays.
    void clear();
    // Appends a piece of the body. The answer is a few hundred bytes; one
    // longer than kMaxAnswerBytes is an error and its rest is not kept.
    void addData(const QByteArray& bytes);
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    // Reads on until the element is found, the data runs out or an error
    // other than a premature end of the document is met.
    Status parse();

    // The value of "version" of the last element found; empty until one is.
    QString version() const { return m_version; }
    qint64 errorLine() const { return m_reader.lineNumber(); }
    QString errorText() const { return m_reader.errorString(); }

    // True when `server` is a newer version than `application`: both split at
    // every "." (empty parts kept, a part that is no decimal number counts as
    // 0), compared pairwise over the shorter list's length; the first pair
    // that differs decides, and all equal is not newer.
    static bool isNewer(const QString& application, const QString& server);

private:
    QXmlStreamReader m_reader;
    QString m_version;
    bool m_found = false;
    qint64 m_received = 0;
};
