#pragma once
// A whole file written at once, safely: the bytes go into a temporary file
// beside the target, which takes the target's place only once every byte is
// written and synced. A failure leaves the old file as it was.
//
//   if (!replace_file(path, bytes)) report("Can't save");

#include <QByteArray>
#include <QString>

// Replaces (or makes) the file at path with bytes; false when anything
// failed.
bool replace_file(const QString& path, const QByteArray& bytes);
