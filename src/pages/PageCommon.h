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

// A member of a reply that must be an array (or object); an empty one when it is absent or of another kind.
const Json &arrayMember(const Json &holder, const char *key);
const Json &objectMember(const Json &holder, const char *key);

// The "data" object of the library settings (an empty object when there is none).
const Json &librarySettings(const TOrveloLib &lib);

// Address of an image below the service: "/prod/img/logo/" + name and the like.
QString serviceImageUrl(const TOrveloLib &lib, const char *folder, const QString &fileName);

// Runs a writer's body; any error ends in an error box: prefix + the error's message.
void runWriter(const QString &errorPrefix, const std::function<void()> &body);

} // namespace enarvi
