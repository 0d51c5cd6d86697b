#pragma once

#include <QString>

namespace enarvi {

// Service values that the pages show as markup (synopsis, introduction, library name, titles on the
// listing pages) keep their harmless formatting, but nothing in them can run script: elements outside
// a small allow-list are dropped (script-like ones with their content), event-handler and style
// attributes are removed, and links and images keep only http(s) addresses. Text that is not markup is
// left as it is, with a stray "<" written as "&lt;".
QString sanitizeMarkup(const QString &markup);

// A colour from the library settings, for a style rule: kept when it is a plain CSS colour value,
// otherwise dropped, so a setting can never close the style block.
QString cssColour(const QString &value);

} // namespace enarvi
