#pragma once

#include "service/Json.h"

#include <QString>

namespace enarvi {

struct TDetailBook;

// Upper-case Roman numerals with subtractive pairs (4 is IV, 1990 MCMXC); 0 gives the empty text.
QString IntToRoman(int value);

// The printed label of the page with zero-based index `pageIndex`: Roman for the first `romanPages`
// pages, then counted in decimal from 0.
QString pageLabel(int pageIndex, int romanPages);

// The six lines placed on the clipboard with a copied passage.
QString citationText(const TDetailBook &book, const QString &label, const QString &passage);

// Adds a passage to a copy-text document unless the same text was already copied from the same page.
// Returns whether it was added.
bool recordCopy(Json &document, const QString &label, const QString &passage);

} // namespace enarvi
