// The page texts of a book: read ahead on their own thread, asked for from others, and safe to detach
// while a page is being read.
#include "reader/PageTextStore.h"

#include "DemoBookDocument.h"

#include <QPdfDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace enarvi {
namespace {

TEST(PageTextStore, readsAheadServesOtherThreadsAndDetaches)
{
    test::DemoBookDocument book;
    QPdfDocument &document = book.document;
    ASSERT_EQ(document.pageCount(), 20);

    {
        PageTextStore store(&document, document.pageCount());
        // A reader on another thread, going backwards while the store reads forwards.
        std::vector<bool> found(20);
        std::thread searcher([&] {
            for (int page = 19; page >= 0; --page) {
                const auto text = store.page(page);
                found[size_t(page)] = text && text->upper.contains(QStringLiteral("KUNANG-KUNANG"));
            }
        });
        searcher.join();
        EXPECT_EQ(found, (std::vector<bool>{false, false, true,  false, false, false, true,  false, false, false,
                                            false, true,  false, false, false, false, false, false, false, false}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.pagesRead() == 20; }, 10000)) << "each page read once";
        EXPECT_TRUE(store.page(4)->text.contains(QStringLiteral("Nénék")));
    }

    // Detached at once: pages already read stay, the others are no longer read.
    PageTextStore store(&document, document.pageCount(), [] { return false; });
    const auto first = store.page(0);
    store.detach();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(store.page(0)->text, first->text);
    const int read = store.pagesRead();
    EXPECT_FALSE(read < 20 && store.page(19).has_value() && store.pagesRead() > read);
}

} // namespace
} // namespace enarvi
