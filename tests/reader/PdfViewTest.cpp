// The PDF view on real books from the demo service's renderer.
#include "reader/PdfView.h"

#include "DemoCatalog.h"
#include "DemoPdf.h"
#include "DifferingPixels.h"
#include "reader/PageRenderQueue.h"
#include "reader/PaperImage.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using test::differingPixels;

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

// What the view shows of the page on display: the engine's rendering of the part in view, on paper.
QImage expectedInView(PdfView &view)
{
    const PageGeometry where = view.geometry();
    const QSize physical = (where.pagePoints * where.scale).toSize();
    const QRect inView = view.viewport()->rect().translated(-where.origin.toPoint());
    return onWhitePaper(renderPage(*view.document(), view.pageIndex(), physical, inView));
}

// The most memory the process has held (0 where the system does not say).
qint64 peakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return 0;
}

// At 300 % most of the page is out of view: the part in view is rendered first, the whole page once the
// member stays. At 1000 % a page would be a 350 MB image: only ever the part in view is rendered. Either
// way the view follows the scrolling and the page turns, and marks land where they belong on the page.
TEST_F(PdfViewTest, aPageLargerThanTheViewShowsThePartInViewFirst)
{
    ASSERT_EQ(m_view.loadFromMemory(book("1005")), QString());
    m_view.setPageIndex(6);
    const QRectF mark(QPointF(200, 400), QSizeF(30, 20)); // page space
    m_view.setPageOverlay([&](QPainter &painter, const PageGeometry &where, int) {
        painter.fillRect(where.pageToDevice(mark), Qt::red);
    });
    const auto showsThePartInView = [&] {
        const QImage shown = m_view.viewport()->grab().toImage();
        const QImage expected = expectedInView(m_view);
        const QRect markInView = m_view.geometry().pageToDevice(mark).toAlignedRect() & m_view.viewport()->rect();
        // Outside the mark: the page as the engine draws it, give or take the odd glyph placed a pixel
        // apart (about 0.1 % of the pixels; a part placed one pixel off differs in about 1 %).
        QImage unmarked = shown;
        QPainter(&unmarked).drawImage(markInView.topLeft(), expected.copy(markInView));
        return shown.size() == expected.size() &&
               differingPixels(unmarked, expected) <= shown.width() * shown.height() / 300;
    };
    const auto scrollTo = [&](QPointF pagePoint) {
        const QPointF device = m_view.geometry().pageToDevice(pagePoint);
        m_view.horizontalScrollBar()->setValue(m_view.horizontalScrollBar()->value() + int(device.x()) - 100);
        m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->value() + int(device.y()) - 100);
    };
    for (const int zoom : {300, 1000}) {
        SCOPED_TRACE(zoom);
        m_view.setPageIndex(6);
        const qint64 peakBefore = peakMemoryBytes();
        m_view.setZoomPercent(zoom);
        // Places on the page's text, in page space.
        for (const QPointF &at : {QPointF(330, 470), QPointF(190, 425), QPointF(60, 540)}) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
            scrollTo(at);
            EXPECT_TRUE(QTest::qWaitFor(showsThePartInView, 10000));
        }
        // The mark is in view at the second place: it must be painted where the page puts it.
        scrollTo(QPointF(190, 425));
        ASSERT_TRUE(QTest::qWaitFor(showsThePartInView, 10000));
        const QPoint markCentre = m_view.geometry().pageToDevice(mark).center().toPoint();
        EXPECT_EQ(m_view.viewport()->grab().toImage().pixel(markCentre), qRgb(255, 0, 0));
        m_view.setPageIndex(7);
        EXPECT_TRUE(QTest::qWaitFor(showsThePartInView, 10000)) << "the next page";
        if (zoom == 300) {
            // Once the member stays on a page, the whole of it is rendered: any place shows at once.
            QTest::qWait(1500);
            scrollTo(QPointF(40, 560));
            EXPECT_TRUE(showsThePartInView()) << "the whole page is rendered";
        } else {
            // Scrolling a little, within the part, and staying renders no whole 350 MB image ahead of need.
            m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->value() + 20);
            QTest::qWait(600);
#if !defined(__SANITIZE_ADDRESS__)
            // AddressSanitizer keeps freed memory in quarantine: the peak says nothing under it.
            EXPECT_LT(peakMemoryBytes() - peakBefore, 64 * 1024 * 1024);
#endif
        }
    }
    m_view.setZoomPercent(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view.isRendered(7); }, 10000)) << "and whole again at 100 %";
}

// A book whose second page takes the engine half a second or more: a large picture to decode, slow enough
// that a machine under load still sees the paper before the page.
QByteArray bookWithASlowPage()
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    painter.drawText(QPoint(300, 1200), QStringLiteral("The first page"));
    writer.newPage();
    QImage picture(11000, 11000, QImage::Format_Grayscale8);
    picture.fill(200);
    for (int y = 0; y < picture.height(); y += 2) {
        picture.scanLine(y)[y] = 0; // detail the encoder cannot fold away
    }
    painter.drawImage(QRect(0, 0, writer.width(), writer.height()), picture);
    painter.end();
    return bytes;
}

// A turn to a page the engine is still at work on never leaves the last page up: paper shows in its
// place, and then the page itself.
TEST_F(PdfViewTest, aSlowPageShowsPaperUntilItArrivesNeverTheLastPage)
{
    ASSERT_EQ(m_view.loadFromMemory(bookWithASlowPage()), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.isRendered(0); }, 10000));
    // What is on the screen: grabbing the widget would paint it afresh.
    const auto pageShown = [&] {
        const PageGeometry where = m_view.geometry();
        const QRect page =
            QRect(where.origin.toPoint(), (where.pagePoints * where.scale).toSize()) & m_view.viewport()->rect();
        const QPoint at = m_view.viewport()->mapTo(&m_view, page.topLeft());
        return m_view.screen()->grabWindow(m_view.winId(), at.x(), at.y(), page.width(), page.height()).toImage();
    };
    const auto isBarePaper = [](const QImage &page) {
        QImage white(page.size(), page.format());
        white.fill(Qt::white);
        return !page.isNull() && page == white;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isBarePaper(pageShown()); }, 10000)) << "the first page has its text";

    // Bare paper is neither page (the first has text, the second is a grey picture), so seeing it proves
    // the view showed paper while the page was on its way. Whether the render has landed by the time the
    // grab returns is a race a loaded machine can lose either way, so it is not asked.
    m_view.setPageIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isBarePaper(pageShown()); }, 10000))
        << "paper showed while the page was still on its way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.isRendered(1); }, 10000));
    const auto showsThePicture = [&] {
        const QImage page = pageShown();
        return std::abs(qGray(page.pixel(page.width() / 4, page.height() * 3 / 4)) - 200) <= 3;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsThePicture, 10000)) << "the page itself";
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
