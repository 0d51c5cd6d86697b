#pragma once

#include <QString>

class QWebEngineProfile;

namespace enarvi {

// Where the browser engine keeps its cache: the folder "cache" in the user's cache location, wherever the
// program was started from (a start from the menu has the home folder as its working directory).
QString engineCacheFolder();

// The engine profile of this program's pages: storage of its own, cache as above, every other setting
// the engine's default. Made on first use and kept until the application object goes (just before the
// engine itself): a profile released and made again on the same storage while the engine still closes
// the old one is not safe.
QWebEngineProfile &programProfile();

} // namespace enarvi
