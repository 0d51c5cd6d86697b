// The book info window: the book's data, the six styles and the saved bibliography file.
#include "dialogs/InfoBuku.h"

#include "ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// This builds a book from a detail reply and a reading reply. The author is empty, halaman_romawi
// is a number and halaman_total is text, so fromReplies must read numbers given either way. Only
// the title and the APA entry vary between calls.
TDetailBook bookWith(const QString &title, const QString &apa)
{
    const Json detail = {{"code", "200"},
                         {"data",
                          {{"id", "1005"},
                           {"judul", title.toStdString()},
                           {"penulis", ""},
                           {"penerbit", "Republika"},
                           {"isbn", "978-602"},
                           {"tahun_terbit", "2003"},
                           {"kategori", "Sejarah"},
                           {"halaman_romawi", 5},
                           {"halaman_total", "20"},
                           {"mla_style", "Soewitomo. <i>Resep Nénék</i>."},
                           {"chicago_style", "C"},
                           {"turabian_style", "T"},
                           {"apa_style", apa.toStdString()},
                           {"harvard_style", "H"},
                           {"ieee_style", "I"}}}};
    return TDetailBook::fromReplies(detail, Json{{"id_baca", "7001"}, {"page_index", 6}, {"file_anotasi", "0"}});
}

// Members come from both replies: id and page counts from the detail data, page_index and id_baca
// from the second reply. rate and dept appear in neither, so they take 0 and empty text.
TEST(DetailBook, membersFromBothReplies)
{
    const TDetailBook book = bookWith(QStringLiteral("Resep"), QStringLiteral("N/A"));
    EXPECT_EQ(book.id, QStringLiteral("1005"));
    EXPECT_EQ(book.halaman_romawi, 5);
    EXPECT_EQ(book.halaman_total, 20) << "a number given as text is still read";
    EXPECT_EQ(book.page_index, 6);
    EXPECT_EQ(book.id_baca, QStringLiteral("7001"));
    EXPECT_EQ(book.rate, 0) << "missing members give 0 or empty text";
    EXPECT_TRUE(book.dept.isEmpty());
}

// This holds the window and a temporary folder for saved files; labels and buttons are looked up
// by object name.
class InfoBuku : public ::testing::Test
{
protected:
    QLabel *value(const char *name) { return m_window.findChild<QLabel *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) { return m_window.findChild<QPushButton *>(QString::fromLatin1(name)); }

    test::ScriptedMessageBoxes m_boxes;
    TFormInfoBuku m_window;
    QTemporaryDir m_folder;
};

// Each value is shown after two blanks, and the title's markup is kept as plain text. The APA
// button is disabled for an "N/A" entry, while MLA, which has text, is enabled.
TEST_F(InfoBuku, showsTheBookAndOnlyItsAvailableStyles)
{
    const TDetailBook first = bookWith(QStringLiteral("Resep <b>Nénék</b>"), QStringLiteral("N/A"));
    m_window.showForBook(&first);
    EXPECT_EQ(value("panelJudul")->text(), QStringLiteral("  Resep <b>Nénék</b>"));
    EXPECT_EQ(value("panelPenulis")->text(), QStringLiteral("  ")) << "an empty author shows as two blanks";
    EXPECT_EQ(value("panelTahun")->text(), QStringLiteral("  2003"));
    EXPECT_FALSE(button("btnAPA")->isEnabled());
    EXPECT_TRUE(button("btnMLA")->isEnabled());

    // Asked again while open (another tab's info button): it only comes to the front.
    const TDetailBook second = bookWith(QStringLiteral("Lain"), QStringLiteral("APA text"));
    // While the window is open, a second showForBook keeps the first book's data; only after close
    // does the next call load the new book.
    m_window.showForBook(&second);
    EXPECT_EQ(value("panelJudul")->text(), QStringLiteral("  Resep <b>Nénék</b>"));
    m_window.close();
    m_window.showForBook(&second);
    EXPECT_EQ(value("panelJudul")->text(), QStringLiteral("  Lain"));
    EXPECT_TRUE(button("btnAPA")->isEnabled()) << "another book with an APA entry enables it again";

    // An empty entry has nothing to save.
    for (const QString &empty : {QString(), QStringLiteral("  ")}) {
        m_window.close();
        const TDetailBook blank = bookWith(QStringLiteral("Kosong"), empty);
        // A null string and a blanks-only entry both count as empty and disable the APA button.
        m_window.showForBook(&blank);
        EXPECT_FALSE(button("btnAPA")->isEnabled());
    }
}

// The save path comes from the replaceable chooseSaveFile, and the saved file is opened through
// openFile, so the test sees both without real dialogs. runLikeAModalDialog runs inside the
// chooser, as a dialog's own loop would.
TEST_F(InfoBuku, savingWritesTheCitationAndOpensIt)
{
    const TDetailBook book = bookWith(QStringLiteral("Resep"), QStringLiteral("N/A"));
    m_window.showForBook(&book);
    const QString path = m_folder.filePath(QStringLiteral("daftar.html"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the citation, so a leftover tail would show if the save did not
    // replace the whole file.
    old.write("old content that is longer than the new one ..............................");
    old.close();
    QStringList opened;
    m_window.chooseSaveFile = [&] {
        test::runLikeAModalDialog();
        return path;
    };
    m_window.openFile = [&](const QString &file) { opened << file; };
    QTest::mouseClick(button("btnMLA"), Qt::LeftButton);

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds three prefix bytes, then the MLA entry in UTF-8 with its markup and accents
    // unchanged, then a CRLF line end.
    EXPECT_EQ(saved.readAll(),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("Soewitomo. <i>Resep Nénék</i>.").toUtf8() + "\r\n");
    // The success box names the path with native separators and carries the title Informasi.
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Berhasil Disimpan Di : ") + QDir::toNativeSeparators(path)});
    EXPECT_EQ(m_boxes.shown().back().title, QStringLiteral("Informasi"));
    EXPECT_EQ(opened, QStringList{path});

    // Cancelled: nothing; a file that cannot be written: an error box, no success, nothing opened.
    m_window.chooseSaveFile = [] { return QString(); };
    // An empty path from the chooser means cancelled: no box and no file.
    QTest::mouseClick(button("btnIEE"), Qt::LeftButton);
    m_window.chooseSaveFile = [&] { return m_folder.filePath(QStringLiteral("no/such/folder/x.html")); };
    QTest::mouseClick(button("btnIEE"), Qt::LeftButton);
    // There are two boxes in all, the earlier success and the error from the unwritable path, so
    // the cancel added none.
    ASSERT_EQ(m_boxes.shown().size(), 2u);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Error When Saving : ")));
    // The failed save opened nothing, leaving only the first path in the list.
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace enarvi
