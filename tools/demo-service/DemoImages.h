#pragma once

#include <string>

namespace enarvi::demo {

// PNG pictures the demo service serves in place of a library's uploaded images. Drawn on demand,
// the same name always gives the same picture.
std::string logoPng(const std::string &fileName, const std::string &caption);

} // namespace enarvi::demo
