#pragma once

#include <QString>

#include <memory>

class QWebEngineProfile;

namespace enarvi {

// Where the browser engine keeps its cache: the folder "cache" of the working directory, as the program
// has always done; where that folder cannot be made (a program started with "/" as its working
// directory), the same folder under `fallbackRoot`.
QString engineCacheFolder(const QString &workingDirectory, const QString &fallbackRoot);

// The engine profile of this program's pages: storage of its own, cache as above, every other setting
// the engine's default. It must outlive every page made with it.
std::unique_ptr<QWebEngineProfile> makeProgramProfile();

} // namespace enarvi
