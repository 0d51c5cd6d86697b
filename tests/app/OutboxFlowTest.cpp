// The member's outbox against the demo service: what each kind of reply does to a waiting item, whose
// session an item goes under when members change on one machine, and a close in the middle of a pass.
#include "LibraryFixture.h"
#include "reader/ReaderPanel.h"
#include "service/Outbox.h"

#include <QTest>

#include <algorithm>

namespace enarvi {
namespace {

const QString kMemberA = QStringLiteral("501");
const QString kMemberB = QStringLiteral("502");

class OutboxFlow : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        QObject::connect(&controller().outboxSender(), &OutboxSender::passFinished, [this] { ++m_passes; });
    }

    Outbox outboxOf(const QString &member) const
    {
        return Outbox(Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), member));
    }

    // A pass as at sign-in, waited for to its end.
    bool pass()
    {
        const int before = m_passes;
        controller().outboxSender().signedIn();
        return test::processUntil([&] { return m_passes > before; });
    }

    void signOut()
    {
        m_boxes.answerNext(BoxAnswer::Ok);
        ASSERT_TRUE(completes(QStringLiteral("logout"),
                              [&] { controller().ProcessMessageReceived(1, QStringLiteral("logout"), {}); }));
        ASSERT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
    }

    void signInAs(const QString &email, const QString &password)
    {
        ASSERT_TRUE(completes(QStringLiteral("HomeRequest"), [&] { signIn(email, password); }));
        ASSERT_TRUE(view(1).waitForPage(QStringLiteral("index.html")));
    }

    // The requests to `path` and the member each went under.
    std::vector<std::string> membersOf(const std::string &path)
    {
        std::vector<std::string> members;
        for (const auto &request : m_service.requests()) {
            if (request.path == path) {
                members.push_back(request.userId);
            }
        }
        return members;
    }

    static QString copyRecord(const char *contentId, const char *passage)
    {
        return QStringLiteral(R"({"id_konten":"%1","data":[{"text":"%2"}]})")
            .arg(QLatin1String(contentId), QLatin1String(passage));
    }

    int m_passes = 0;
};

// Only a refusal the service sent for the item drops it; anything that says the item did not really get
// there (or that this session is not taken now) keeps it for a later pass.
TEST_F(OutboxFlow, eachKindOfReplyKeepsOrDropsTheItem)
{
    signInToHome();
    const struct
    {
        const char *name;
        nlohmann::json fault;
        bool kept;
    } cases[] = {
        {"accepted", nullptr, false},
        {"refused", {{"code", "400"}, {"msg", "Data tidak valid"}}, false},
        {"account in use elsewhere", {{"code", "500"}, {"msg", "Auth Failed"}, {"unprocessed", true}}, true},
        {"server error", {{"status", 500}, {"unprocessed", true}}, true},
        {"service unavailable", {{"status", 503}, {"unprocessed", true}}, true},
        {"request time-out", {{"status", 408}, {"unprocessed", true}}, true},
        {"too many requests", {{"status", 429}, {"unprocessed", true}}, true},
        {"connection reset", {{"body", "reset"}, {"unprocessed", true}}, true},
        {"a page that is not JSON", {{"body", "malformed"}, {"unprocessed", true}}, true},
    };
    const Outbox outbox = outboxOf(kMemberA);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_service.faults().clear();
        ASSERT_TRUE(Outbox(outbox.path()).add({OutboxItem::copyText(copyRecord("1001", row.name))}));
        if (!row.fault.is_null()) {
            fault("/api/wl/copyText", row.fault);
        }
        const size_t boxesBefore = m_boxes.shown().size();
        ASSERT_TRUE(pass());
        EXPECT_EQ(outbox.load().size(), row.kept ? 1u : 0u);
        const bool refused = std::string(row.name) == "refused";
        EXPECT_EQ(m_boxes.shown().size(), boxesBefore + (refused ? 1 : 0));
        if (refused) {
            EXPECT_EQ(m_boxes.texts().last(), kOutboxRefusedText);
        }
        // What was kept goes once the service takes it again.
        m_service.faults().clear();
        ASSERT_TRUE(pass());
        EXPECT_TRUE(outbox.isEmpty());
    }
}

// A loan's items go in their order and wait for each other; another loan's items go on past a failure, and a
// refused return takes its own documents with it.
TEST_F(OutboxFlow, oneLoanNeverHoldsBackAnother)
{
    signInToHome();
    const Outbox outbox = outboxOf(kMemberA);
    ASSERT_TRUE(outbox.add({OutboxItem::bookReturn(QStringLiteral("x-1"), QStringLiteral("1001"), QStringLiteral("3")),
                            OutboxItem::annotations(QStringLiteral("1001"), QStringLiteral(R"({"data":[]})")),
                            OutboxItem::copyText(copyRecord("1001", "kutipanA")),
                            OutboxItem::copyText(copyRecord("1002", "kutipanB"))}));

    fault("/api/wl/bookReturn", {{"status", 503}, {"unprocessed", true}});
    m_service.clearRequests();
    ASSERT_TRUE(pass());
    EXPECT_EQ(membersOf("/api/wl/bookReturn").size(), 1u);
    EXPECT_TRUE(membersOf("/api/wl/saveAnotasi").empty()) << "waits for its loan's return";
    EXPECT_EQ(membersOf("/api/wl/copyText").size(), 1u) << "another loan goes on";
    std::vector<OutboxItem> waiting = outbox.load();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].kind, OutboxItem::Kind::BookReturn);

    // The service refuses the return for good: the loan's documents go with it, and the member hears once.
    fault("/api/wl/bookReturn", {{"code", "400"}, {"msg", "Peminjaman tidak ditemukan"}});
    m_service.clearRequests();
    const size_t boxesBefore = m_boxes.shown().size();
    ASSERT_TRUE(pass());
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_TRUE(membersOf("/api/wl/saveAnotasi").empty());
    EXPECT_TRUE(membersOf("/api/wl/copyText").empty());
    EXPECT_EQ(m_boxes.texts().mid(int(boxesBefore)), QStringList{kOutboxRefusedText});
}

// Two members on one machine. A's return does not get through; A signs out in the middle of a pass and B signs
// in: nothing of A's goes out under B's session, and B hears nothing of A's. When A signs in again, A's work
// arrives under A's own session.
TEST_F(OutboxFlow, twoMembersOnOneMachineEachSendOnlyTheirOwn)
{
    signInToHome();
    // A borrows a book; its return does not get through.
    TReaderPanel &reader = main().reader();
    ASSERT_TRUE(completes(QStringLiteral("readPermission"), [&] {
        controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1003")});
    }));
    ASSERT_EQ(reader.OpenBookCount, 1);
    fault("/api/wl/bookReturn", {{"status", 503}, {"unprocessed", true}});
    m_boxes.answerNext(BoxAnswer::Yes);
    reader.btnReturnClick();
    ASSERT_TRUE(test::processUntil([&] { return !reader.uploadsPending(); }));
    const Outbox outboxA = outboxOf(kMemberA);
    ASSERT_EQ(outboxA.load().size(), 3u) << "the return and both documents";

    // A pass is sending A's return when A signs out and B signs in.
    fault("/api/wl/bookReturn", {{"delay_ms", 1500}, {"status", 503}, {"unprocessed", true}});
    m_service.clearRequests();
    controller().outboxSender().signedIn();
    ASSERT_TRUE(test::processUntil([&] { return controller().outboxSender().itemInFlight(); }));
    signOut();
    m_service.faults().clear();
    const size_t boxesBefore = m_boxes.shown().size();
    signInAs(QStringLiteral("guru@lembara.id"), QStringLiteral("Guru2026"));
    ASSERT_TRUE(test::processUntil(
        [&] { return !controller().outboxSender().passRunning() && !controller().outboxSender().itemInFlight(); }));
    QTest::qWait(300);
    EXPECT_EQ(membersOf("/api/wl/bookReturn"), std::vector<std::string>{"501"});
    EXPECT_TRUE(membersOf("/api/wl/saveAnotasi").empty()) << "A signed out before the next item";
    EXPECT_TRUE(membersOf("/api/wl/copyText").empty());
    EXPECT_EQ(m_boxes.shown().size(), boxesBefore) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outboxA.load().size(), 3u);
    EXPECT_TRUE(outboxOf(kMemberB).isEmpty());
    EXPECT_EQ(m_service.state().openLoans("1003"), 1);

    // A again: A's work arrives under A's current session, and the loan ends.
    signOut();
    m_service.clearRequests();
    ASSERT_TRUE(completes(QStringLiteral("HomeRequest"), [&] { signIn(); }));
    ASSERT_TRUE(test::processUntil([&] { return outboxA.isEmpty(); }));
    for (const char *path : {"/api/wl/bookReturn", "/api/wl/saveAnotasi", "/api/wl/copyText"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(membersOf(path), std::vector<std::string>{"501"});
    }
    for (const auto &request : m_service.requests()) {
        if (request.path == "/api/wl/copyText") {
            EXPECT_TRUE(m_service.state().sessionValid("501", request.key)) << "A's current session";
        }
    }
    EXPECT_EQ(m_service.state().openLoans("1003"), 0);
}

// Closing in the middle of a pass: the item on the wire is settled before the program ends, so it is
// neither lost nor sent again at the next start.
TEST_F(OutboxFlow, closingDuringAPassLosesNothingAndRepeatsNothing)
{
    signInToHome();
    const Outbox outbox = outboxOf(kMemberA);
    ASSERT_TRUE(outbox.add({OutboxItem::copyText(copyRecord("1001", "sekaliSaja")),
                            OutboxItem::copyText(copyRecord("1002", "nantiSaja"))}));
    fault("/api/wl/copyText", {{"delay_ms", 800}});
    m_service.clearRequests();
    controller().outboxSender().signedIn();
    ASSERT_TRUE(test::processUntil([&] { return controller().outboxSender().itemInFlight(); }));
    m_boxes.answerNext(BoxAnswer::Ok);
    main().close();
    EXPECT_EQ(m_programEnded, 0) << "waits for the item on the wire";
    ASSERT_TRUE(test::processUntil([&] { return m_programEnded == 1; }));
    EXPECT_EQ(membersOf("/api/wl/copyText").size(), 1u) << "no item after the close";
    const std::vector<OutboxItem> waiting = outbox.load();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(waiting[0].body.contains(QStringLiteral("nantiSaja")));
}

} // namespace
} // namespace enarvi
