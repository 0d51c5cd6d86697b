#include "StickyNotes.h"

#include "AnnotationDocument.h"
#include "reader/GlyphButton.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

namespace enarvi {

TFormSticky::TFormSticky(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_colour(kWindowTextColour)
{
    setObjectName(QStringLiteral("FormSticky"));
    setWindowTitle(QStringLiteral("My Notes"));
    setFixedSize(346, 228);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    m_lastChosen = tahoma;

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 8, 330, 177);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setStyleSheet(QStringLiteral("QTextEdit { background: #F3F2BC; }"));
    RichEdit1->setFont(tahoma);
    btnSaveNotes =
        glyphButton(this, QStringLiteral("btnSaveNotes"), 0xF0C7, 15, QStringLiteral("Simpan Catatan"), QSize(33, 25));
    btnSaveNotes->move(8, 195);
    btnSettings =
        glyphButton(this, QStringLiteral("btnSettings"), 0xF085, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    btnSettings->move(305, 195);
    connect(btnSaveNotes, &QToolButton::clicked, this, &TFormSticky::btnSaveNotesClick);
    connect(btnSettings, &QToolButton::clicked, this, &TFormSticky::btnSettingsClick);

    chooseFont = [this](const QFont &lastChosen) -> std::optional<FontChoice> {
        bool accepted = false;
        const QFont font = QFontDialog::getFont(&accepted, lastChosen, this);
        if (!accepted) {
            return std::nullopt;
        }
        // This platform's font dialog has no colour: the colour dialog follows it, and cancelling that
        // keeps the present colour.
        const QColor colour = QColorDialog::getColor(colourFromCode(m_colour), this, QStringLiteral("Warna Huruf"));
        return FontChoice{font, colour.isValid() ? std::optional<int>(codeFromColour(colour)) : std::nullopt};
    };
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFormSticky::clearAndShow()
{
    RichEdit1->clear();
    show();
    raise();
}

QString TFormSticky::noteText() const
{
    return RichEdit1->toPlainText();
}

QFont TFormSticky::noteFont() const
{
    return RichEdit1->font();
}

int TFormSticky::notePointSize() const
{
    return QFontInfo(RichEdit1->font()).pointSize();
}

void TFormSticky::btnSaveNotesClick()
{
    Q_EMIT saveRequested();
}

void TFormSticky::btnSettingsClick()
{
    const auto choice = chooseFont(m_lastChosen);
    if (!choice) {
        return;
    }
    m_lastChosen = choice->font;
    // The whole text takes the font; its style shows here only and is not stored with the note.
    RichEdit1->setFont(choice->font);
    if (choice->colour) {
        m_colour = *choice->colour;
        QPalette palette = RichEdit1->palette();
        palette.setColor(QPalette::Text, colourFromCode(m_colour));
        RichEdit1->setPalette(palette);
    }
}

} // namespace enarvi
