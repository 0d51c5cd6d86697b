/*
 * Builds the reader windows' shared widgets: the text font at a pixel size, flat one-colour
 * separator frames, and tool buttons showing one glyph of the bundled icon font.
 * titleBarCloseButton builds on glyphButton, then positions the button and restyles it for a black
 * bar.
 */
#include "GlyphButton.h"

#include <QFontDatabase>

namespace enarvi {

QFont segoeFont(int pixels, bool italic)
{
    // The family is requested by name, and Qt's font matching substitutes another face where it is
    // not installed.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixels);
    font.setItalic(italic);
    return font;
}

QFrame *lineShape(QWidget *parent, const QString &name, QRect geometry, const QColor &colour)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(geometry);
    // A NoFrame QFrame paints nothing itself, so the line is visible only because its Window
    // colour is auto-filled.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

QString iconFontFamily()
{
    // The function-local static registers the font file once, on the first call. If registration
    // fails, the family list is empty and the family is empty text, so buttons fall back to Qt's
    // default font.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/fa-solid-900.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QToolButton *glyphButton(QWidget *parent, const QString &name, char16_t glyph, int pixelSize, const QString &hint,
                         QSize size)
{
    auto *button = new QToolButton(parent);
    // One UTF-16 unit, so only glyphs up to 0xFFFF, such as 0xF057, can be shown.
    button->setText(QString(QChar(glyph)));
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    QFont font(iconFontFamily());
    font.setPixelSize(pixelSize);
    button->setFont(font);
    button->setToolTip(hint);
    // An empty hint leaves the object name as the accessible name.
    button->setAccessibleName(hint.isEmpty() ? name : hint);
    button->setAccessibleDescription(hint);
    return button;
}

QToolButton *titleBarCloseButton(QWidget *titleBar, QRect geometry, const QString &accessibleName)
{
    // It is built with no hint, so the accessible name is set afterwards. glyphButton only sizes
    // the button, so it is placed here with move.
    QToolButton *button = glyphButton(titleBar, QStringLiteral("btnClose"), 0xF057, 20, QString(), geometry.size());
    button->move(geometry.topLeft());
    button->setAccessibleName(accessibleName);
    // The stylesheet replaces the text colour with the palette's button colour and drops the
    // background and border.
    const QColor face = button->palette().color(QPalette::Button);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: none; }").arg(face.name()));
    return button;
}

} // namespace enarvi
