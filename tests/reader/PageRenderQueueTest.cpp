// The render thread: the page asked for comes first, pages wanted for an earlier page are dropped,
// and a document can be closed or the queue destroyed while a page is being rendered.
#include "reader/PageRenderQueue.h"

#include "DemoBookDocument.h"

#include <QPdfDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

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
    QObject::connect(&queue, &PageRenderQueue::rendered, [&](int page, QSize, const QImage &image, quint64) {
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

TEST_F(PageRenderQueueTest, closingOrDestroyingWhileBusyIsSafe)
{
    quint64 delivered = 0;
    {
        PageRenderQueue queue;
        queue.setDocument(&m_document);
        const quint64 before = queue.generation();
        QObject::connect(&queue, &PageRenderQueue::rendered,
                         [&](int, QSize, const QImage &, quint64 generation) { delivered = generation; });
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
