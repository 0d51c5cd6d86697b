#pragma once

#include <string>

namespace enarvi {

// The service base address: ENARVI_SERVICE_URL from the environment when set, otherwise the address
// compiled in. Never ends with a "/".
std::string serviceBaseUrl();

} // namespace enarvi
