/*
 * Helpers the page writers share: page paths under the library's data folder, JSON lookups that
 * fall back to empty values, and runWriter, which turns a writer's exception into an error box.
 */
#include "PageCommon.h"

#include "Browser.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"

#include <exception>

namespace enarvi {

QString pagePath(const TOrveloLib &lib, const QString &fileName)
{
    return lib.DataPath() + QLatin1Char('/') + fileName;
}

void showPage(const TOrveloLib &lib, Browser &browser, const QString &fileName)
{
    browser.load(QUrl::fromLocalFile(pagePath(lib, fileName)));
}

namespace {

// Returns the member when it exists and passes the given kind check, otherwise `empty`. The static
// empties outlive every call, so the returned reference stays usable.
const Json &member(const Json &holder, const char *key, bool (Json::*isKind)() const noexcept, const Json &empty)
{
    if (holder.is_object()) {
        const auto it = holder.find(key);
        if (it != holder.end() && ((*it).*isKind)()) {
            return *it;
        }
    }
    return empty;
}

} // namespace

const Json &arrayMember(const Json &holder, const char *key)
{
    static const Json empty = Json::array();
    return member(holder, key, &Json::is_array, empty);
}

const Json &objectMember(const Json &holder, const char *key)
{
    static const Json empty = Json::object();
    return member(holder, key, &Json::is_object, empty);
}

const Json &librarySettings(const TOrveloLib &lib)
{
    return objectMember(lib.ClientJson(), "data");
}

QString serviceImageUrl(const TOrveloLib &lib, const char *folder, const QString &fileName)
{
    return fromUtf8(lib.baseUrl()) + QLatin1String(folder) + fileName;
}

void runWriter(const QString &errorPrefix, const std::function<void()> &body)
{
    // Only std::exception and types derived from it are caught; anything else leaves runWriter.
    try {
        body();
    } catch (const std::exception &error) {
        showBox(BoxKind::Error, errorPrefix + QString::fromUtf8(error.what()));
    }
}

} // namespace enarvi
