/*
 * Lets the member pick the highlighter, rectangle and pen colours held in the caller's
 * AnnotationColours, in a frameless window with its own title bar. Each of the three rows pairs a
 * swatch with a "..." button, and a click opens the colour dialog through chooseColour, preset to
 * the stored colour. A picked colour is painted into the row's swatch. Rectangle and pen are
 * written to the shared colours at once, while the highlighter waits in its swatch until "Simpan"
 * writes all three swatches back and closes.
 */
#include "AnnotSettings.h"

#include "core/MessageBoxes.h"
#include "reader/GlyphButton.h"

#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <exception>

namespace enarvi {

// m_colours is a reference, so the caller's colours must outlive this form, and every write below
// lands in them directly.
TFormAnnotSettings::TFormAnnotSettings(AnnotationColours &colours, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_colours(colours)
{
    setObjectName(QStringLiteral("FormAnnotSettings"));
    setWindowTitle(QStringLiteral("Pilihan Warna"));
    // Every child below is placed at absolute pixel positions inside this fixed 235 by 202 area,
    // so a size change means moving them by hand.
    setFixedSize(235, 202);
    QFont segoe(QStringLiteral("Segoe UI"));
    segoe.setPixelSize(14);
    setFont(segoe);

    // The window is frameless, so this frame and its close button stand in for the system title
    // bar.
    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("Panel1"));
    titleBar->setGeometry(0, 0, 235, 27);
    titleBar->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: black; }"));
    auto *title = new QLabel(QStringLiteral("Pilihan Warna"), titleBar);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    title->move(16, 4);
    // The title bar's button closes without applying: a member who only looked, or changed their mind,
    // keeps the colours they had (the rectangle and pen colours already chosen stay, as chosen).
    connect(titleBarCloseButton(titleBar, QRect(204, 2, 23, 22), QStringLiteral("Tutup")), &QToolButton::clicked, this,
            &QWidget::close);

    // The button passes itself to btnColorClick, which tells the rows apart only by comparing that
    // pointer with the stored buttons.
    const auto addRow = [this](const QString &caption, int labelY, const QString &swatch, QPoint swatchAt,
                               const QColor &colour, const QString &button, QPoint buttonAt) {
        auto *label = new QLabel(caption, this);
        label->move(8, labelY);
        QFrame *shape = makeSwatch(swatch, swatchAt, colour);
        auto *more = new QToolButton(this);
        more->setObjectName(button);
        more->setText(QStringLiteral("..."));
        more->setFixedSize(23, 22);
        more->move(buttonAt);
        connect(more, &QToolButton::clicked, this, [this, more] { btnColorClick(more); });
        return std::pair{shape, more};
    };
    // The swatches start from these fixed colours, not from m_colours, and "Simpan" writes
    // whatever the swatches hold.
    std::tie(shapeHighlighter, btnColorHighlighter) =
        addRow(QStringLiteral("Highlighter"), 43, QStringLiteral("shapeHighlighter"), {160, 39},
               QColor(0xF0, 0xEA, 0x75), QStringLiteral("btnColorHighlighter"), {200, 44});
    std::tie(shapeRectangle, btnColorRectangle) =
        addRow(QStringLiteral("Rectangle"), 81, QStringLiteral("shapeRectangle"), {160, 77}, Qt::red,
               QStringLiteral("btnColorRectangle"), {200, 83});
    std::tie(shapeInk, btnColorPen) = addRow(QStringLiteral("Pen Ink"), 119, QStringLiteral("shapeInk"), {160, 115},
                                             Qt::red, QStringLiteral("btnColorPen"), {200, 120});
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnSimpan->setGeometry(8, 160, 215, 25);
    connect(btnSimpan, &QPushButton::clicked, this, &TFormAnnotSettings::btnSimpanClick);

    // A cancelled dialog returns an invalid colour, which becomes nullopt; as a member, this
    // chooser can be swapped without touching btnColorClick.
    chooseColour = [this](const QColor &preset) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(preset, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    // Centres the window on the primary screen's free area; with no screen it stays where Qt puts
    // it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

QFrame *TFormAnnotSettings::makeSwatch(const QString &name, QPoint at, const QColor &colour)
{
    auto *swatch = new QFrame(this);
    swatch->setObjectName(name);
    swatch->setGeometry(QRect(at, QSize(32, 32)));
    swatch->setFrameShape(QFrame::Box);
    // Without auto-fill the palette's Window colour would not be painted, and the swatch would not
    // show its colour.
    swatch->setAutoFillBackground(true);
    paintSwatch(swatch, colour);
    return swatch;
}

void TFormAnnotSettings::paintSwatch(QFrame *swatch, const QColor &colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
}

QColor TFormAnnotSettings::swatchColour(const QFrame *swatch) const
{
    // The swatch's palette is where a pending choice is kept, so this is the only place the
    // highlighter's unsaved pick can be read from.
    return swatch->palette().color(QPalette::Window);
}

void TFormAnnotSettings::btnColorClick(QToolButton *sender)
{
    try {
        // Any sender other than the highlighter and rectangle buttons is treated as the pen
        // button.
        int *current = sender == btnColorHighlighter ? &m_colours.highlighter
                       : sender == btnColorRectangle ? &m_colours.rectangle
                                                     : &m_colours.pen;
        QFrame *swatch = sender == btnColorHighlighter ? shapeHighlighter
                         : sender == btnColorRectangle ? shapeRectangle
                                                       : shapeInk;
        // The preset comes from the stored code, so an unsaved highlighter pick is not offered
        // again as the dialog's starting colour.
        const auto chosen = chooseColour(colourFromCode(*current));
        // A cancelled pick leaves both the swatch and the stored colours as they were.
        if (!chosen) {
            return;
        }
        paintSwatch(swatch, *chosen);
        // The highlighter waits for "Simpan"; the other two apply at once.
        if (sender != btnColorHighlighter) {
            *current = codeFromColour(*chosen);
        }
    } catch (const std::exception &failure) {
        // If something throws before the assignment, the stored colour is unchanged, though the
        // swatch may already show the new one.
        showBox(BoxKind::Error, QStringLiteral("Error Picking Color : ") + QString::fromUtf8(failure.what()));
    }
}

void TFormAnnotSettings::btnSimpanClick()
{
    // For rectangle and pen this rewrites the codes already applied; only the highlighter's pick
    // is committed for the first time here.
    m_colours.highlighter = codeFromColour(swatchColour(shapeHighlighter));
    m_colours.rectangle = codeFromColour(swatchColour(shapeRectangle));
    m_colours.pen = codeFromColour(swatchColour(shapeInk));
    close();
}

} // namespace enarvi
