#pragma once

#include <string>

namespace enarvi::demo {

// PNG pictures the demo service serves in place of a library's uploaded images. Drawn on demand,
// the same name always gives the same picture. Captions need a GUI application object (fonts).
std::string logoPng(const std::string &fileName, const std::string &caption);
std::string coverPng(const std::string &id, const std::string &title, const std::string &author);
std::string bannerPng(const std::string &fileName);

} // namespace enarvi::demo
