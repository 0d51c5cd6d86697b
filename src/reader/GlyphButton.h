#pragma once

#include <QString>
#include <QToolButton>

namespace enarvi {

// The family of the solid icon font the program carries (registered on first use).
QString iconFontFamily();

// A flat button showing one glyph of the icon font. Glyph-only buttons are found by their hint, by
// screen readers and tests alike, so the hint is also the accessible name.
QToolButton *glyphButton(QWidget *parent, const QString &name, char16_t glyph, int pixelSize, const QString &hint,
                         QSize size = QSize(25, 25));

} // namespace enarvi
