// The PDF view on real books from the demo service's renderer.
#include "reader/PdfView.h"

#include "DemoCatalog.h"
#include "DemoPdf.h"

#include <QPdfDocument>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

QByteArray book(const char *id)
{
    static const demo::DemoCatalog catalog(ENARVI_DEMO_CATALOG);
    return QByteArray::fromStdString(demo::renderBookPdf(catalog, *catalog.book(id)));
}

class PdfViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.resize(900, 700);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    PdfView m_view;
};

TEST_F(PdfViewTest, loadsPagesAndTurnsThem)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    EXPECT_EQ(m_view.pageCount(), 20);
    QSignalSpy changes(&m_view, &PdfView::pageChanged);
    m_view.setPageIndex(6);
    m_view.setPageIndex(6);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 6);
    EXPECT_TRUE(m_view.pageText(6).contains(QStringLiteral("Kunang-kunang")));
    // The page on display and its neighbours are rendered ahead of need.
    for (const int page : {5, 6, 7}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_view.isRendered(page); }, 10000)) << page;
    }
    // An index outside the document is kept within it.
    m_view.setPageIndex(99);
    EXPECT_EQ(m_view.pageIndex(), 19);
    m_view.setPageIndex(-5);
    EXPECT_EQ(m_view.pageIndex(), 0);
}

TEST_F(PdfViewTest, textRectanglesStayOnTheirWordsAtEveryZoomAndScroll)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    m_view.setPageIndex(6);
    const QString text = m_view.pageText(6);
    const int at = int(text.indexOf(QStringLiteral("Kunang-kunang")));
    ASSERT_GE(at, 0);
    const QList<QRectF> atHundred = m_view.textRects(6, at, 13);
    ASSERT_EQ(atHundred.size(), 1);
    for (const qreal zoom : {100.0, 200.0, 350.0}) {
        SCOPED_TRACE(zoom);
        m_view.setZoomPercent(zoom);
        EXPECT_EQ(m_view.textRects(6, at, 13), atHundred) << "page space does not depend on the zoom";
        // Scrolled so the word is in view: the same spot on the screen holds the word.
        const QRectF device = m_view.geometry().pageToDevice(atHundred.first());
        m_view.verticalScrollBar()->setValue(int(device.top()) - 100 + m_view.verticalScrollBar()->value());
        m_view.horizontalScrollBar()->setValue(int(device.left()) - 50 + m_view.horizontalScrollBar()->value());
        const QRectF scrolled = m_view.geometry().pageToDevice(atHundred.first());
        EXPECT_TRUE(m_view.textInDeviceRect(scrolled.adjusted(-1, -1, 1, 1)).contains(QStringLiteral("Kunang")))
            << m_view.textInDeviceRect(scrolled).toStdString();
    }
    m_view.setScaleMode(PdfView::ScaleMode::FitWidth);
    EXPECT_NEAR(m_view.geometry().pageToDevice(QRectF(QPointF(0, 0), m_view.geometry().pagePoints)).width(),
                m_view.viewport()->width() - 20, 1.5);
}

TEST_F(PdfViewTest, highlightMarksWholeWordsOnEveryPageShown)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    m_view.setPageIndex(6);
    m_view.highlight(QStringLiteral("kunang-kunang"), false, true);
    EXPECT_EQ(m_view.highlightRects().size(), 1) << "a lower-case keyword finds capitals";
    m_view.setPageIndex(11);
    EXPECT_EQ(m_view.highlightRects().size(), 1) << "kept for the next page shown";
    m_view.highlight(QStringLiteral("unang"), false, true);
    EXPECT_TRUE(m_view.highlightRects().isEmpty()) << "inside a word is not a whole word";
    m_view.clearHighlight();
    m_view.setPageIndex(6);
    EXPECT_TRUE(m_view.highlightRects().isEmpty());
}

TEST_F(PdfViewTest, scrollingPastTheEdgeTurnsThePageOnlyWhenAsked)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    m_view.setZoomPercent(200);
    ASSERT_GT(m_view.verticalScrollBar()->maximum(), 0);
    m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->maximum());
    QTest::keyClick(m_view.viewport(), Qt::Key_Down);
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_view.pageIndex(), 0);
    m_view.AutoPageChange = true;
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_view.pageIndex(), 1);
    EXPECT_EQ(m_view.verticalScrollBar()->value(), 0);
    QTest::keyClick(&m_view, Qt::Key_Up);
    EXPECT_EQ(m_view.pageIndex(), 0);
}

TEST_F(PdfViewTest, badFilesAreRefusedWithAReason)
{
    const QByteArray good = book("1002");
    const std::pair<const char *, QByteArray> cases[] = {
        {"not a PDF", QByteArray("<html>not a book</html>")},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 3)},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_view.loadFromMemory(bytes).isEmpty());
        EXPECT_EQ(m_view.pageCount(), 0);
    }
    EXPECT_EQ(m_view.loadFromMemory(good), QString()) << "a good book after bad ones";
}

} // namespace
} // namespace enarvi

namespace enarvi {
namespace {

TEST_F(PdfViewTest, draggingSelectsTextOnlyWhenSwitchedOn)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    m_view.setPageIndex(6);
    const QString text = m_view.pageText(6);
    const int at = int(text.indexOf(QStringLiteral("Kunang-kunang")));
    const QRectF word = m_view.geometry().pageToDevice(m_view.textRects(6, at, 13).first());
    const QPoint from = QPointF(word.left() + 1, word.center().y()).toPoint();
    const QPoint to = QPointF(word.right() - 1, word.center().y()).toPoint();

    QTest::mousePress(m_view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_view.viewport(), to);
    QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(m_view.selectionLength(), 0) << "selection is off by default";

    m_view.setTextSelectionEnabled(true);
    QSignalSpy changed(&m_view, &PdfView::selectionChanged);
    QTest::mousePress(m_view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_view.viewport(), to);
    QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_GE(m_view.selectionStart(), at - 1);
    EXPECT_LE(m_view.selectionStart(), at + 1);
    EXPECT_TRUE(text.mid(m_view.selectionStart(), m_view.selectionLength()).contains(QStringLiteral("unang-kunan")))
        << text.mid(m_view.selectionStart(), m_view.selectionLength()).toStdString();
    m_view.setPageIndex(7);
    EXPECT_EQ(m_view.selectionLength(), 0) << "a new page starts without a selection";
}

} // namespace
} // namespace enarvi
