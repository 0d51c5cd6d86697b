#include "ServiceConfig.h"

#include <cstdlib>

namespace enarvi {

std::string serviceBaseUrl()
{
    std::string url = ENARVI_DEFAULT_SERVICE_URL;
    if (const char *configured = std::getenv("ENARVI_SERVICE_URL"); configured && *configured) {
        url = configured;
    }
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

} // namespace enarvi
