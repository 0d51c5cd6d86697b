/*
 * Builds the note editor dialog: one plain-text area and two glyph buttons, save and style. Save
 * only emits saveRequested; the listener then reads noteText, noteFont, notePointSize and
 * noteColour. Style calls the chooseFont function, by default a font dialog followed by a colour
 * dialog, and applies the result to the whole text area. The last chosen font and the colour code
 * stay in the dialog across clearAndShow calls; the colour starts at kWindowTextColour.
 */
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
    // The first font dialog opens on the window's own font.
    m_lastChosen = tahoma;

    noteEdit = new QTextEdit(this);
    noteEdit->setObjectName(QStringLiteral("RichEdit1"));
    noteEdit->setGeometry(8, 8, 330, 177);
    noteEdit->setAcceptRichText(false);
    noteEdit->setStyleSheet(QStringLiteral("QTextEdit { background: #F3F2BC; }"));
    noteEdit->setFont(tahoma);
    saveButton =
        glyphButton(this, QStringLiteral("btnSaveNotes"), 0xF0C7, 15, QStringLiteral("Simpan Catatan"), QSize(33, 25));
    saveButton->move(8, 195);
    styleButton =
        glyphButton(this, QStringLiteral("btnSettings"), 0xF085, 15, QStringLiteral("Font Settings"), QSize(33, 25));
    styleButton->move(305, 195);
    connect(saveButton, &QToolButton::clicked, this, &TFormSticky::btnSaveNotesClick);
    connect(styleButton, &QToolButton::clicked, this, &TFormSticky::btnSettingsClick);

    // The default chooser. It is a public member, so assigning another function replaces both
    // dialogs. Cancelling the font dialog gives no choice, and btnSettingsClick then changes
    // nothing.
    chooseFont = [this](const QFont &lastChosen) -> std::optional<FontChoice> {
        bool accepted = false;
        const QFont font = QFontDialog::getFont(&accepted, lastChosen, this);
        if (!accepted) {
            return std::nullopt;
        }
        // This platform's font dialog has no colour: the colour dialog follows it, and cancelling that
        // keeps the present colour.
        const QColor colour = QColorDialog::getColor(colourFromCode(m_colour), this, QStringLiteral("Warna Huruf"));
        // An invalid colour, which is what the dialog returns on cancel, gives a choice with no
        // colour code, so the current colour stays.
        return FontChoice{font, colour.isValid() ? std::optional<int>(codeFromColour(colour)) : std::nullopt};
    };
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TFormSticky::clearAndShow()
{
    // Only the text is cleared; the font and colour from the last choice carry over to the next
    // note.
    noteEdit->clear();
    show();
    raise();
}

QString TFormSticky::noteText() const
{
    return noteEdit->toPlainText();
}

QFont TFormSticky::noteFont() const
{
    return noteEdit->font();
}

int TFormSticky::notePointSize() const
{
    // QFontInfo reports the point size of the font actually matched. QFont::pointSize returns -1
    // for a font set by pixel size, such as the initial 11-pixel face.
    return QFontInfo(noteEdit->font()).pointSize();
}

void TFormSticky::btnSaveNotesClick()
{
    Q_EMIT saveRequested();
}

void TFormSticky::btnSettingsClick()
{
    // Passes the last accepted font, so the dialog reopens where the user left it.
    const auto choice = chooseFont(m_lastChosen);
    if (!choice) {
        return;
    }
    m_lastChosen = choice->font;
    // The whole text takes the font; its style shows here only and is not stored with the note.
    noteEdit->setFont(choice->font);
    if (choice->colour) {
        m_colour = *choice->colour;
        QPalette palette = noteEdit->palette();
        palette.setColor(QPalette::Text, colourFromCode(m_colour));
        noteEdit->setPalette(palette);
    }
}

} // namespace enarvi
