#pragma once

#include "service/Json.h"

#include <QString>

#include <functional>

namespace enarvi {

class Browser;
class TOrveloLib;

// Full path and address of a page file in the data folder.
QString pagePath(const TOrveloLib &lib, const QString &fileName);
void showPage(const TOrveloLib &lib, Browser &browser, const QString &fileName);

// The "data" object of the library settings (an empty object when there is none).
const Json &librarySettings(const TOrveloLib &lib);

// Address of an image below the service: "/prod/img/logo/" + name and the like.
QString serviceImageUrl(const TOrveloLib &lib, const char *folder, const QString &fileName);

// Runs a writer's body; any error ends in an error box: prefix + the error's message.
void runWriter(const QString &errorPrefix, const std::function<void()> &body);

} // namespace enarvi
