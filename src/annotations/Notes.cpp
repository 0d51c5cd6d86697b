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
    setFixedSize(372, 297);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(0xF3, 0xF2, 0xBC));
    setPalette(pale);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 372, 41);
    Panel1->setAutoFillBackground(true);
    QPalette band = Panel1->palette();
    band.setColor(QPalette::Window, QColor(0xF0, 0xEA, 0x75));
    Panel1->setPalette(band);
    Label1 = new QLabel(QStringLiteral("Note Date"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(segoeFont(11));
    Label1->move(19, 14);
    Button2 =
        glyphButton(Panel1, QStringLiteral("Button2"), 0xF1F8, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    Button2->setAccessibleName(QStringLiteral("Hapus Catatan"));
    Button2->move(289, 8);
    Button1 =
        glyphButton(Panel1, QStringLiteral("Button1"), 0xF00D, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    Button1->setAccessibleName(QStringLiteral("Tutup"));
    Button1->move(328, 8);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 41, 372, 256);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setStyleSheet(QStringLiteral("QTextEdit { background: #F3F2BC; }"));
    connect(Button1, &QToolButton::clicked, this, &QWidget::close);
    connect(Button2, &QToolButton::clicked, this, &TFormNotes::deleteRequested);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFormNotes::showNote(const Json &item)
{
    // The note in its face, size and colour; a style chosen in the editor was never stored.
    QFont font(textOf(item, "font"));
    const int size = int(numberOf(item, "size"));
    if (size > 0) {
        font.setPointSize(size);
    }
    RichEdit1->setFont(font);
    QPalette palette = RichEdit1->palette();
    palette.setColor(QPalette::Text, colourFromCode(qint64(numberOf(item, "font_color"))));
    RichEdit1->setPalette(palette);
    RichEdit1->setPlainText(textOf(item, "text"));
    Label1->setText(textOf(item, "date"));
    Label1->adjustSize();
    show();
    raise();
}

} // namespace enarvi
