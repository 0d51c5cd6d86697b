/*
 * Builds the reader's toolbar from silver group boxes placed at fixed coordinates drawn for a
 * 1281-pixel width, with each control placed inside its group. The constructor records every group
 * created with anchoredRight in m_anchored, and resizeEvent later shifts those groups by the
 * difference between the actual width and the design width; the two left-hand groups stay put.
 * setPageBoxText shrinks the page box font until the text fits, never below a floor. setBookShown
 * and setReadAloudAvailable together decide whether the read-aloud button is enabled: both a shown
 * book and available speech are needed.
 */
#include "ReaderToolbar.h"

#include "GlyphButton.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace enarvi {
namespace {

// The read-aloud tooltip and accessible description while speech can be used;
// setReadAloudAvailable puts it back when speech becomes available again.
const QString kReadAloudHint = QStringLiteral("Baca Nyaring: bacakan halaman ini (F8; jeda Shift+F8)");

// The width the places were drawn for; right-anchored groups move by the difference.
constexpr int kDesignWidth = 1281;

// A group: a silver rectangle with a thin outline and its title at the top.
class ToolGroup final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Draws the group box; the 1-pixel shrink keeps the outline's right and bottom edges inside
    // the widget, where a full-size rect with a pen would fall one pixel outside.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(QColor(192, 192, 192));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Sizes the font in pixels rather than points, so text keeps to the fixed pixel positions of the
// layout.
QFont uiFont(int pixelSize, const QString &family = QStringLiteral("Segoe UI"))
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

ReaderToolbar::ReaderToolbar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelToolbar"));
    // 71 pixels holds every group, which spans y 6 to 64.
    setFixedHeight(71);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);

    // Positions are toolbar coordinates; each control is placed inside its group.
    QWidget *group = addGroup(QStringLiteral("Selesai Baca"), {18, 8}, {8, 6, 95, 58}, false);
    // Turns toolbar coordinates into the current group's coordinates; `group` is captured by
    // reference, so each call uses the group assigned last. Example: btnReturn at (40, 33) in the
    // group at (8, 6) lands at (32, 27).
    const auto place = [&group](QWidget *control, int x, int y) { control->move(QPoint(x, y) - group->pos()); };
    btnReturn =
        glyphButton(group, QStringLiteral("btnReturn"), 0xF00C, 15, QStringLiteral("Tutup Buku Dan Kembalikan Ke Rak"));
    place(btnReturn, 40, 33);

    // Like the first group, this one is not right-anchored and keeps its x on resize.
    group = addGroup(QStringLiteral("Baca Nyaring"), {117, 8}, {109, 6, 95, 58}, false);
    readAloudButton = glyphButton(group, QStringLiteral("btnReadAloud"), 0xF028, 15, kReadAloudHint, QSize(40, 25));
    readAloudButton->setAccessibleName(QStringLiteral("Baca Nyaring"));
    readAloudButton->setCheckable(true);
    // Clicking the button itself toggles its checked state; only the arrow part opens the menu.
    readAloudButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *readingMenu = new QMenu(readAloudButton);
    pauseReadingAction = readingMenu->addAction(QStringLiteral("Jeda / Lanjutkan"));
    pauseReadingAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    pauseReadingAction->setShortcutVisibleInContextMenu(true);
    readingMenu->addSection(QStringLiteral("Kecepatan"));
    readingPaceGroup = new QActionGroup(readingMenu);
    // Rates lie in -1..1, the range QTextToSpeech takes. The action group is exclusive by default,
    // so exactly one pace is checked, starting with 0.0.
    const std::pair<const char *, double> paces[] = {
        {"Pelan", -0.5}, {"Biasa", 0.0}, {"Cepat", 0.5}, {"Sangat cepat", 1.0}};
    for (const auto &[name, rate] : paces) {
        QAction *pace = readingMenu->addAction(QString::fromUtf8(name));
        pace->setCheckable(true);
        pace->setData(rate);
        pace->setChecked(rate == 0.0);
        readingPaceGroup->addAction(pace);
    }
    readingMenu->addSeparator();
    markSentenceAction = readingMenu->addAction(QStringLiteral("Tandai kalimat yang dibaca"));
    markSentenceAction->setCheckable(true);
    markSentenceAction->setChecked(true);
    readAloudButton->setMenu(readingMenu);
    place(readAloudButton, 128, 33);

    // From this group onward every group is right-anchored and moves with the toolbar's right
    // edge.
    group = addGroup(QStringLiteral("Info Buku"), {340, 9}, {332, 6, 73, 58}, true);
    btnInfo = glyphButton(group, QStringLiteral("btnInfo"), 0xF129, 16, QStringLiteral("Info Buku dan Daftar Pustaka"));
    place(btnInfo, 355, 33);

    group = addGroup(QStringLiteral("Zoom"), {418, 9}, {411, 6, 95, 58}, true);
    cmbZoom = new QComboBox(group);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems(
        {QStringLiteral("Default"), QStringLiteral("Fith Width"), QStringLiteral("100%"), QStringLiteral("200%")});
    cmbZoom->setCurrentIndex(0);
    cmbZoom->setFixedSize(81, 27);
    cmbZoom->setToolTip(QStringLiteral("Ubah Perbesaran Halaman"));
    // The group's title names the list for screen readers.
    if (auto *title = group->findChild<QLabel *>()) {
        title->setBuddy(cmbZoom);
    }
    place(cmbZoom, 418, 31);

    group = addGroup(QStringLiteral("Scroll Mode"), {523, 9}, {512, 6, 95, 58}, true);
    CheckAutoPage = new QCheckBox(QStringLiteral("Otomatis"), group);
    CheckAutoPage->setObjectName(QStringLiteral("CheckAutoPage"));
    CheckAutoPage->setFont(uiFont(14));
    // The caption's font may be a wider substitute: never cut the caption.
    CheckAutoPage->setFixedSize(std::max(76, CheckAutoPage->sizeHint().width()), 17);
    CheckAutoPage->setToolTip(QStringLiteral("Scroll Untuk Berpindah Halaman"));
    place(CheckAutoPage, 522, 36);

    group = addGroup(QStringLiteral("Navigasi Halaman"), {619, 8}, {613, 6, 123, 58}, true);
    // The arrows are as narrow as their glyphs allow so that the box between them shows "9999/9999" at the
    // toolbar's own size: a four-digit book is read as easily as a short one.
    constexpr QSize kArrowSize(18, 25);
    btnPrevious = glyphButton(group, QStringLiteral("btnPrevious"), 0xF060, 15, QStringLiteral("Ke Halaman Sebelumnya"),
                              kArrowSize);
    place(btnPrevious, 617, 33);
    edPage = new QLineEdit(group);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setFixedSize(77, 27);
    edPage->setTextMargins(0, 0, 0, 0);
    edPage->setAlignment(Qt::AlignCenter);
    edPage->setReadOnly(true);
    place(edPage, 636, 32);
    // The starting size for page box text: the edit's own font size, or 12 if that is smaller.
    // setPageBoxText shrinks from here.
    m_pageBoxPixelSize = std::max(kPageBoxPixelSize, QFontInfo(edPage->font()).pixelSize());
    btnNext =
        glyphButton(group, QStringLiteral("btnNext"), 0xF061, 15, QStringLiteral("Ke Halaman Selanjutnya"), kArrowSize);
    place(btnNext, 714, 33);

    group = addGroup(QStringLiteral("Pilih Teks"), {750, 10}, {742, 6, 73, 58}, true);
    btnTextSelect =
        glyphButton(group, QStringLiteral("btnTextSelect"), 0xF246, 14, QStringLiteral("Aktifkan Pemilihan Teks"));
    place(btnTextSelect, 764, 33);

    // An untitled group: addGroup adds no label, so the label position is ignored.
    group = addGroup(QString(), {}, {821, 6, 170, 58}, true);
    AnnotView = new QCheckBox(QStringLiteral("Tampilkan Anotasi"), group);
    AnnotView->setObjectName(QStringLiteral("AnnotView"));
    AnnotView->setFont(uiFont(11));
    AnnotView->setFixedSize(std::max(121, AnnotView->sizeHint().width()), 17);
    AnnotView->setToolTip(QStringLiteral("Tampil / Sembunyikan Anotasi"));
    place(AnnotView, 831, 10);
    btnAnnotSettings = glyphButton(group, QStringLiteral("btnAnnotSettings"), 0xF013, 14,
                                   QStringLiteral("Setting Warna Anotasi"), QSize(25, 22));
    place(btnAnnotSettings, 958, 9);
    btnAnnotHighlight =
        glyphButton(group, QStringLiteral("btnAnnotHighlight"), u'H', 14, QStringLiteral("Aktifkan Mode Highlight"));
    // This button shows a plain letter, so the glyph font set by glyphButton is replaced with a
    // text font.
    btnAnnotHighlight->setFont(uiFont(14, QStringLiteral("Times New Roman")));
    place(btnAnnotHighlight, 828, 33);
    btnAnnotRect =
        glyphButton(group, QStringLiteral("btnAnnotRect"), 0xF247, 14, QStringLiteral("Aktifkan Anotasi Kotak"));
    place(btnAnnotRect, 860, 33);
    btnAnnotPen =
        glyphButton(group, QStringLiteral("btnAnnotPen"), 0xF303, 14, QStringLiteral("Aktifkan Anotasi Pulpen"));
    place(btnAnnotPen, 892, 33);
    btnAnnotText =
        glyphButton(group, QStringLiteral("btnAnnotText"), 0xF27A, 14, QStringLiteral("Aktifkan Anotasi Komentar"));
    place(btnAnnotText, 925, 33);
    btnAnnotDelete = glyphButton(group, QStringLiteral("btnAnnotDelete"), 0xF2ED, 14,
                                 QStringLiteral("Hapus Anotasi Yang Telah Dibuat ( Dobel Klik Pada Anotasi)"));
    place(btnAnnotDelete, 958, 33);

    group = addGroup(QStringLiteral("Pencarian"), {1004, 9}, {997, 6, 278, 58}, true);
    edSearch = new QLineEdit(group);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setFixedSize(203, 27);
    edSearch->setToolTip(QStringLiteral("Lakukan Pencarian Kata"));
    place(edSearch, 1004, 31);
    btnSearchPrevious = glyphButton(group, QStringLiteral("btnSearchPrevious"), 0xF104, 15, QString());
    place(btnSearchPrevious, 1213, 31);
    btnSearchNext = glyphButton(group, QStringLiteral("btnSearchNext"), 0xF105, 15, QString());
    place(btnSearchNext, 1244, 31);

    // All tools start in the off look: black text.
    for (QToolButton *tool :
         {btnTextSelect, btnAnnotHighlight, btnAnnotRect, btnAnnotPen, btnAnnotText, btnAnnotDelete}) {
        showToolState(tool, false);
    }
    // Runs last because it dereferences every control pointer, and each must already exist.
    describeForScreenReaders();
}

void ReaderToolbar::describeForScreenReaders()
{
    // What a screen reader says of each control: a short name, then what it does and its key.
    const struct
    {
        QWidget *control;
        const char *name;
        const char *description;
    } controls[] = {
        {btnReturn, "Selesai baca", "Tutup buku dan kembalikan ke rak"},
        {btnInfo, "Info buku", "Info buku dan daftar pustaka"},
        {cmbZoom, "Zoom", "Ubah perbesaran halaman (Ctrl+Plus, Ctrl+Minus, Ctrl+0)"},
        {CheckAutoPage, "Scroll otomatis", "Scroll untuk berpindah halaman"},
        {btnPrevious, "Halaman sebelumnya", "Ke halaman sebelumnya (Page Up, Shift+Spasi)"},
        {edPage, "Nomor halaman", "Halaman yang sedang dibaca dan jumlah halaman buku"},
        {btnNext, "Halaman berikutnya", "Ke halaman selanjutnya (Page Down, Spasi)"},
        {btnTextSelect, "Pilih teks", "Aktifkan pemilihan teks (Esc untuk keluar)"},
        {AnnotView, "Tampilkan anotasi", "Tampil / sembunyikan anotasi"},
        {btnAnnotSettings, "Warna anotasi", "Setting warna anotasi"},
        {btnAnnotHighlight, "Highlight", "Aktifkan mode highlight (Esc untuk keluar)"},
        {btnAnnotRect, "Anotasi kotak", "Aktifkan anotasi kotak (Esc untuk keluar)"},
        {btnAnnotPen, "Anotasi pulpen", "Aktifkan anotasi pulpen (Esc untuk keluar)"},
        {btnAnnotText, "Anotasi komentar", "Aktifkan anotasi komentar (Esc untuk keluar)"},
        {btnAnnotDelete, "Hapus anotasi", "Hapus anotasi yang telah dibuat (dobel klik pada anotasi)"},
        {edSearch, "Cari kata", "Kata yang dicari di buku ini (Ctrl+F)"},
        {btnSearchPrevious, "Cari sebelumnya", "Ke hasil pencarian sebelumnya (Shift+F3)"},
        {btnSearchNext, "Cari berikutnya", "Ke hasil pencarian berikutnya (F3)"},
    };
    for (const auto &entry : controls) {
        entry.control->setAccessibleName(QString::fromUtf8(entry.name));
        entry.control->setAccessibleDescription(QString::fromUtf8(entry.description));
    }
}

// Creates a group at its design rectangle and converts the title position from toolbar to group
// coordinates. Right-anchored groups remember their design x, which resizeEvent offsets.
QWidget *ReaderToolbar::addGroup(const QString &title, QPoint labelAt, QRect outline, bool anchoredRight)
{
    auto *group = new ToolGroup(this);
    group->setGeometry(outline);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, group);
        label->setFont(uiFont(12));
        label->move(labelAt - outline.topLeft());
    }
    if (anchoredRight) {
        // The design x is stored rather than the current position, so repeated resizes never
        // accumulate shifts.
        m_anchored.push_back({group, outline.x()});
    }
    return group;
}

// Hiding a book also clears its page text, its search word and its tool looks; showing one leaves
// the content for the panel to fill.
void ReaderToolbar::setBookShown(bool shown)
{
    if (!shown) {
        setPageBoxText(QString());
        edSearch->clear();
        for (QToolButton *tool :
             {btnTextSelect, btnAnnotHighlight, btnAnnotRect, btnAnnotPen, btnAnnotText, btnAnnotDelete}) {
            showToolState(tool, false);
        }
    }
    for (QWidget *control : std::initializer_list<QWidget *>{
             btnReturn, btnInfo, cmbZoom, CheckAutoPage, btnPrevious, edPage, btnNext, btnTextSelect, AnnotView,
             btnAnnotSettings, btnAnnotHighlight, btnAnnotRect, btnAnnotPen, btnAnnotText, btnAnnotDelete, edSearch,
             btnSearchPrevious, btnSearchNext}) {
        control->setEnabled(shown);
    }
    // Read-aloud needs both a shown book and available speech; setReadAloudAvailable applies the
    // same rule from the other side.
    readAloudButton->setEnabled(shown && m_readAloudAvailable);
}

// Records availability and re-derives the enabled state. btnReturn's enabled state stands in for
// "a book is shown", because setBookShown enables and disables all those controls together.
void ReaderToolbar::setReadAloudAvailable(bool available, const QString &reason)
{
    m_readAloudAvailable = available;
    readAloudButton->setEnabled(available && btnReturn->isEnabled());
    // When speech is unavailable, the reason replaces the hint in both the tooltip and what screen
    // readers say.
    const QString hint = available ? kReadAloudHint : reason;
    readAloudButton->setToolTip(hint);
    readAloudButton->setAccessibleDescription(hint);
}

// Starts every time from m_pageBoxPixelSize, so a short text after a long one grows back to full
// size. Example: the 77-pixel box leaves 69 pixels of room; if "1208/1210" measures wider than
// that at 14 pixels, the loop tries 13, then 12, and stops at 12 even if the text still doesn't
// fit.
void ReaderToolbar::setPageBoxText(const QString &text)
{
    // A QLineEdit keeps a couple of pixels on either side of its text, inside its frame.
    constexpr int kInnerMargins = 2 * 2 + 2 * 2;
    const int room = edPage->width() - kInnerMargins;
    QFont font = edPage->font();
    constexpr int kSmallestReadable = kPageBoxPixelSize;
    int size = m_pageBoxPixelSize;
    font.setPixelSize(size);
    while (size > kSmallestReadable && QFontMetrics(font).horizontalAdvance(text) > room) {
        font.setPixelSize(--size);
    }
    edPage->setFont(font);
    edPage->setText(text);
    // Scrolls to the start of the text, so any overflow past the smallest size hides the end
    // rather than the beginning.
    edPage->setCursorPosition(0);
}

void ReaderToolbar::showToolState(QToolButton *button, bool on)
{
    // Only the enabled look is ours: with no book shown a tool must look as unavailable as it is.
    QPalette palette = button->palette();
    // Black is the off colour; the on colour comes from activeToolColour.
    const QColor colour = on ? activeToolColour() : QColor(Qt::black);
    // Only the Active and Inactive groups are set, leaving the Disabled group's grey untouched.
    palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    button->setPalette(palette);
}

// Moves each right-anchored group by the width's difference from the design width. Example: at
// width 1400 the shift is 119, so the search group designed at x 997 moves to 1116; at widths
// below 1281 the shift is negative and the groups move left.
void ReaderToolbar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int shift = width() - kDesignWidth;
    for (const AnchoredGroup &anchored : m_anchored) {
        anchored.group->move(anchored.designX + shift, anchored.group->y());
    }
}

} // namespace enarvi
