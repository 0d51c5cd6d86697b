// One book's annotation documents reach the service in the order they were made, whichever thread sends.
#include "service/DocumentOrder.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace enarvi {
namespace {

TEST(DocumentOrder, anOlderDocumentNeverFollowsANewerOne)
{
    DocumentOrder order;
    std::mutex sentMutex;
    std::vector<int> sent;
    const auto record = [&](int version) {
        std::lock_guard lock(sentMutex);
        sent.push_back(version);
    };

    // The older one is on the wire when the newer one comes: the newer waits for it, then goes.
    std::promise<void> olderOnTheWire;
    std::promise<void> letOlderFinish;
    auto older = std::async(std::launch::async, [&] {
        return order.sendInOrder(QStringLiteral("501\n1001"), 1, [&] {
            olderOnTheWire.set_value();
            letOlderFinish.get_future().wait();
            record(1);
        });
    });
    olderOnTheWire.get_future().wait();
    auto newer = std::async(std::launch::async,
                            [&] { return order.sendInOrder(QStringLiteral("501\n1001"), 2, [&] { record(2); }); });
    // Another book, or the same book of another member, never waits for this one.
    EXPECT_TRUE(order.sendInOrder(QStringLiteral("501\n1002"), 1, [&] { record(10); }));
    EXPECT_TRUE(order.sendInOrder(QStringLiteral("502\n1001"), 1, [&] { record(20); }));
    letOlderFinish.set_value();
    EXPECT_TRUE(older.get());
    EXPECT_TRUE(newer.get());

    // Once the newer one went, the older one (say, from an outbox pass that started earlier) is history.
    EXPECT_FALSE(order.sendInOrder(QStringLiteral("501\n1001"), 1, [&] { record(1); }));
    // The same document again (a resend of the one that failed) may go.
    EXPECT_TRUE(order.sendInOrder(QStringLiteral("501\n1001"), 2, [&] { record(2); }));
    EXPECT_EQ(sent, (std::vector<int>{10, 20, 1, 2, 2}));
}

} // namespace
} // namespace enarvi
