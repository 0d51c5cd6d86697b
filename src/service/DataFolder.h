#pragma once

#include <QString>

namespace enarvi {

inline constexpr char kClientCode[] = "BJN60783y1";
inline constexpr char kViewerArchiveResource[] = ":/viewerzip";

// The roaming application-data folder with a trailing separator, or empty text.
QString getAppPath();

// Where the data folder lies: the application-data folder + "BJN60783y1", or that name in the
// working directory when there is no application-data folder. Always absolute, no trailing separator.
QString dataFolderPath();

// Removes a folder with everything in it, for good. True when nothing is left of it.
bool deleteDirectory(const QString &folder);

// Extracts the archive below baseDir and then deletes it, also when extraction failed.
// Throws std::runtime_error with the reason when anything went wrong.
void unzipViewerFile(const QString &baseDir, const QString &archivePath);

// Throws away the data folder and rebuilds it from the archive resource: view.zip is written, extracted
// and deleted. When the old folder cannot be deleted it is used as it is. Throws std::runtime_error.
void rebuildDataFolder(const QString &folder,
                       const QString &archiveResource = QString::fromLatin1(kViewerArchiveResource));

} // namespace enarvi
