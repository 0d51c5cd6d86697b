/*
 * Shows one book's details in six read-only value panels and offers six bibliography styles as
 * buttons that save the chosen entry to a file. showForBook fills the window through FormShow only
 * when it is not already visible. FormShow copies each style's entry into m_citations and enables
 * a button only when its entry is usable. btnClick asks chooseSaveFile for a path, writes the
 * stored entry, reports the result and then hands the file to openFile. The rows table, the styles
 * table, m_values, m_buttons and m_citations all share one index order, so reordering any one of
 * them means reordering all of them.
 */
#include "InfoBuku.h"

#include "core/MessageBoxes.h"
#include "reader/GlyphButton.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

namespace enarvi {
namespace {

// Builds a label that paints its own background in the given colour; without setAutoFillBackground
// the palette's Window colour would not be drawn.
QLabel *panel(QWidget *parent, const QString &text, QRect geometry, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

TFormInfoBuku::TFormInfoBuku(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormInfoBuku"));
    setWindowTitle(QStringLiteral("Info Buku"));
    setFixedSize(679, 347);
    setFont(segoeFont(14));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0x95, 0xA5, 0xA6));
    setPalette(background);
    // Returns an empty string when the dialog is cancelled or nothing is selected; the default
    // suffix turns a typed "daftar" into "daftar.html".
    chooseSaveFile = [this] {
        QFileDialog dialog(this, QString(), QString(), QStringLiteral("HTML File (*.html)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // Replaceable, as chooseSaveFile is, so the save path can run without a real dialog or
    // desktop.
    openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    auto *bar = panel(this, QString(), QRect(0, 0, 679, 27), Qt::black);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *title = new QLabel(QStringLiteral("Info Buku"), bar);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(segoeFont(13));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->move(16, 4);
    QToolButton *close = titleBarCloseButton(bar, QRect(648, 2, 23, 22), QStringLiteral("Tutup"));
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    // Row i puts its caption in a grey panel and its value into m_values[i]; the order must match
    // the values array in FormShow (judul, penulis, penerbit, isbn, tahun_terbit, kategori). The
    // last three rows share y = 158 and sit side by side.
    const struct
    {
        const char *caption;
        const char *name;
        QRect captionBox;
        QRect valueBox;
    } rows[] = {
        {"  Judul", "panelJudul", {0, 29, 89, 41}, {91, 29, 588, 41}},
        {"  Penulis", "panelPenulis", {0, 72, 89, 41}, {91, 72, 588, 41}},
        {"  Penerbit", "panelPenerbit", {0, 115, 89, 41}, {91, 115, 588, 41}},
        {"  ISBN", "panelISBN", {0, 158, 89, 41}, {91, 158, 166, 41}},
        {"  Tahun Terbit", "panelTahun", {259, 158, 89, 41}, {350, 158, 67, 41}},
        {"  Kategori", "panelKategori", {420, 158, 89, 41}, {511, 158, 168, 41}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        panel(this, QString::fromLatin1(rows[i].caption), rows[i].captionBox, QColor(192, 192, 192));
        m_values[i] = panel(this, QString(), rows[i].valueBox, QColor(0xDF, 0xDF, 0xDF));
        m_values[i]->setObjectName(QString::fromLatin1(rows[i].name));
        // Shown as the service gave it, never as markup.
        m_values[i]->setTextFormat(Qt::PlainText);
    }
    // The desktop colour of the document colour codes.
    const QColor desktop = palette().color(QPalette::Active, QPalette::Dark);
    lineShape(this, QStringLiteral("Shape1"), QRect(4, 205, 667, 2), desktop);
    lineShape(this, QStringLiteral("Shape2"), QRect(4, 238, 667, 2), desktop);
    auto *heading = new QLabel(QStringLiteral("Daftar Pustaka"), this);
    heading->setObjectName(QStringLiteral("Label2"));
    heading->setFont(segoeFont(15));
    heading->setStyleSheet(QStringLiteral("color: white;"));
    heading->move(16, 210);
    // Button i saves m_citations[i]; the order must match the citations array in FormShow (MLA,
    // Chicago, Turabian, APA, Harvard, IEEE).
    const struct
    {
        const char *name;
        const char *caption;
        QRect box;
    } styles[] = {
        {"btnMLA", "MLA Style", {149, 256, 105, 25}},      {"btnCHG", "Chicago Style", {285, 256, 105, 25}},
        {"btnTRB", "Turabian Style", {421, 256, 105, 25}}, {"btnAPA", "APA Style", {149, 296, 105, 25}},
        {"btnHRV", "Harvard Style", {285, 296, 105, 25}},  {"btnIEE", "IEEE Style", {421, 296, 105, 25}},
    };
    for (size_t i = 0; i < std::size(styles); ++i) {
        m_buttons[i] = new QPushButton(QString::fromLatin1(styles[i].caption), this);
        m_buttons[i]->setObjectName(QString::fromLatin1(styles[i].name));
        m_buttons[i]->setGeometry(styles[i].box);
        // i is captured by value, so each button passes its own index to btnClick.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { btnClick(int(i)); });
    }
    // Centres the window on the primary screen's available area; with no screen it stays where Qt
    // placed it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// While the window is visible the given book is ignored and the current contents stay. A null book
// shows the window with whatever it held before, which is empty panels and disabled buttons on the
// first showing.
void TFormInfoBuku::showForBook(const TDetailBook *book)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (book) {
        FormShow(*book);
    }
    show();
}

void TFormInfoBuku::FormShow(const TDetailBook &book)
{
    const QString values[] = {book.judul, book.penulis, book.penerbit, book.isbn, book.tahun_terbit, book.kategori};
    for (size_t i = 0; i < std::size(values); ++i) {
        // The two leading blanks match the indent of the captions in the rows table.
        m_values[i]->setText(QStringLiteral("  ") + values[i]);
    }
    const QString citations[] = {book.mla_style, book.chicago_style, book.turabian_style,
                                 book.apa_style, book.harvard_style, book.ieee_style};
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // An empty entry is as unavailable as "N/A": saving it would write a file with nothing in it.
        const bool available = citations[i] != QLatin1String("N/A") && !citations[i].trimmed().isEmpty();
        m_buttons[i]->setEnabled(available);
        // Unavailable entries are stored empty, so a stale entry from an earlier book is never
        // kept.
        m_citations[i] = available ? citations[i] : QString();
    }
}

// style is a button index from 0 to 5; at() throws std::out_of_range for anything else.
void TFormInfoBuku::btnClick(int style)
{
    // The entry the member chose, whatever book the window shows once the dialog is answered.
    const QString citation = m_citations.at(size_t(style));
    // With no seam set, or a cancelled dialog, nothing is written and no message appears.
    const QString path = chooseSaveFile ? chooseSaveFile() : QString();
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    // UTF-8 with a byte-order mark: every letter of the entry is kept, and browsers read it as UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + citation.toUtf8() + "\r\n";
    // A file that cannot be opened, or a write shorter than the bytes prepared, ends with an error
    // box carrying the file's error text, and openFile is not called.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        showBox(BoxKind::Error, QStringLiteral("Error When Saving : ") + file.errorString());
        return;
    }
    file.close();
    // Made absolute so that a relative path from the seam is reported and opened in full.
    const QString full = QFileInfo(path).absoluteFilePath();
    showBox(BoxKind::Information, QStringLiteral("Berhasil Disimpan Di : ") + QDir::toNativeSeparators(full),
            BoxButtons::Ok, QStringLiteral("Informasi"));
    if (openFile) {
        openFile(full);
    }
}

} // namespace enarvi
