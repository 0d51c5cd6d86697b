#include "PageCommon.h"

#include "Browser.h"
#include "app/core/MessageBoxes.h"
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

const Json &librarySettings(const TOrveloLib &lib)
{
    static const Json empty = Json::object();
    const Json &settings = lib.ClientJson();
    if (settings.is_object()) {
        const auto data = settings.find("data");
        if (data != settings.end() && data->is_object()) {
            return *data;
        }
    }
    return empty;
}

QString serviceImageUrl(const TOrveloLib &lib, const char *folder, const QString &fileName)
{
    return fromUtf8(lib.baseUrl()) + QLatin1String(folder) + fileName;
}

void runWriter(const QString &errorPrefix, const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &error) {
        showBox(BoxKind::Error, errorPrefix + QString::fromUtf8(error.what()));
    }
}

} // namespace enarvi
