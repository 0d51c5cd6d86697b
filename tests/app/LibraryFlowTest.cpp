// The library view end to end: real pages in the real views, the real bridge, the demo service.
#include "DemoService.h"
#include "LibraryFixture.h"
#include "RecordingServer.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "ViewDriver.h"
#include "app/LibraryController.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/SystemShell.h"
#include "app/bridge/AppBridge.h"
#include "app/bridge/LibraryPage.h"
#include "reader/ReaderPanel.h"
#include "service/Outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using namespace std::chrono_literals;
using test::ViewDriver;

// LibraryFlow only gives these tests their own suite name. Each test starts from the fixture's
// state: a started demo service, the sign-in page loaded in view 1, and a request log that was
// cleared after that page loaded.
class LibraryFlow : public test::LibraryFixture
{
};

TEST_F(LibraryFlow, signInFetchesMemberBannersMenuAndHome)
{
    EXPECT_FALSE(main().headerVisible());
    signInToHome();
    // paths() keeps only the service's /api/ requests, in the order they arrived. This checks both
    // which calls the sign-in chain makes and their order. Since SetUp cleared the log, nothing
    // from before the sign-in can appear.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/wl/executeLogin", "/api/wl/listBanner", "/api/wl/menu",
                                                 "/api/wl/listHomepage"}));
    EXPECT_TRUE(main().headerVisible());
    EXPECT_EQ(topBrowser(), 1);
    // Only the first home page is shown after sign-in. The paging test below grows the list from
    // 10 to 20 to 27 items.
    EXPECT_EQ(view(1).eval(QStringLiteral("$('#myBooks > .section-item').length")).toInt(), 10);
    // The streamed text joins every box text with '|', so a failing run shows what the member was
    // told.
    EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LibraryFlow, signInRefusalsAndChecks)
{
    // completes() waits for one more "Login" task, so the refused sign-in has finished before the
    // box and the page are checked.
    ASSERT_TRUE(completes(QStringLiteral("Login"),
                          [&] { signIn(QStringLiteral("anggota@lembara.id"), QStringLiteral("salah")); }));
    // The sign-in page comes back with empty fields.
    ASSERT_TRUE(view(1).waitForScript(QStringLiteral("document.getElementById('kata_sandi') !== null && "
                                                     "window.jQuery !== undefined && $('#kata_sandi').val() === ''")));
    // texts() holds every box shown since the fixture started. A single entry proves the refusal
    // produced exactly one box.
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Email atau kata sandi salah")});
    EXPECT_FALSE(main().headerVisible());

    m_service.clearRequests();
    // An empty password is caught before any request. paths() is checked against the log cleared
    // just above, and the wait is for a second box because the refusal's box still counts.
    signIn(QStringLiteral("anggota@lembara.id"), QString());
    EXPECT_TRUE(test::processUntil([&] { return m_boxes.shown().size() == 2; }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Nama Pengguna Dan Kata Sandi Wajib Diisi"));
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(topBrowser(), 1);

    // A banner failure after a good sign-in: the sign-in page again, with the header already shown.
    fault("/api/wl/listBanner", {{"code", "500"}, {"msg", "Banner sedang diperbaiki"}});
    // The fault is set before signing in, and the wait is for "BannerRequest" because the chain
    // stops at the banners.
    ASSERT_TRUE(completes(QStringLiteral("BannerRequest"), [&] { signIn(); }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Banner sedang diperbaiki"));
    EXPECT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
    // The sign-in itself succeeded before the banners failed, so the header stays shown even
    // though the sign-in page comes back.
    EXPECT_TRUE(main().headerVisible());

    // A code that is null, empty or not text is a failure like any other: the member is told and gets the
    // sign-in page back, never a chain stopped on the loading page.
    const struct
    {
        // Each row names the path that replies oddly, the task whose completion ends that step of
        // the chain, and the code value placed in the reply.
        const char *path;
        const char *task;
        nlohmann::json code;
    } oddCodes[] = {
        {"/api/wl/executeLogin", "Login", nullptr},
        {"/api/wl/listBanner", "BannerRequest", ""},
        {"/api/wl/menu", "CategoryRequest", nlohmann::json::array({200})},
    };
    for (const auto &row : oddCodes) {
        SCOPED_TRACE(row.path);
        // Faults are cleared each round so that only this row's path fails. A fault left over from
        // an earlier row would stop the chain before this row's step.
        m_service.faults().clear();
        fault(row.path, {{"raw", {{"code", row.code}, {"msg", "Kode tidak terbaca"}}}});
        // The wait is for the row's own task, e.g. "CategoryRequest" for the menu row, because the
        // chain ends at the step with the odd code.
        ASSERT_TRUE(completes(QString::fromLatin1(row.task), [&] { signIn(); }));
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Kode tidak terbaca"));
        ASSERT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
        // Waiting for jQuery on the reloaded page means the next round's signIn finds a page whose
        // scripts are ready.
        ASSERT_TRUE(view(1).waitForScript(QStringLiteral("document.getElementById('kata_sandi') !== null && "
                                                         "window.jQuery !== undefined")));
    }
    m_service.faults().clear();
}

TEST_F(LibraryFlow, homeGrowsPageByPageUntilEverySectionIsShown)
{
    signInToHome();
    // The total of 27 sections is known after the first reply, while only 10 are shown.
    EXPECT_EQ(controller().HomeSectionsCount, 27);
    // Page 2 brings the count to 20, and page 3 adds the remaining 7 to reach 27.
    for (int page = 2; page <= 3; ++page) {
        ASSERT_TRUE(
            completes(QStringLiteral("HomeContent"), [&] { EXPECT_TRUE(view(1).click(QStringLiteral("#loadMore"))); }));
        ASSERT_TRUE(view(1).waitForScript(
            QStringLiteral("$('#myBooks > .section-item').length == %1").arg(page == 2 ? 20 : 27)));
    }
    EXPECT_EQ(controller().HomeSectionsLoaded, 27);
    // Once every known section is loaded, the page hides its more button.
    EXPECT_TRUE(view(1).waitForScript(QStringLiteral("$('#btnMore').is(':hidden')")));
    m_service.clearRequests();
    // loadMore is called directly, past the hidden button, so only the controller can stop the
    // request. The 300 ms wait gives a wrongly sent request time to reach the service, since
    // nothing else would signal it.
    view(1).eval(QStringLiteral("app.loadMore(); true"));
    QTest::qWait(300);
    EXPECT_TRUE(paths().empty()) << "everything is shown: no further request";
}

TEST_F(LibraryFlow, detailAndBackLinksRaiseViewsWithoutRequests)
{
    signInToHome();
    // The first book's onclick is kept only for the failure message of the breadcrumb check.
    const QString firstBook =
        view(1)
            .eval(QStringLiteral(
                "$('.multiple-items .slick-slide:not(.slick-cloned) .list-item a').first().attr('onclick')"))
            .toString();
    ASSERT_TRUE(completes(QStringLiteral("detail"), [&] {
        EXPECT_TRUE(view(1).click(QStringLiteral(".multiple-items .slick-slide:not(.slick-cloned) .list-item a")));
    }));
    // A book's detail opens in view 3 and raises it.
    ASSERT_TRUE(view(3).waitForPage(QStringLiteral("detail.html")));
    EXPECT_EQ(topBrowser(), 3);
    EXPECT_EQ(view(3).eval(QStringLiteral("$('.breadcrumb li').length")).toInt(), 2) << firstBook.toStdString();

    m_service.clearRequests();
    // performance.timeOrigin is fixed when a document starts loading. If it is unchanged after
    // going back, view 1 was raised, not reloaded.
    const int loadsBefore = view(1).eval(QStringLiteral("performance.timeOrigin")).toInt();
    ASSERT_TRUE(view(3).click(QStringLiteral(".breadcrumb a")));
    EXPECT_TRUE(test::processUntil([&] { return topBrowser() == 1; }));
    EXPECT_EQ(view(1).eval(QStringLiteral("performance.timeOrigin")).toInt(), loadsBefore) << "no reload";

    // Every back message only raises its view.
    for (const auto &[call, number] : std::vector<std::pair<const char *, int>>{{"backToSection", 2},
                                                                                {"backToCategory", 5},
                                                                                {"backKategori", 4},
                                                                                {"backToChart", 6},
                                                                                {"backToSearch", 7},
                                                                                {"back", 1}}) {
        view(1).eval(QStringLiteral("app.%1(); true").arg(QLatin1String(call)));
        EXPECT_TRUE(test::processUntil([&] { return topBrowser() == number; })) << call;
    }
    // Neither the breadcrumb nor any back message reached the service.
    EXPECT_TRUE(paths().empty());
}

TEST_F(LibraryFlow, accountInUseElsewhereSendsTheMemberBackToSignIn)
{
    signInToHome();
    // An "Auth Failed" refusal means the account is in use elsewhere. It ends in its own box text
    // and the sign-in page.
    fault("/api/wl/listHomepageDetail", {{"code", "500"}, {"msg", "Auth Failed"}});
    ASSERT_TRUE(
        completes(QStringLiteral("HomeDetail"), [&] { EXPECT_TRUE(view(1).click(QStringLiteral(".link-see-all"))); }));
    EXPECT_EQ(m_boxes.texts().last(), kWordingP);
    EXPECT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
    EXPECT_EQ(topBrowser(), 1);
    EXPECT_TRUE(main().headerVisible()) << "a forced return leaves the header as it was";

    // The same refusal on a book's detail gives a different box text from the one for the home
    // detail.
    fault("/api/wl/detailKonten", {{"code", "500"}, {"msg", "Auth Failed"}});
    ASSERT_TRUE(completes(QStringLiteral("detail"), [&] { view(1).eval(QStringLiteral("app.detail('1001'); true")); }));
    EXPECT_EQ(m_boxes.texts().last(), kWordingD);

    // Any other refusal shows its message and is not a forced return.
    fault("/api/wl/listTopRead", {{"code", "500"}, {"msg", "Layanan sibuk"}});
    ASSERT_TRUE(completes(QStringLiteral("chartContentRequest"),
                          [&] { view(1).eval(QStringLiteral("app.topChart(); true")); }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Layanan sibuk"));
    EXPECT_EQ(topBrowser(), 1);
}

TEST_F(LibraryFlow, searchesAndTheirRules)
{
    signInToHome();
    // An empty keyword is refused with a box before any request.
    view(1).eval(QStringLiteral("app.searching('', 'Semua'); true"));
    EXPECT_TRUE(test::processUntil([&] { return !m_boxes.shown().empty(); }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Kata Kunci Pencarian Wajib Diisi"));
    // Two letters fall short of the minimum length and get their own box. The wait is for a second
    // box because the first is still counted.
    view(1).eval(QStringLiteral("app.searching('ku', 'Kalimat'); true"));
    EXPECT_TRUE(test::processUntil([&] { return m_boxes.shown().size() == 2; }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Minimal masukkan 3-huruf"));

    ASSERT_TRUE(completes(QStringLiteral("SearchRequest"),
                          [&] { view(1).eval(QStringLiteral("app.searching('kunang', 'Kalimat'); true")); }));
    // A "Kalimat" search shows its results in view 7 on the sentence results page, and its keyword
    // is kept in the controller.
    ASSERT_TRUE(view(7).waitForPage(QStringLiteral("search_kalimat_result.html")));
    EXPECT_EQ(topBrowser(), 7);
    EXPECT_EQ(controller().SentenceKeyword, QStringLiteral("kunang"));
    EXPECT_EQ(view(7).eval(QStringLiteral("$('.list-chart-row').length")).toInt(), 3);

    // A second search while the first is still running is refused.
    fault("/api/wl/searching", {{"delay_ms", 1500}});
    // Everything inside the action runs before completes() starts waiting, so the refusal box is
    // checked while the delayed search is still pending. The wait then ends with that first
    // search.
    ASSERT_TRUE(completes(QStringLiteral("SearchRequest"), [&] {
        view(7).eval(QStringLiteral("$('#keyword').val('toer'); $('#search_concept').text('Penulis'); "
                                    "$('#submitSearch').submit(); true"));
        // Waiting for SearchRunning keeps the second call from arriving before the first search is
        // registered.
        ASSERT_TRUE(test::processUntil([&] { return controller().SearchRunning(); }));
        view(7).eval(QStringLiteral("app.searching('lagi', 'Semua'); true"));
        EXPECT_TRUE(test::processUntil([&] { return m_boxes.shown().size() == 3; }));
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Harap Tunggu..Sedang Memproses Pencarian Sebelumnya"));
    }));
    // A "Penulis" search lands on the general results page, not the sentence page.
    ASSERT_TRUE(view(7).waitForPage(QStringLiteral("search_result.html")));
    EXPECT_FALSE(controller().SearchRunning());
}

TEST_F(LibraryFlow, signOutAndTheThreeBookLimit)
{
    signInToHome();
    // Setting the count to 3 directly hits the reading limit, so bacaSection is refused with a
    // box. The count is reset so that the rest of the test is not limited.
    main().reader().OpenBookCount = 3;
    view(1).eval(QStringLiteral("app.bacaSection('1001'); true"));
    EXPECT_TRUE(test::processUntil([&] { return !m_boxes.shown().empty(); }));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Anda melebihi batas baca sebanyak 3 Buku"));
    main().reader().OpenBookCount = 0;

    // The first logout's confirmation is answered Cancel. Nothing completes in that case, so a
    // fixed wait stands in for a signal.
    m_boxes.answerNext(BoxAnswer::Cancel);
    view(1).eval(QStringLiteral("app.logout(); true"));
    QTest::qWait(300);
    EXPECT_TRUE(main().headerVisible()) << "Cancel changes nothing";
    ASSERT_TRUE(completes(QStringLiteral("logout"), [&] { view(1).eval(QStringLiteral("app.logout(); true")); }));
    EXPECT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
    EXPECT_FALSE(main().headerVisible());
    // back() is the last /api/ request, so the logout call was made after everything else.
    EXPECT_EQ(paths().back(), "/api/wl/executeLogout");
}

TEST_F(LibraryFlow, onlyOwnPagesHaveAppAndOnlyWebAddressesLeave)
{
    signInToHome();
    // The spy counts what view 1's bridge actually passes on, not what the page tried to send.
    QSignalSpy messages(&static_cast<LibraryPage *>(main().Chromium(1)->page())->bridge(), &AppBridge::messageReceived);
    // There are four calls: an argument of the wrong kind, a missing argument, and two well-formed
    // calls. Only the last two may produce messages.
    view(1).eval(QStringLiteral("app.loadMoreChart('x'); app.detail(); app.forgotPassRequest('a@b.id'); "
                                "app.searchResult('kata', 'Semua', 3); true"));
    // After two messages arrive, the extra 200 ms lets a wrongly passed third one arrive before
    // the count is asserted.
    EXPECT_TRUE(test::processUntil([&] { return messages.size() >= 2; }, 3s));
    QTest::qWait(200);
    ASSERT_EQ(messages.size(), 2) << "wrong kinds and counts send nothing";
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("forgotPassRequest"));
    // Each message's first argument is its name and its second the argument list. The number 3
    // arrives as a number, not text.
    EXPECT_EQ(messages.at(1).at(1).toList(), (QVariantList{QStringLiteral("kata"), QStringLiteral("Semua"), 3}));

    // None of these addresses may reach the URL opener. In the fixture that opener only records
    // what it is given.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "calc.exe"}) {
        view(1).eval(QStringLiteral("app.openBanner('%1'); true").arg(QLatin1String(address)));
    }
    view(1).eval(QStringLiteral("app.openBanner('https://perpustakaan.lembara.example/acara'); true"));
    EXPECT_TRUE(test::processUntil([&] { return !m_opened.isEmpty(); }));
    // The short wait lets a rejected address that arrived late show up in m_opened before it is
    // compared.
    QTest::qWait(200);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://perpustakaan.lembara.example/acara"))});

    // A link to the web in a synopsis opens outside; the view keeps the program's page.
    ASSERT_TRUE(completes(QStringLiteral("detail"), [&] { view(1).eval(QStringLiteral("app.detail('1003'); true")); }));
    ASSERT_TRUE(view(3).waitForPage(QStringLiteral("detail.html")));
    // Book 1003's synopsis holds a web link. Clicking it hands the address to the opener, and the
    // view stays on detail.html.
    ASSERT_TRUE(view(3).click(QStringLiteral(".desc-detail a")));
    EXPECT_TRUE(test::processUntil([&] { return m_opened.size() == 2; }));
    EXPECT_EQ(m_opened.last().host(), QStringLiteral("developer.mozilla.org"));
    QTest::qWait(300);
    EXPECT_EQ(view(3).fileName(), QStringLiteral("detail.html"));

    // A foreign page never loads into a view, so it can never reach `app`.
    view(3).eval(QStringLiteral("location.href = '%1/prod/img/logo/x.png'; true")
                     .arg(QString::fromStdString(m_service.baseUrl())));
    QTest::qWait(500);
    EXPECT_EQ(view(3).fileName(), QStringLiteral("detail.html"));
    EXPECT_EQ(view(3).eval(QStringLiteral("typeof app")).toString(), QStringLiteral("object"));

    // A form sent before its page's script has taken it over (an Enter pressed while the page still
    // loads) goes nowhere: what was typed never becomes part of an address, and the page stays.
    const QVariant loadedAt = view(1).eval(QStringLiteral("performance.timeOrigin"));
    // Removing the page's submit handler stands in for a form sent before the script took it over.
    // The native submit() bypasses jQuery's events.
    view(1).eval(QStringLiteral("$('#submitSearch').off('submit'); $('#keyword').val('rahasia'); "
                                "document.getElementById('submitSearch').submit(); true"));
    QTest::qWait(800);
    EXPECT_EQ(view(1).fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(view(1).eval(QStringLiteral("performance.timeOrigin")), loadedAt);
    // An empty location.search shows the typed keyword never became part of an address.
    EXPECT_EQ(view(1).eval(QStringLiteral("location.search")).toString(), QString());
}

TEST_F(LibraryFlow, closingWhileARequestRunsClosesAtOnce)
{
    signInToHome();
    // The 800 ms delay keeps the home detail request running when the window closes 100 ms after
    // the click.
    fault("/api/wl/listHomepageDetail", {{"delay_ms", 800}});
    ASSERT_TRUE(view(1).click(QStringLiteral(".link-see-all")));
    QTest::qWait(100);
    EXPECT_TRUE(main().close());
    // Waiting past the delay lets the late reply arrive. It must show no box and leave view 2
    // without the detail page.
    QTest::qWait(1200);
    EXPECT_TRUE(m_boxes.shown().empty());
    EXPECT_NE(view(2).fileName(), QStringLiteral("index_detail.html")) << "the late completion wrote nothing";
}

// An outbox file that cannot be read is set aside with a warning and never stands in the way of signing
// in; the program that closes with something still waiting says so, and keeps it for the next start.
TEST_F(LibraryFlow, theOutboxNeverStandsInTheWayAndOutlivesTheProgram)
{
    // fileFor derives the outbox path from the service address and a member id. "501" is the
    // member signInToHome signs in as.
    const QString path = Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501"));
    const QDir folder = QFileInfo(path).absoluteDir();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    {
        // The unreadable file is written and closed inside its own scope, before sign-in reads it.
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("{\"format\": 1, \"items\": [tidak terbaca");
    }
    // Another member's outbox is never touched.
    const QString other = Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("502"));
    // Member 502's outbox holds one item. The end of the test checks it still does.
    ASSERT_TRUE(Outbox(other).add({OutboxItem::copyText(QStringLiteral("{}"))}));

    // A Qt message handler is a plain function pointer, so the lambda cannot capture, and the list
    // must be static. It is cleared in case the test runs more than once in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Only warnings starting with "Outbox" are kept. While this handler is installed,
            // other messages are not passed to the previous handler.
            if (type == QtWarningMsg && text.startsWith(QLatin1String("Outbox"))) {
                warnings.append(text);
            }
        });
    signInToHome();
    // The previous handler is restored before any assertion, so later output goes where it went
    // before.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(QFile::exists(path));
    // The unreadable file is moved aside under its own name plus an ".unreadable-" suffix, exactly
    // once.
    EXPECT_EQ(folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}).size(), 1);

    // Something that cannot be sent now: the service refuses nothing, it is simply not there.
    fault("/api/wl/copyText", {{"status", 503}, {"unprocessed", true}});
    // The item is added after sign-in, and the fixture's hour-long interval means no pass sends it
    // before the close.
    ASSERT_TRUE(Outbox(path).add({OutboxItem::copyText(QStringLiteral("{\"id_konten\":\"1001\",\"data\":[]}"))}));
    const size_t boxesBefore = m_boxes.shown().size();
    EXPECT_TRUE(main().close());
    // Closing with an item the service could not take shows one box and still ends the program
    // once.
    ASSERT_EQ(m_boxes.shown().size(), boxesBefore + 1);
    EXPECT_EQ(m_boxes.texts().last(), kOutboxKeptText);
    EXPECT_EQ(m_programEnded, 1);
    EXPECT_EQ(Outbox(path).load().size(), 1u);
    EXPECT_EQ(Outbox(other).load().size(), 1u);
}

// A read whose book details are still on their way when the window closes: the late reply finds the
// program closing and says the details could not be had.
TEST_F(LibraryFlow, aReadStillUnderWayWhenTheWindowClosesEndsWithItsBox)
{
    signInToHome();
    fault("/api/wl/detailKonten", {{"delay_ms", 600}});
    // The read is started as if view 6 had sent bacaSection. The 600 ms delay keeps the detail
    // request running across the close.
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1005")});
    EXPECT_TRUE(main().close());
    // The wait ends when the opening has finished. The only box is the detail error, and the
    // program then ends once.
    ASSERT_TRUE(test::processUntil([&] { return !controller().openingUnderWay(); }, 10s));
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Request Detail Error. Check Your Connection")});
    EXPECT_EQ(m_programEnded, 1);
}

// A book that opens while the outbox notice is up keeps the window open: the close rule is read again after
// the box.
TEST_F(LibraryFlow, aBookOpenedDuringTheOutboxNoticeStopsTheClosing)
{
    signInToHome();
    const QString path = Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501"));
    fault("/api/wl/copyText", {{"status", 503}, {"unprocessed", true}});
    ASSERT_TRUE(Outbox(path).add({OutboxItem::copyText(QStringLiteral("{\"id_konten\":\"1001\",\"data\":[]}"))}));
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1005")});
    // The Ok answer is given only once the reader has an open book, so the outbox notice stays up
    // until the read started above has opened.
    m_boxes.answerNextWhen(BoxAnswer::Ok, [&] { return main().reader().hasOpenBook(); });
    // Closing is refused: the open book shows its own box after the outbox notice, and the program
    // does not end.
    EXPECT_FALSE(main().close());
    EXPECT_EQ(m_boxes.texts().value(m_boxes.texts().size() - 2), kOutboxKeptText);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Harap kembalikan terlebih dahulu")));
    EXPECT_EQ(m_programEnded, 0);
    // MainClosing is cleared, so a later close starts afresh.
    EXPECT_FALSE(controller().MainClosing);
}

} // namespace
} // namespace enarvi
