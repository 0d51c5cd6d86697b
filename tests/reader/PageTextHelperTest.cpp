// The helper process that reads a book's page texts beside this one. Not among the ThreadSanitizer
// tests: TSan cannot follow a fork from a multi-threaded process, and the texts it hands over take the
// same path into the store as those of the tested reading-ahead thread.
#include "DemoBookDocument.h"
#include "reader/PageTextStore.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// Pages read by the helper process are the pages this process would have read; a helper that talks
// nonsense is stopped and the pages are read here.
TEST(PageTextStore, helperProcessReadsFromTheBackAndNonsenseIsIgnored)
{
    test::DemoBookDocument book;
    QPdfDocument &document = book.document;
    const int pages = document.pageCount();
    ASSERT_GT(pages, 2);
    std::vector<QString> expected;
    for (int page = 0; page < pages; ++page) {
        expected.push_back(document.getAllText(page).text());
    }
    ASSERT_FALSE(PageTextStore::helperProgram().isEmpty()) << "the helper is built with the reader";

    const struct
    {
        const char *name;
        QString program;
        bool helperDelivers;
    } cases[] = {{"our helper", PageTextStore::helperProgram(), true},
                 {"a program that answers garbage forever", QStringLiteral("/usr/bin/yes"), false},
                 {"a program that is not there", QStringLiteral("/nonexistent/enarvi-pagetext"), false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // This process reads only what is asked for: everything else must come from the helper.
        PageTextStore store(&document, pages, [] { return true; });
        store.shareWithHelper(book.bytes, row.program);
        ASSERT_TRUE(store.page(0).has_value());
        if (row.helperDelivers) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return store.pagesRead() == pages; }, 20000));
            EXPECT_EQ(store.pagesFromHelper(), pages - 1);
        }
        for (int page = 0; page < pages; ++page) {
            const auto text = store.page(page);
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(text->text, expected[size_t(page)]) << "page " << page;
        }
        if (!row.helperDelivers) {
            EXPECT_EQ(store.pagesFromHelper(), 0);
        }
        store.detach();
    }
}

} // namespace
} // namespace enarvi
