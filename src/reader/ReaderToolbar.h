#pragma once

#include <QFrame>

#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace enarvi {

// The reader's shared toolbar: groups of controls in fixed places, every group but the first kept at
// its distance from the right edge. It only lays the controls out; the reader panel gives them meaning.
class ReaderToolbar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderToolbar)

public:
    explicit ReaderToolbar(QWidget *parent = nullptr);

    // The font colour of a tool button whose tool is on (0x0006D0D3 in the document colour encoding).
    static QColor activeToolColour() { return QColor(211, 208, 6); }
    static void showToolState(QToolButton *button, bool on);
    // The page box's text, in a font small enough for the whole of it ("1208/1210" included) to show.
    void setPageBoxText(const QString &text);
    // With no book shown the controls that need one are disabled and show nothing of the last book (its
    // page, its search word, its tools).
    void setBookShown(bool shown);
    // Reading aloud is offered where speech can be used; elsewhere its button stays in view, disabled,
    // and says what to install.
    void setReadAloudAvailable(bool available, const QString &reason);

    QToolButton *btnReturn = nullptr;
    QToolButton *btnInfo = nullptr;
    // "Baca Nyaring": checked while the book is read aloud; its menu pauses, sets the pace and the marking.
    QToolButton *readAloudButton = nullptr;
    QAction *pauseReadingAction = nullptr;
    QAction *markSentenceAction = nullptr;
    QActionGroup *readingPaceGroup = nullptr;
    QComboBox *cmbZoom = nullptr;
    QCheckBox *CheckAutoPage = nullptr;
    QToolButton *btnPrevious = nullptr;
    QLineEdit *edPage = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnTextSelect = nullptr;
    QCheckBox *AnnotView = nullptr;
    QToolButton *btnAnnotSettings = nullptr;
    QToolButton *btnAnnotHighlight = nullptr;
    QToolButton *btnAnnotRect = nullptr;
    QToolButton *btnAnnotPen = nullptr;
    QToolButton *btnAnnotText = nullptr;
    QToolButton *btnAnnotDelete = nullptr;
    QLineEdit *edSearch = nullptr;
    QToolButton *btnSearchPrevious = nullptr;
    QToolButton *btnSearchNext = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *addGroup(const QString &title, QPoint labelAt, QRect outline, bool anchoredRight);
    void describeForScreenReaders();

    struct AnchoredGroup
    {
        QWidget *group;
        int designX;
    };
    std::vector<AnchoredGroup> m_anchored;
    // The page box's text is never smaller than this.
    static constexpr int kPageBoxPixelSize = 12;
    int m_pageBoxPixelSize = kPageBoxPixelSize;
    bool m_readAloudAvailable = false;
};

} // namespace enarvi
