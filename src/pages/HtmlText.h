#pragma once

#include <QString>

namespace enarvi {

// Replaces exactly "&", the double quote, "<" and ">"; apostrophes stay as they are.
QString htmlEscape(const QString &text);

// A text argument of an `app` call, for inside '…' in a JavaScript string that itself sits in an HTML
// attribute: the call receives the value unchanged and it can never end the string or the attribute.
QString jsStringArgument(const QString &text);

} // namespace enarvi
