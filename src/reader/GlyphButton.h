#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <QToolButton>

namespace enarvi {

// The windows' text face at a pixel size, as their layouts are drawn.
QFont segoeFont(int pixels, bool italic = false);

// A flat line of one colour, the windows' separators.
QFrame *lineShape(QWidget *parent, const QString &name, QRect geometry, const QColor &colour);

// The family of the solid icon font the program carries (registered on first use).
QString iconFontFamily();

// A flat button showing one glyph of the icon font. Glyph-only buttons are found by their hint, by
// screen readers and tests alike, so the hint is also the accessible name.
QToolButton *glyphButton(QWidget *parent, const QString &name, char16_t glyph, int pixelSize, const QString &hint,
                         QSize size = QSize(25, 25));

// The close glyph of a borderless window's black title bar: the icon font at 20 px in the button-face
// colour, so it shows on the black bar.
QToolButton *titleBarCloseButton(QWidget *titleBar, QRect geometry, const QString &accessibleName);

} // namespace enarvi
