// The open page as screen readers meet it, in the real reader with a real book: its text through the
// accessibility layer, read by words, and one announcement per page turn, opening and tab change.
#include "reader/PageAccessible.h"

#include "DemoBookInReader.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"

#include <QAccessible>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// What screen readers were told, in order: the view it was about, the words, and whether it came as a
// notification (what AT-SPI screen readers can say) or as a name change of the view.
struct Told
{
    QObject *about = nullptr;
    QString words;
    bool notification = false;
};

std::vector<Told> &namesTold()
{
    static std::vector<Told> told;
    return told;
}

void recordAnnouncements(QAccessibleEvent *event)
{
    QAccessibleInterface *source = event->accessibleInterface();
    if (!source) {
        return;
    }
    const bool notified = event->type() == QAccessible::ObjectShow && source->role() == QAccessible::Notification;
    if (notified || event->type() == QAccessible::NameChanged) {
        namesTold().push_back(
            {notified ? event->object()->parent() : event->object(), source->text(QAccessible::Name), notified});
    }
}

void PrintTo(const Told &told, std::ostream *out)
{
    *out << told.about << " \"" << told.words.toStdString() << (told.notification ? "\" (notification)" : "\"");
}

bool operator==(const Told &told, const std::pair<QObject *, QString> &expected)
{
    return told.about == expected.first && told.words == expected.second;
}

class PageAccessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test runs where a screen reader could listen (scripts/accessibility-session): the bridge is on.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
            << "no accessibility bus: run under scripts/accessibility-session";
        m_previous = QAccessible::installUpdateHandler(recordAnnouncements);
        namesTold().clear();
        m_reader.resize(1280, 900);
        m_reader.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_reader));
    }
    void TearDown() override { QAccessible::installUpdateHandler(m_previous); }

    PdfView &open(const char *id, const char *title)
    {
        EXPECT_TRUE(test::openDemoBook(m_reader, id, title, 20));
        return *m_reader.viewOf(m_reader.activeSlot());
    }

    QAccessible::UpdateHandler m_previous = nullptr;
    test::TemporaryDataHome m_home;
    test::ScriptedMessageBoxes m_boxes;
    std::shared_ptr<TOrveloLib> m_lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    TReaderPanel m_reader{m_lib};
};

TEST_F(PageAccessibility, theOpenPageIsReadAsTextAndEachTurnIsToldOnce)
{
    PdfView &view = open("1005", "Kunang-kunang di Sawah");
    ASSERT_FALSE(namesTold().empty());
    EXPECT_EQ(namesTold().back(),
              std::make_pair(static_cast<QObject *>(&view), QStringLiteral("Kunang-kunang di Sawah")))
        << "the opening says the book's title";

    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(page, nullptr);
    QAccessibleTextInterface *text = page->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);

    namesTold().clear();
    view.setPageIndex(6);
    ASSERT_EQ(namesTold().size(), 1u) << "one announcement per turn";
    EXPECT_EQ(namesTold()[0], std::make_pair(static_cast<QObject *>(&view), QStringLiteral("Halaman 7 dari 20")));
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    EXPECT_TRUE(namesTold()[0].notification) << "AT-SPI screen readers cannot say a name change from Qt";
#endif
    const QString shown = view.pageText(6);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(text->cursorPosition(), 0);

    // The screen reader's own keys: word by word from its caret, which it moves.
    const int at = int(shown.indexOf(QStringLiteral("Kunang-kunang")));
    ASSERT_GE(at, 0);
    text->setCursorPosition(at + 2);
    EXPECT_EQ(text->cursorPosition(), at + 2);
    int start = -1;
    int end = -1;
    EXPECT_TRUE(
        text->textAtOffset(at + 2, QAccessible::WordBoundary, &start, &end).startsWith(QStringLiteral("Kunang")));
    EXPECT_EQ(start, at);
    EXPECT_FALSE(text->characterRect(at).isEmpty()) << "where the word is drawn";
    EXPECT_EQ(text->selectionCount(), 0) << "no selection to copy around the citation rule";

    // Another page: the text follows, and the caret starts at its top.
    namesTold().clear();
    view.setPageIndex(7);
    EXPECT_EQ(namesTold().size(), 1u);
    EXPECT_EQ(text->text(0, -1), view.pageText(7));
    EXPECT_EQ(text->cursorPosition(), 0);

    // A second book, then the first one's tab again: each says its title.
    PdfView &second = open("1002", "Buku Kedua");
    EXPECT_EQ(namesTold().back().about, &second);
    auto *tabs = m_reader.findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    namesTold().clear();
    tabs->setCurrentIndex(0);
    ASSERT_FALSE(namesTold().empty());
    EXPECT_EQ(namesTold().back(),
              std::make_pair(static_cast<QObject *>(&view), QStringLiteral("Kunang-kunang di Sawah")));
}

} // namespace
} // namespace enarvi
