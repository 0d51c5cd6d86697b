#pragma once

#include <QByteArray>
#include <QString>

namespace enarvi {

// Writes `bytes` to a new file beside `path` and renames it over `path`: whoever reads the file meanwhile
// (a browser loading the page) gets the old file or the new one, never a torn one, and a failure half-way
// leaves the old one. Not synced to disk. Empty when done, otherwise why not.
[[nodiscard]] QString replaceFile(const QString &path, const QByteArray &bytes);

} // namespace enarvi
