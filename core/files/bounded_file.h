#pragma once
// Reading a whole small file into memory, up to a bound. The size is not
// asked first: a pipe or a device reports none, and a file may grow while it
// is read, so the bound is kept while reading.
//
//   if (const auto bytes = readBoundedFile(path, 64 << 10)) parse(*bytes);

#include <QByteArray>
#include <QString>

#include <optional>

// The file's bytes; nothing when it cannot be opened or read, or holds more
// than `limit` bytes. `overLimit`, when given, tells the last apart: true
// when the file was refused for its size.
std::optional<QByteArray> readBoundedFile(const QString& path, qint64 limit, bool* overLimit = nullptr);
