// The render thread: the page asked for comes first, pages wanted for an earlier page are dropped,
// and a document can be closed or the queue destroyed while a page is being rendered.
#include "reader/PageRenderQueue.h"

#include "DemoBookDocument.h"
#include "DifferingPixels.h"

#include <QPdfDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using test::differingPixels;

class PageRenderQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_document.status(), QPdfDocument::Status::Ready); }

    test::DemoBookDocument m_book;
    QPdfDocument &m_document = m_book.document;
};

TEST_F(PageRenderQueueTest, theAskedPageComesFirstOnWhitePaper)
{
    PageRenderQueue queue;
    queue.setDocument(&m_document);
    QList<int> arrived;
    QImage last;
    QObject::connect(&queue, &PageRenderQueue::rendered, [&](int page, QSize, QRect, const QImage &image, quint64) {
        arrived.append(page);
        last = image;
    });
    const QSize size(600, 850);
    for (int page = 1; page <= 6; ++page) {
        queue.renderAhead(page, size);
    }
    queue.renderAhead(2, size);
    queue.renderNow(12, size);
    queue.renderAhead(13, size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.contains(13); }, 20000));
    QTest::qWait(100);
    // At most the page already under way when page 12 was asked for came before it.
    EXPECT_LE(arrived.indexOf(12), 1);
    EXPECT_EQ(arrived.count(12), 1);
    EXPECT_LE(arrived.size(), 3) << "pages waiting for an earlier page are dropped";
    EXPECT_EQ(last.format(), QImage::Format_RGB32);
    EXPECT_EQ(last.size(), size);
    EXPECT_EQ(last.pixel(0, 0), qRgb(255, 255, 255));
}

// A page too large to render whole is rendered in parts; a part must show that rectangle of the whole
// page, or the text would jump when a part arrives. The engine places the odd glyph one pixel apart at
// some offsets, so a handful of pixels may differ; a part one pixel off differs in thousands.
TEST_F(PageRenderQueueTest, aPartIsThatRectangleOfTheWholePage)
{
    const QSize size(1190, 1684);
    const QImage whole = renderPage(m_document, 6, size);
    ASSERT_EQ(whole.size(), size);
    const QRect parts[] = {
        {0, 0, 400, 300},      // the top-left corner
        {333, 517, 611, 457},  // inside, at odd offsets
        {790, 1384, 400, 300}, // the bottom-right corner
        {0, 700, 1190, 1},     // one row across
    };
    for (const QRect &part : parts) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "x" << part.height());
        const QImage image = renderPage(m_document, 6, size, part);
        ASSERT_EQ(image.size(), part.size());
        EXPECT_LE(differingPixels(image, whole.copy(part)), part.width() * part.height() / 1000);
    }
    const QRect inside = parts[1];
    EXPECT_GT(differingPixels(renderPage(m_document, 6, size, inside), whole.copy(inside.translated(1, 0))),
              4 * (inside.width() * inside.height() / 1000))
        << "the part compared holds text, and a shift by one pixel shows";
}

TEST_F(PageRenderQueueTest, closingOrDestroyingWhileBusyIsSafe)
{
    quint64 delivered = 0;
    {
        PageRenderQueue queue;
        queue.setDocument(&m_document);
        const quint64 before = queue.generation();
        QObject::connect(&queue, &PageRenderQueue::rendered,
                         [&](int, QSize, QRect, const QImage &, quint64 generation) { delivered = generation; });
        for (int page = 0; page < 20; ++page) {
            queue.renderAhead(page, QSize(1200, 1700));
        }
        QTest::qWait(5);
        // Waits for the page under way; nothing of the old document renders after this.
        queue.setDocument(nullptr);
        EXPECT_NE(queue.generation(), before);
        m_document.close();
        queue.renderNow(3, QSize(100, 100));
        QTest::qWait(50);
        EXPECT_TRUE(delivered == 0 || delivered == before) << "without a document nothing renders";

        m_book.buffer.seek(0);
        m_document.load(&m_book.buffer);
        queue.setDocument(&m_document);
        for (int page = 0; page < 20; ++page) {
            queue.renderAhead(page, QSize(1200, 1700));
        }
        QTest::qWait(5);
    }
    SUCCEED() << "the queue was destroyed with pages waiting";
}

} // namespace
} // namespace enarvi
