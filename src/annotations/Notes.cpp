/*
 * Builds a frameless note window at a fixed size: a coloured band holding the date label and two
 * glyph buttons, above a plain-text area in the same pale colour. showNote fills that area from a
 * JSON note item, applying the item's face, size and colour code, then shows and raises the
 * window. The close button only closes the window. The delete button only emits deleteRequested,
 * so removing the note is up to whoever listens.
 */
#include "Notes.h"

#include "AnnotationDocument.h"
#include "reader/GlyphButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

namespace enarvi {
namespace {

// Gives the string stored under key, or an empty string when the item is not an object, has no
// such key, or holds a non-string there. A non-object item uses its own end(), so the test below
// fails without calling find on it.
QString textOf(const Json &item, const char *key)
{
    const auto found = item.is_object() ? item.find(key) : item.end();
    return found != item.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

TFormNotes::TFormNotes(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormNotes"));
    setWindowTitle(QStringLiteral("Catatan"));
    // Children are placed at fixed positions that fill this size exactly: the band is 41 high and
    // the text area starts at 41 with height 256, giving 41 + 256 = 297.
    setFixedSize(372, 297);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(0xF3, 0xF2, 0xBC));
    setPalette(pale);

    dateBand = new QWidget(this);
    dateBand->setObjectName(QStringLiteral("Panel1"));
    dateBand->setGeometry(0, 0, 372, 41);
    dateBand->setAutoFillBackground(true);
    QPalette band = dateBand->palette();
    band.setColor(QPalette::Window, QColor(0xF0, 0xEA, 0x75));
    dateBand->setPalette(band);
    dateLabel = new QLabel(QStringLiteral("Note Date"), dateBand);
    dateLabel->setObjectName(QStringLiteral("Label1"));
    dateLabel->setFont(segoeFont(11));
    dateLabel->move(19, 14);
    deleteButton =
        glyphButton(dateBand, QStringLiteral("Button2"), 0xF1F8, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    deleteButton->setAccessibleName(QStringLiteral("Hapus Catatan"));
    deleteButton->move(289, 8);
    closeButton =
        glyphButton(dateBand, QStringLiteral("Button1"), 0xF00D, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    closeButton->setAccessibleName(QStringLiteral("Tutup"));
    closeButton->move(328, 8);
    textView = new QTextEdit(this);
    textView->setObjectName(QStringLiteral("RichEdit1"));
    textView->setGeometry(0, 41, 372, 256);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setAcceptRichText(false);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView->setStyleSheet(QStringLiteral("QTextEdit { background: #F3F2BC; }"));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(deleteButton, &QToolButton::clicked, this, &TFormNotes::deleteRequested);
    // Centres the window on the primary screen's usable area; with no primary screen the window
    // keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFormNotes::showNote(const Json &item)
{
    // The note in its face, size and colour; a style chosen in the editor was never stored.
    QFont font(textOf(item, "font"));
    // The stored size is cut to an int; a size of 0 or below leaves the face's default size in
    // place.
    const int size = int(numberOf(item, "size"));
    if (size > 0) {
        font.setPointSize(size);
    }
    textView->setFont(font);
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Text, colourFromCode(qint64(numberOf(item, "font_color"))));
    textView->setPalette(palette);
    // Plain text, so any markup in the note is shown as written rather than rendered.
    textView->setPlainText(textOf(item, "text"));
    dateLabel->setText(textOf(item, "date"));
    // Resizes the label to the new date so a longer date is not cut off at the label's earlier
    // width.
    dateLabel->adjustSize();
    show();
    raise();
}

} // namespace enarvi
