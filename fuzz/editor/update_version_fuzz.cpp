// Reads arbitrary bytes as the web server's answer to an update check, fed
// in pieces as a reply arrives (the first byte chooses the piece size), and
// compares the version found with the application's.
//   ./build-fuzz/fuzz/update_version_fuzz -max_total_time=300

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "core/services/update_version_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    _update_version_reader reader;
    for (qsizetype at = 0; at < body.size(); at += qsizetype(piece)) {
        reader.addData(body.mid(at, qsizetype(piece)));
        const auto status = reader.parse();
        if (status == _update_version_reader::Failed) {
            if (reader.errorText().isEmpty()) std::abort();
            return 0;
        }
        if (status == _update_version_reader::Found) break;
    }
    const QString version = reader.version();
    // A version is never newer than itself, and of two different ones at
    // most one is newer.
    if (_update_version_reader::isNewer(version, version)) std::abort();
    const QString mine = QStringLiteral("2.15.29.4487");
    if (_update_version_reader::isNewer(mine, version) && _update_version_reader::isNewer(version, mine))
        std::abort();
    return 0;
}
