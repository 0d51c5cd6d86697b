#pragma once

#include <QString>
#include <QStringList>

namespace enarvi {

struct ZipExtraction
{
    int extracted = 0;
    // Entries refused because they would land outside the target folder (absolute, "..", links).
    QStringList refused;
    // Empty when every accepted entry was written.
    QString error;
};

// Extracts every entry of the archive below targetFolder, creating sub-folders and keeping the
// stored paths. An entry that would be written outside targetFolder is refused, never written.
ZipExtraction extractZip(const QString &archivePath, const QString &targetFolder);

// True when an entry name stays inside the folder it is extracted to.
bool isSafeEntryName(const QString &name);

} // namespace enarvi
