#pragma once

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QTextEdit;
class QToolButton;

namespace enarvi {

// The note editor: one text in one font, saved as a note by whoever listens to saveRequested().
class TFormSticky final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSticky)

public:
    explicit TFormSticky(QWidget *parent = nullptr);

    struct FontChoice
    {
        QFont font;
        std::optional<int> colour; // document colour code; none keeps the present one
    };
    // Seam: the font dialog, opened with the font last chosen in it.
    std::function<std::optional<FontChoice>(const QFont &lastChosen)> chooseFont;

    void clearAndShow();
    [[nodiscard]] QString noteText() const;
    [[nodiscard]] QFont noteFont() const;
    // The font colour as a document colour code: the window-text system colour until one is chosen.
    [[nodiscard]] int noteColour() const { return m_colour; }
    // The font's size in points, as the note stores it.
    [[nodiscard]] int notePointSize() const;

    void btnSaveNotesClick();
    void btnSettingsClick();

    QTextEdit *noteEdit = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *styleButton = nullptr;

Q_SIGNALS:
    void saveRequested();

private:
    QFont m_lastChosen;
    int m_colour;
};

} // namespace enarvi
