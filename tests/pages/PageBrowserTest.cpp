// Every page writer's page in a real browser: structure, texts, and the exact `app` call of each link.
#include "DemoService.h"
#include "PageProbe.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "pages/IntroductionCounter.h"
#include "pages/PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using test::PageProbe;

// Builds one expected `app` call in the same shape the probe records, a name and an argument
// array, so a test can compare whole call lists with QJsonArray equality. For example,
// call("loadMoreChart", {2}) gives {"name":"loadMoreChart","args":[2]}. The name is read as
// Latin-1, which is enough for the ASCII call names used here.
QJsonObject call(const char *name, QJsonArray args)
{
    return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("args"), args}};
}

// A signed-in client against the demo service, with a data folder of its own.
class PageFixture : public ::testing::Test
{
protected:
    // Runs once for the whole suite, and the order matters. The temporary data home comes first so
    // the library's data folder lies under it. The service must be started before the library is
    // made, because the library is built from the service's base URL. The client settings and a
    // signed-in session come next, and the probe that shows the pages comes last. Every test then
    // shares these objects.
    static void SetUpTestSuite()
    {
        s_home = new test::TemporaryDataHome;
        s_service = new demo::DemoService;
        ASSERT_TRUE(s_service->start());
        s_lib = new TOrveloLib({.baseUrl = s_service->baseUrl()});
        // Fetches the client settings and stores them in the library. The pages take their colours
        // from these settings: later tests read warna_button_login and warna_hover_button_login
        // back out of ClientJson().
        s_lib->setClientJson(s_lib->getClientJson());
        // Signs in against the demo service. The session's user id, token and level are copied
        // from the reply's data member, and every later request the library makes carries that
        // session.
        const Json login = s_lib->LoginRequest(QStringLiteral("anggota@lembara.id"), QStringLiteral("Baca2026"));
        MemberSession session;
        session.userId = replyText(login["data"], "id_user");
        session.token = replyText(login["data"], "token");
        session.userLevel = replyText(login["data"], "level");
        s_lib->setSession(session);
        s_probe = new PageProbe;
    }

    // Deletes in the reverse order of creation. The probe and the library go before the service
    // they talk to, and the data home goes last.
    static void TearDownTestSuite()
    {
        delete s_probe;
        delete s_lib;
        delete s_service;
        delete s_home;
    }

    // Fails any test that left a message box shown, and prints the text of every box. A test that
    // expects a box must check it and then call forgetShown, as the null-count and null-hover
    // cases do.
    void TearDown() override
    {
        EXPECT_TRUE(m_boxes.shown().empty()) << m_boxes.texts().join(QLatin1Char('\n')).toStdString();
    }

    TOrveloLib &lib() { return *s_lib; }
    PageProbe &probe() { return *s_probe; }

    // Runs a script in the page the probe currently shows and returns the script's value,
    // converted to a QVariant.
    QVariant eval(const QString &script) { return probe().eval(script); }
    // Returns the text of the first element that matches the selector. The selector is turned into
    // a JS string literal first, so quotes in it cannot break the script. When nothing matches,
    // the script returns null, and that converts to an empty QString.
    QString text(const QString &selector)
    {
        return eval(QStringLiteral("(function(){var e=document.querySelector(%1);return e?e.textContent:null;})()")
                        .arg(jsonString(selector)))
            .toString();
    }
    // Counts the elements that match, using the same quoted-selector form as text().
    int count(const QString &selector)
    {
        return eval(QStringLiteral("document.querySelectorAll(%1).length").arg(jsonString(selector))).toInt();
    }
    // Clicks the element matching the selector (the first, or the given one) and returns the `app` calls it made.
    QJsonArray click(const QString &selector, int index = 0)
    {
        // The recorded calls are cleared first, so the result holds only what this click caused.
        // The click is the DOM's element.click(): it does not check whether the element is visible
        // or covered. A missing element is not clicked, and the result is then an empty array.
        probe().clearCalls();
        eval(QStringLiteral("(function(){var e=document.querySelectorAll(%1)[%2];if(e){e.click();}return !!e;})()")
                 .arg(jsonString(selector), QString::number(index)));
        return probe().calls();
    }
    // Polls a script until it gives true (script effects that are animated or run later).
    bool becomes(const QString &script, int timeoutMs = 5000)
    {
        // By the clock: a page that answers slowly must not stretch the wait by its answers' time.
        QElapsedTimer waited;
        // The wait is bounded by elapsed time, not by a number of tries. Each eval may itself take
        // up to timeoutMs, so one slow answer ends the loop after that try.
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            // Returns true at the first truthy result; a falsy or failed result means try again.
            if (probe().eval(script, timeoutMs).toBool()) {
                return true;
            }
            // qWait keeps processing events during the 50 ms pause, so the page's own timers and
            // animations go on running between polls.
            QTest::qWait(50);
        }
        // Returns false once timeoutMs (5000 ms by default) has passed with no truthy result.
        return false;
    }
    void show(const std::function<void()> &write)
    {
        // Runs the page writer, then waits for the probe to report that the page has loaded. A
        // failed ASSERT here returns only from show(); the failure is still recorded, but the
        // calling test goes on.
        write();
        ASSERT_TRUE(probe().waitForLoad());
    }
    QByteArray file(const QString &name) const
    {
        // Reads a written page straight from the library's data folder. A file that cannot be
        // opened gives an empty QByteArray, so any contains() check against it then fails instead
        // of crashing.
        QFile page(s_lib->DataPath() + QLatin1Char('/') + name);
        return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
    }
    void screenshot(const QString &name)
    {
        // Screenshots are taken only when ENARVI_SCREENSHOT_DIR is set. Without it this returns at
        // once, and a run pays none of the 1.5 s pause below.
        const QString folder = qEnvironmentVariable("ENARVI_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        // Scrolls back to the top and waits 1.5 s before grabbing, so the image shows the top of
        // the page after that pause. The folder is created on demand, and the file is named after
        // the given name plus .png.
        eval(QStringLiteral("window.scrollTo(0,0); true"));
        QTest::qWait(1500);
        probe().view().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    static QString jsonString(const QString &text)
    {
        // Turns any text into a JSON string literal, which is also a valid JS string literal, so
        // it can be pasted into scripts through arg(). The text is wrapped in a one-element array,
        // serialised compactly, and then the first and last characters, '[' and ']', are cut off.
        // For example, a'b"c becomes ["a'b\"c"], and the result is "a'b\"c".
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // A member's click: the pointer goes to the centre of the element (scrolled into view) and is pressed
    // and released there, as the window system delivers it. Fails the test when something else is drawn
    // there or the centre is outside the window. Returns the `app` calls the click made.
    QJsonArray pointerClick(const QString &selector, int index = 0)
    {
        // One script both finds the click point and prepares for the click. It scrolls the element
        // to the centre of the view and measures the centre of its box. It asks which element is
        // drawn there, and whether that point lies inside the window. It also adds a one-shot
        // capturing click listener on the document that sets window.__clicked, which the wait
        // further down polls. When no element matches, the script returns {}, so both checks fail
        // and the message shows a size of 0.
        const QVariantMap spot =
            eval(QStringLiteral(
                     "(function(){var e=document.querySelectorAll(%1)[%2];if(!e){return {};}"
                     "e.scrollIntoView({block:'center',inline:'center'});var r=e.getBoundingClientRect();"
                     "var x=r.left+r.width/2,y=r.top+r.height/2,top=document.elementFromPoint(x,y);"
                     "window.__clicked=false;document.addEventListener('click',function(){window.__clicked=true;},"
                     "{capture:true,once:true});"
                     "return {x:x,y:y,inside:x>=0&&y>=0&&x<innerWidth&&y<innerHeight,"
                     "hit:!!top&&(top===e||e.contains(top))};})()")
                     .arg(jsonString(selector), QString::number(index)))
                .toMap();
        // The coordinates are printed so a failure shows where the centre ended up. These are
        // EXPECTs, not ASSERTs: the click is still sent, so the calls it makes, or the lack of
        // them, are reported too.
        EXPECT_TRUE(spot.value(QStringLiteral("inside")).toBool())
            << selector.toStdString() << " is outside: " << spot.value(QStringLiteral("x")).toDouble() << ","
            << spot.value(QStringLiteral("y")).toDouble() << " " << spot.size();
        // "hit" holds when the topmost element at the centre is the target itself or one of its
        // descendants. Anything else drawn over the centre counts as covering it.
        EXPECT_TRUE(spot.value(QStringLiteral("hit")).toBool()) << selector.toStdString() << " is covered";
        // The calls are cleared only after the measuring script, and before any pointer event is
        // sent.
        probe().clearCalls();
        // The web view's focus proxy is the widget that actually receives input, so every
        // synthetic pointer event goes to it and not to the view.
        QWidget *input = probe().view().focusProxy();
        // The page reports CSS pixels as doubles; these are rounded to the nearest whole widget
        // pixel.
        const QPoint at(qRound(spot.value(QStringLiteral("x")).toDouble()),
                        qRound(spot.value(QStringLiteral("y")).toDouble()));
        // The pointer enters the page as the window system tells it, then moves there: a page made while
        // the pointer was away tracks hover only from an enter.
        QEnterEvent enter(at, at, input->mapToGlobal(QPointF(at)));
        // sendEvent delivers the enter at once, before the move and the click below.
        QCoreApplication::sendEvent(input, &enter);
        QTest::mouseMove(input, at);
        // mouseClick presses and releases at the same point, so the page sees no movement between
        // the two that could turn into a drag.
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
        // The page takes the click in its own time: a busy machine can leave it queued for longer than any
        // fixed pause, so the calls are read once the page has dispatched it.
        becomes(QStringLiteral("window.__clicked === true"));
        // A further 150 ms passes after the page dispatched the click before the recorded calls
        // are read.
        QTest::qWait(150);
        return probe().calls();
    }

    // A new fixture object is made for each test, so every test starts with a fresh record of
    // shown boxes.
    test::ScriptedMessageBoxes m_boxes;
    // These four are shared by every test in the suite. Whatever one test leaves behind carries
    // into the next: the page shown, the library's stored replies, the view size. That is why each
    // test sets the replies and the introductionCounter it depends on.
    static inline test::TemporaryDataHome *s_home = nullptr;
    static inline demo::DemoService *s_service = nullptr;
    static inline TOrveloLib *s_lib = nullptr;
    static inline PageProbe *s_probe = nullptr;
};

TEST_F(PageFixture, homePageSectionsBannersTabsAndCalls)
{
    lib().setBannerJson(lib().BannerRequest());
    lib().setHomeContentJson(lib().HomeRequest(1));
    // With the counter at 1, this page opens the introduction, and rendering moves the counter to
    // 2, which the check below expects. Other tests set the counter to 2 before rendering, so no
    // introduction opens.
    introductionCounter() = 1;
    show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
    EXPECT_EQ(eval(QStringLiteral("document.title")).toString(), QStringLiteral("Index"));
    EXPECT_EQ(count(QStringLiteral("#myBooks > .section-item")), 10);
    EXPECT_EQ(text(QStringLiteral(".section-item .title-section")), QStringLiteral("Buku Terbaru"));
    EXPECT_EQ(introductionCounter(), 2);
    // The written file uses CRLF line ends. The KONTEN marker comment is followed by the closing
    // div, which is the shape later pages are appended against.
    EXPECT_TRUE(file(QStringLiteral("index.html")).contains("\r\n<!--KONTEN-->\r\n</div>\r\n"));
    EXPECT_TRUE(file(QStringLiteral("index.html")).contains("$(document).ready(readyFunctionScript(1));"));
    // The introduction is a modal that gets the class 'in' once it is shown, and that may happen
    // after the load. That is why the check polls instead of reading once.
    EXPECT_TRUE(becomes(QStringLiteral("$('#myModal').hasClass('in')")))
        << "the first home page of the run opens the introduction";
    // The modal is hidden through its own plugin so it no longer covers the page during the rest
    // of the test.
    eval(QStringLiteral("$('#myModal').modal('hide'); true"));
    screenshot(QStringLiteral("home"));

    // One banner has a link; those with null, "#" or "" have none.
    EXPECT_EQ(file(QStringLiteral("index.html")).count("app.openBanner("), 1);
    EXPECT_EQ(click(QStringLiteral("img[onclick*=openBanner]")),
              QJsonArray{call("openBanner", {QStringLiteral("https://perpustakaan.lembara.example/acara")})});

    // Each call name is paired with the position of its tab in the category list; nth-child counts
    // from 1.
    const std::pair<const char *, const char *> tabs[] = {
        {"topChart", ".category-list li:nth-child(1)"},
        {"lastRead", ".category-list li:nth-child(2)"},
        {"lastView", ".category-list li:nth-child(3)"},
        {"loadKategori", ".category-list li:nth-child(4)"},
    };
    for (const auto &[name, selector] : tabs) {
        // The call name is added to a failure message, so the tab that failed can be told apart.
        EXPECT_EQ(click(QString::fromLatin1(selector)), QJsonArray{call(name, {})}) << name;
    }
    // Index 2 is the third section of the stored reply, and index 2 of the see-all links is that
    // section's link. The title and the call argument are both compared with the reply's raw text.
    const Json &third = lib().HomeContentJson()["data"][2];
    EXPECT_EQ(click(QStringLiteral(".section-item .link-see-all"), 2),
              (QJsonArray{call("homeDetail", {replyText(third, "id"), replyText(third, "judul_section")})}))
        << "a title with an ampersand and quotes reaches app unchanged";
    EXPECT_EQ(
        eval(QStringLiteral("document.querySelectorAll('.section-item .title-section')[2].textContent")).toString(),
        replyText(third, "judul_section"));
    const Json &firstBook = lib().HomeContentJson()["data"][0]["rows"][0];
    // The carousel keeps cloned slides at either side. Excluding .slick-cloned makes the first
    // match the first real card, the one that belongs to the first book of the first section.
    EXPECT_EQ(click(QStringLiteral(".multiple-items .slick-slide:not(.slick-cloned) .list-item a")),
              QJsonArray{call("detail", {replyText(firstBook, "id_konten")})});
    EXPECT_EQ(click(QStringLiteral("#loadMore")), QJsonArray{call("loadMore", {})});

    // The search form sends the keyword with the concept chosen in the menu.
    eval(QStringLiteral("$('.search-panel .dropdown-menu a[href=\"#contains\"]').click(); "
                        "$('#keyword').val('Toer'); true"));
    // The search is started by a form submit through jQuery, not by click(), so the calls are
    // cleared here by hand.
    probe().clearCalls();
    eval(QStringLiteral("$('#submitSearch').submit(); true"));
    // The menu entry whose href is #contains makes the concept Penulis. The search call carries
    // the keyword and then that concept.
    EXPECT_EQ(probe().calls(), QJsonArray{call("searching", {QStringLiteral("Toer"), QStringLiteral("Penulis")})});
    EXPECT_GT(count(QStringLiteral(".rating-container")), 0) << "ratings became stars";
    // Font Awesome stars, solid and outlined, that neither hover nor a click can change.
    EXPECT_GT(count(QStringLiteral(".rating-container .filled-stars .fas.fa-star")), 0);
    EXPECT_GT(count(QStringLiteral(".rating-container .empty-stars .far.fa-star")), 0);
    // Equal counts mean every rating container is disabled, not just some of them.
    EXPECT_EQ(count(QStringLiteral(".rating-container.rating-disabled")), count(QStringLiteral(".rating-container")));
    // Checks that the icon font has loaded and that the star's ::before content is the star glyph.
    // The computed content includes its quotes, which is why the expected text is quoted.
    EXPECT_TRUE(becomes(QStringLiteral("document.fonts.check('900 16px \"Font Awesome 5 Free\"') && "
                                       "getComputedStyle(document.querySelector('.rating-container .fa-star'), "
                                       "'::before').content == '\"\\uf005\"'")));
}

TEST_F(PageFixture, homePagesAppendInOrderAndDoNotReopenTheIntroduction)
{
    lib().setBannerJson(lib().BannerRequest());
    lib().setHomeContentJson(lib().HomeRequest(1));
    // Only the first page is shown here; pages 2 and 3 follow in the loop and are appended to the
    // same file. introductionCounter is not set in this test, and the checks at the end expect no
    // introduction.
    show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
    for (int page = 2; page <= 3; ++page) {
        lib().setHomeContentJson(lib().HomeRequest(page));
        show([&] { renderHomeHtmlFile(lib(), probe(), page); });
    }
    // All three pages together hold 27 sections.
    EXPECT_EQ(count(QStringLiteral("#myBooks > .section-item")), 27);
    const QVariant titles = eval(
        QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.title-section'), e => e.textContent)"));
    const QStringList shown = titles.toStringList();
    QStringList expected;
    // The expected titles are the service catalogue's sections in its own order. The shown list
    // must equal it both in count and in order.
    for (const Json &section : s_service->catalog().sections()) {
        expected << QString::fromStdString(section["judul_section"].get<std::string>());
    }
    EXPECT_EQ(shown, expected) << "pages 2 and 3 follow page 1 in order";
    const QByteArray html = file(QStringLiteral("index.html"));
    // After two appends the content marker and the closing div are still at the end of the file,
    // so another page can be appended after them.
    EXPECT_TRUE(html.contains("\r\n<!--KONTEN-->\r\n</div>\r\n")) << "the marker stays last";
    EXPECT_FALSE(html.contains("readyFunctionScript(1)"));
    EXPECT_FALSE(eval(QStringLiteral("$('#myModal').hasClass('in')")).toBool());
}

TEST_F(PageFixture, hostileValuesAreShownLiterallyAndReachAppUnchanged)
{
    // One text mixes both quote kinds, a backslash, a closing script tag, an img with an onerror,
    // a non-ASCII letter and a newline. Every injected script sets window.__pwned to a different
    // number, so a single typeof check after rendering would show if any of them ran.
    const std::string hostile = "Buku 'A' \"B\" \\ </script><img src=x onerror=\"window.__pwned=1\"> é\nbaris";
    // A home reply with no sections; the single hostile section is pushed into it next.
    Json home = Json::parse(R"({"code":"200","count":1,"total":1,"data":[]})");
    // The id tries to break out of a single-quoted JS argument, and the author name holds a <b>
    // tag.
    Json book = {{"id_konten", "7'); window.__pwned=2; ('"},
                 {"img", "x.png"},
                 {"judul", hostile},
                 {"penulis", "<b>Penulis</b>"},
                 {"stok", "1"},
                 {"qty", "2"},
                 {"nilai_rate", "3"}};
    // This section's id tries to close an attribute and open a script element.
    home["data"].push_back(
        {{"id", "9\"><script>window.__pwned=3</script>"}, {"judul_section", hostile}, {"rows", Json::array({book})}});
    lib().setHomeContentJson(home);
    // The banner's link is a javascript: URL.
    lib().setBannerJson(
        Json::parse(R"({"code":"200","data":[{"img":"b.png","url_link":"javascript:window.__pwned=4"}]})"));
    show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
    // textContent keeps the newline and every quote, so an exact match means the title was shown
    // as text and not parsed as markup.
    EXPECT_EQ(text(QStringLiteral(".title-section")), QString::fromStdString(hostile));
    EXPECT_EQ(text(QStringLiteral(".title-books")), QString::fromStdString(hostile));
    EXPECT_EQ(text(QStringLiteral(".list-item .author")), QStringLiteral("<b>Penulis</b>"));
    // Both arguments of the section call reach app byte for byte, including the id that tries to
    // close the attribute.
    EXPECT_EQ(click(QStringLiteral(".link-see-all")),
              (QJsonArray{call("homeDetail", {QStringLiteral("9\"><script>window.__pwned=3</script>"),
                                              QString::fromStdString(hostile)})}));
    EXPECT_EQ(click(QStringLiteral(".list-item a")),
              QJsonArray{call("detail", {QStringLiteral("7'); window.__pwned=2; ('")})});

    // Listings show titles as markup: formatting stays, script does not.
    Json listing = {{"code", "200"}, {"data", Json::array({book})}};
    // The listing reuses the hostile book. Its page title is a section title passed straight to
    // the writer.
    lib().setHomeDetailJson(listing);
    show([&] {
        // The title holds an <i>, which should survive as formatting, and an img whose onerror
        // should not run.
        renderHomeDetailHtmlFile(lib(), probe(), QStringLiteral("<i>Seksi</i><img src=x onerror=window.__pwned=5>"));
    });
    // The <i> from the title is present as an element, so the title was inserted as markup.
    EXPECT_EQ(count(QStringLiteral(".title-section i")), 1);
    EXPECT_EQ(count(QStringLiteral(".list-item .author b")), 1) << "a <b> where the page does not escape is bold";
    // window.__pwned is still undefined after both pages. None of the five injected scripts ran.
    EXPECT_EQ(eval(QStringLiteral("typeof window.__pwned")).toString(), QStringLiteral("undefined"));
    // On the listing page the same id goes to detailFromSection instead of detail, and it is still
    // unchanged.
    EXPECT_EQ(click(QStringLiteral(".list-item a")),
              QJsonArray{call("detailFromSection", {QStringLiteral("7'); window.__pwned=2; ('")})});
    EXPECT_EQ(eval(QStringLiteral("typeof window.__pwned")).toString(), QStringLiteral("undefined"));
}

TEST_F(PageFixture, chartsAppendUntilTheServiceRunsOut)
{
    // Page 1 of the top-read chart replaces topChart.html.
    lib().setChartContentJson(lib().ChartContentRequest(QStringLiteral("topRead"), 1));
    show([&] { renderTopChart(lib(), probe(), 1); });
    EXPECT_EQ(count(QStringLiteral("#listChart .list-chart-row")), 10);
    EXPECT_EQ(count(QStringLiteral("#listChart .btn-baca")), 10);
    EXPECT_EQ(count(QStringLiteral("#loadMore.btn-more")), 1);
    // The load-more call carries the number of the next page: 2 after page 1.
    EXPECT_EQ(click(QStringLiteral("#loadMore")), QJsonArray{call("loadMoreChart", {2})});
    const Json &first = lib().ChartContentJson()["data"][0];
    EXPECT_EQ(click(QStringLiteral(".list-chart-row button")),
              QJsonArray{call("bacaSection", {replyText(first, "id_konten")})});
    EXPECT_EQ(click(QStringLiteral(".list-chart-row .title-books a")),
              QJsonArray{call("detailFromChart", {replyText(first, "id_konten")})});
    screenshot(QStringLiteral("chart"));

    // Page 2 is appended, so there are 20 rows. The read buttons it adds lack the btn-baca class,
    // so that count stays at 10.
    lib().setChartContentJson(lib().ChartContentRequest(QStringLiteral("topRead"), 2));
    show([&] { renderTopChart(lib(), probe(), 2); });
    EXPECT_EQ(count(QStringLiteral("#listChart .list-chart-row")), 20);
    EXPECT_EQ(count(QStringLiteral("#listChart .btn-baca")), 10) << "appended read buttons are plain";
    // After page 2 the load-more control no longer has the btn-more class, but it still exists,
    // and a click asks for page 3.
    EXPECT_EQ(count(QStringLiteral("#loadMore.btn-more")), 0);
    EXPECT_EQ(click(QStringLiteral("#loadMore")), QJsonArray{call("loadMoreChart", {3})});

    // The file contents and the load count are kept, to show below that an empty reply neither
    // rewrites the file nor loads a page.
    const QByteArray before = file(QStringLiteral("topChart.html"));
    const int loads = probe().loads();
    // Four ways of writing a zero total: an integer, a float, and the strings "0.0" and "0". Each
    // must be treated as empty.
    for (const Json &none : {Json(0), Json(0.0), Json("0.0"), Json("0")}) {
        SCOPED_TRACE(none.dump());
        // The more button is shown again before each case, so the hidden check that follows proves
        // this render hid it.
        eval(QStringLiteral("$('#btnMore').show(); true"));
        Json empty = Json::parse(R"({"code":"200","data":[]})");
        empty["total"] = none;
        lib().setChartContentJson(empty);
        // Called directly and not through show(), because no load is expected. The page number 9
        // is not checked by anything here.
        renderTopChart(lib(), probe(), 9);
        EXPECT_EQ(file(QStringLiteral("topChart.html")), before) << "an empty page leaves the file alone";
        EXPECT_TRUE(becomes(QStringLiteral("$('#btnMore').is(':hidden')")));
        // The load count is unchanged: the button was hidden by script in the page already shown.
        EXPECT_EQ(probe().loads(), loads);
    }

    // Another chart replaces the file: no stars, and its own "more" call.
    lib().setChartContentJson(lib().ChartContentRequest(QStringLiteral("lastView"), 1));
    // A different chart writes its own file, with no rating inputs and its own load-more call
    // name, starting again from page 2.
    show([&] { renderLastView(lib(), probe(), 1); });
    EXPECT_EQ(count(QStringLiteral("#listChart input.rating-detail")), 0);
    EXPECT_EQ(click(QStringLiteral("#loadMore")), QJsonArray{call("loadMoreLastView", {2})});
    EXPECT_EQ(text(QStringLiteral(".breadcrumb .active")), QStringLiteral("Terakhir Dilihat"));
}

TEST_F(PageFixture, categoryBrowserListsDepartmentsAndRefillsByScript)
{
    lib().setCategoryJson(lib().CategoryRequest());
    // The category page is written from the stored category reply.
    show([&] { renderCategoryHtmlFile(lib(), probe()); });
    const QStringList options =
        eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('select.select-category option'), "
                            "o => o.textContent)"))
            .toStringList();
    // Only three departments appear, in this order, out of what the service sends.
    EXPECT_EQ(options,
              (QStringList{QStringLiteral("BUKU UMUM"), QStringLiteral("BUKU ANAK"), QStringLiteral("JURNAL")}))
        << "departments without categories and the two excluded names are left out";
    EXPECT_EQ(count(QStringLiteral("#categoryContainer .category-box")), 4);
    // The first category heading's call carries four texts, ending with the category's display
    // name, ampersand included.
    EXPECT_EQ(click(QStringLiteral(".category-box h3 a")),
              (QJsonArray{call("kategoriKonten", {QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("1"),
                                                  QStringLiteral("Sastra & Fiksi")})}));
    // The first subcategory link's call has the same shape, ending with the subcategory's name.
    EXPECT_EQ(click(QStringLiteral(".category-box li a")),
              (QJsonArray{call("subKategoriKonten", {QStringLiteral("111"), QStringLiteral("1"), QStringLiteral("1"),
                                                     QStringLiteral("Novel")})}));
    probe().clearCalls();
    // Choosing department 2 in the select and triggering change calls changeDept with the option's
    // value and its text.
    eval(QStringLiteral("$('.select-category').val('2').trigger('change'); true"));
    EXPECT_EQ(probe().calls(), (QJsonArray{call("changeDept", {QStringLiteral("2"), QStringLiteral("BUKU ANAK")})}));
    screenshot(QStringLiteral("category"));

    // renderDept changes the shown page by script, so the load count taken here must stay the
    // same.
    const int loads = probe().loads();
    renderDept(lib(), probe(), QStringLiteral("2"));
    // The boxes are replaced after the call returns, so the check polls. Department 2 gives two
    // boxes.
    EXPECT_TRUE(becomes(QStringLiteral("$('#categoryContainer .category-box').length == 2")));
    EXPECT_EQ(click(QStringLiteral(".category-box h3 a")),
              (QJsonArray{call("kategoriKonten", {QStringLiteral("21"), QStringLiteral("1"), QStringLiteral("2"),
                                                  QStringLiteral("Dongeng")})}));
    // The refill replaces only the category container. The two breadcrumb items, and the select,
    // are still there.
    EXPECT_EQ(count(QStringLiteral(".breadcrumb li")), 2) << "the breadcrumb and the selector stay";
    // Department 6 gives an empty container. It is still emptied, without a page load.
    renderDept(lib(), probe(), QStringLiteral("6"));
    EXPECT_TRUE(becomes(QStringLiteral("$('#categoryContainer').children().length == 0")));
    EXPECT_EQ(probe().loads(), loads) << "refilling loads no page";
}

TEST_F(PageFixture, listingsAndTheirBreadcrumbs)
{
    // The listing for department 1, category 11, shown with the category's name.
    lib().setCategoryContentJson(lib().CategoryContentRequest(QStringLiteral("1"), QStringLiteral("11")));
    show([&] { renderCategoryContent(lib(), probe(), QStringLiteral("Sastra & Fiksi")); });
    // The first breadcrumb item calls back and the second calls backKategori.
    EXPECT_EQ(click(QStringLiteral(".breadcrumb li:nth-child(1) a")), QJsonArray{call("back", {})});
    EXPECT_EQ(click(QStringLiteral(".breadcrumb li:nth-child(2) a")), QJsonArray{call("backKategori", {})});
    EXPECT_EQ(text(QStringLiteral(".breadcrumb .active")), QStringLiteral("Sastra & Fiksi"));
    // One card per entry in the reply's data array.
    EXPECT_EQ(count(QStringLiteral(".list-item")), int(lib().CategoryContentJson()["data"].size()));
    screenshot(QStringLiteral("listing"));

    // A reply with an empty data array, shown through the subcategory writer.
    lib().setSubCategoryContentJson(Json::parse(R"({"code":"200","data":[]})"));
    show([&] { renderSubCategoryContent(lib(), probe(), QStringLiteral("Novel")); });
    EXPECT_EQ(click(QStringLiteral(".breadcrumb li:nth-child(2) a")), QJsonArray{call("backKategori", {})});
    // The subcategory page labels its second crumb "Sub Kategori", but it calls the same
    // backKategori.
    EXPECT_EQ(text(QStringLiteral(".breadcrumb li:nth-child(2) a")), QStringLiteral("Sub Kategori"));
    EXPECT_EQ(count(QStringLiteral(".list-item")), 0) << "an empty reply gives an empty grid";
    // The page title is the name passed to the writer, even when there are no results.
    EXPECT_EQ(text(QStringLiteral(".title-section")), QStringLiteral("Novel"));
}

// One odd member never costs the whole page: a list of texts is joined, a number prints as written, and
// anything else prints as nothing while the rest of the page shows.
TEST_F(PageFixture, oddMemberTypesPrintAndTheRestOfThePageShows)
{
    // The first book has an array of author names, a number for stock, and a fractional number for
    // qty. The second has an object as its title, an array of numbers as its authors, and strings
    // for the rest.
    Json listing = Json::parse(R"({"code":"200","data":[
        {"id_konten":"1","img":"a.png","judul":"Dua Penulis","penulis":["Ani","Budi"],"stok":1,"qty":2.5,
         "nilai_rate":"3"},
        {"id_konten":"2","img":"b.png","judul":{"teks":"?"},"penulis":[1,2],"stok":"0","qty":"1","nilai_rate":"0"}]})");
    lib().setCategoryContentJson(listing);
    show([&] { renderCategoryContent(lib(), probe(), QStringLiteral("Campuran")); });
    ASSERT_EQ(count(QStringLiteral(".list-item")), 2);
    // The array of strings is joined with ", ".
    EXPECT_EQ(text(QStringLiteral(".list-item .author")), QStringLiteral("Ani, Budi"));
    // Each card has two .author elements, the author line and then the stock line, so index 1 is
    // the first book's stock. Its numbers print as written: 1 and 2.5.
    EXPECT_EQ(eval(QStringLiteral("$('.list-item .author').eq(1).text()")).toString(), QStringLiteral("Stok : 1/2.5"));
    // The second card's title was an object, and it prints as empty text.
    EXPECT_EQ(eval(QStringLiteral("$('.list-item .title-books').eq(1).text()")).toString(), QString());
    // Index 2 is the second card's author line; an array of numbers prints as nothing.
    EXPECT_EQ(eval(QStringLiteral("$('.list-item .author').eq(2).text()")).toString(), QString());
}

TEST_F(PageFixture, detailBreadcrumbFollowsWhereTheMemberCameFrom)
{
    // The detail reply for content 1003 is shared by every case below. Only the breadcrumb's
    // origin changes between them.
    lib().setDetailContentJson(lib().DetailContentRequest(QStringLiteral("1003")));
    // Each origin names its expected crumbs. "elsewhere" expects no breadcrumb items at all.
    const std::pair<const char *, QStringList> cases[] = {
        {"home", {QStringLiteral("Home"), QStringLiteral("Belajar <b>HTML</b> untuk Pemula")}},
        {"homeSection",
         {QStringLiteral("Home"), QStringLiteral("Section"), QStringLiteral("Belajar HTML untuk Pemula")}},
        {"category", {QStringLiteral("Home"), QStringLiteral("Kategori"), QStringLiteral("Belajar HTML untuk Pemula")}},
        {"chart", {QStringLiteral("Home"), QStringLiteral("History"), QStringLiteral("Belajar HTML untuk Pemula")}},
        {"search", {QStringLiteral("Home"), QStringLiteral("Pencarian"), QStringLiteral("Belajar HTML untuk Pemula")}},
        {"elsewhere", {}},
    };
    for (const auto &[from, crumbs] : cases) {
        SCOPED_TRACE(from);
        // The detail page is rewritten for each origin.
        show([&] { renderDetailContent(lib(), probe(), QString::fromLatin1(from)); });
        // The table is const, so the expected list is a copy that can be changed.
        QStringList expected = crumbs;
        if (!expected.isEmpty()) {
            // textContent drops tags, so the last crumb reads as plain text even where the table
            // writes it with <b>.
            expected.last() = QStringLiteral("Belajar HTML untuk Pemula"); // the title is markup here
        }
        EXPECT_EQ(eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.breadcrumb li'), "
                                      "e => e.textContent)"))
                      .toStringList(),
                  expected);
    }
    // After the loop the page from the "elsewhere" case is shown, and its read button still calls
    // baca with the content id.
    EXPECT_EQ(click(QStringLiteral(".btn-baca")), QJsonArray{call("baca", {QStringLiteral("1003")})});
    // The synopsis is inserted as markup: a code element inside a paragraph, and one https link,
    // both remain.
    EXPECT_EQ(count(QStringLiteral(".desc-detail p code")), 1) << "the synopsis keeps its markup";
    EXPECT_EQ(count(QStringLiteral(".desc-detail a[href^='https://']")), 1);
    // Shown again from the chart, so the second crumb is the link back to the chart.
    show([&] { renderDetailContent(lib(), probe(), QStringLiteral("chart")); });
    EXPECT_EQ(click(QStringLiteral(".breadcrumb li:nth-child(2) a")), QJsonArray{call("backToChart", {})});
    screenshot(QStringLiteral("detail"));
}

TEST_F(PageFixture, searchResultsAndTheirPagination)
{
    // One row of the table: the total_rows member to send, the page to show, the count text
    // expected in the breadcrumb, and the expected page links.
    struct Case
    {
        Json totalRows; // null: the member is absent
        int page;
        QString shown;
        QStringList links;
    };
    // Zero and a missing member give no links. 10 gives one page. 25 and 25.0 give three, so
    // counts are rounded up to whole pages. A markup string is shown as text and gives no links. A
    // float keeps its written form, "25.0".
    const Case cases[] = {
        {0, 1, QStringLiteral("0"), {}},
        {10, 1, QStringLiteral("10"), {QStringLiteral("1")}},
        {nullptr, 1, QString(), {}},
        {25.0, 1, QStringLiteral("25.0"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"<b>12</b>", 1, QStringLiteral("<b>12</b>"), {}},
        {25, 2, QStringLiteral("25"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.totalRows.dump());
        // Each row starts from a fresh reply from the service. Its total_rows is then replaced, or
        // erased for the null row.
        Json reply = lib().SearchContentRequest(QStringLiteral("Semua"), QStringLiteral("a"), 1);
        if (row.totalRows.is_null()) {
            reply.erase("total_rows");
        } else {
            reply["total_rows"] = row.totalRows;
        }
        lib().setSearchContentJson(reply);
        // The keyword holds an apostrophe. It must come back unchanged both in the breadcrumb and
        // in the search field.
        show([&] { renderSearchResult(lib(), probe(), row.page, QStringLiteral("a'b"), QStringLiteral("Semua")); });
        EXPECT_EQ(eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.pagination li'), "
                                      "e => e.textContent)"))
                      .toStringList(),
                  row.links);
        EXPECT_EQ(text(QStringLiteral(".breadcrumb .active")),
                  QStringLiteral("Hasil Pencarian : a'b ( Found : %1 Records )").arg(row.shown));
        EXPECT_EQ(eval(QStringLiteral("$('#keyword').val()")).toString(), QStringLiteral("a'b"));
    }
    // These checks run on the last row's page, a count of 25 shown at page 2, so the single active
    // link is 2.
    EXPECT_EQ(count(QStringLiteral(".pagination li.active")), 1);
    EXPECT_EQ(text(QStringLiteral(".pagination li.active")), QStringLiteral("2"));
    // The third link is page 3. Its call carries the keyword, the concept and the page number.
    EXPECT_EQ(click(QStringLiteral(".pagination li:nth-child(3) a")),
              (QJsonArray{call("searchResult", {QStringLiteral("a'b"), QStringLiteral("Semua"), 3})}));
    const Json &book = lib().SearchContentJson()["data"][0];
    EXPECT_EQ(click(QStringLiteral("#contents .list-item a")),
              QJsonArray{call("detailFromSearch", {replyText(book, "id_konten")})});
    screenshot(QStringLiteral("search"));

    // A count of any size shows its results with a bounded set of page links: the first, the last and the
    // pages around the current one.
    const Json before = lib().SearchContentJson();
    const auto links = [&] {
        return eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.pagination li'), "
                                   "e => e.textContent)"))
            .toStringList();
    };
    // Each row gives a count, the current page, and the exact links expected. The numbers work out
    // to 10 results per page: 1000000 gives a last page of 100000. At page 500 the links run from
    // 495 to 505, five on each side. Both the largest 64-bit integer and the string "1e300" end at
    // 1000000000000000, the same last page, so the page count is capped there.
    const struct
    {
        Json count;
        int page;
        QStringList shown;
    } large[] = {
        {1000000, 500,
         QString::fromUtf8("1 … 495 496 497 498 499 500 501 502 503 504 505 … 100000").split(QLatin1Char(' '))},
        {1e13, 1, QString::fromUtf8("1 2 3 4 5 6 … 1000000000000").split(QLatin1Char(' '))},
        {9223372036854775807LL, 1, QString::fromUtf8("1 2 3 4 5 6 … 1000000000000000").split(QLatin1Char(' '))},
        {"1e300", 1, QString::fromUtf8("1 2 3 4 5 6 … 1000000000000000").split(QLatin1Char(' '))},
    };
    for (const auto &row : large) {
        SCOPED_TRACE(row.count.dump());
        Json reply = before;
        reply["total_rows"] = row.count;
        lib().setSearchContentJson(reply);
        show([&] { renderSearchResult(lib(), probe(), row.page, QStringLiteral("a"), QStringLiteral("Semua")); });
        EXPECT_EQ(links(), row.shown);
        // Whatever the count, the page still shows its result cards.
        EXPECT_GT(count(QStringLiteral("#contents .list-item")), 0);
    }
    // A null count is the reply's fault, as any null member shown.
    Json nullCount = before;
    // total_rows is present but null, which is not the same as the erased member in the earlier
    // table.
    nullCount["total_rows"] = nullptr;
    lib().setSearchContentJson(nullCount);
    // Called directly, because this path shows an error box and no page.
    renderSearchResult(lib(), probe(), 1, QStringLiteral("a"), QStringLiteral("Semua"));
    ASSERT_FALSE(m_boxes.shown().empty());
    // The box text starts with the fixed prefix shown; the rest is not checked.
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Error Exception #3216 : ")));
    // The box is forgotten so TearDown does not fail the test.
    m_boxes.forgetShown();

    // Sentence search: its reply goes through the same stored search content.
    lib().setSearchContentJson(lib().SearchKalimatRequest(QStringLiteral("kunang"), 1));
    show([&] { renderSearchKalimatResult(lib(), probe(), 1, QStringLiteral("kunang")); });
    EXPECT_EQ(count(QStringLiteral("#listChart .list-chart-row")), 3);
    EXPECT_EQ(text(QStringLiteral("#search_concept")), QStringLiteral("Kalimat"));
    // The read button of a sentence result calls bacaKalimat with two texts taken from that
    // result.
    EXPECT_EQ(click(QStringLiteral(".list-chart-row button")),
              (QJsonArray{call("bacaKalimat", {QStringLiteral("1005"), QStringLiteral("2")})}));
    EXPECT_EQ(count(QStringLiteral(".list-chart-row .txt16")), 0) << "no stock on the sentence page";
    // The author slot of a sentence row shows a page line instead of an author.
    EXPECT_EQ(text(QStringLiteral(".list-chart-row .author")), QStringLiteral("Halaman : 3"));
    screenshot(QStringLiteral("search-kalimat"));
}

TEST_F(PageFixture, signInPageSubmitsBothFields)
{
    show([&] { renderLoginHtmlFile(lib(), probe()); });
    // Focused, the button keeps the library's colour.
    const QColor accent(QString::fromStdString(lib().ClientJson()["data"]["warna_button_login"].get<std::string>()));
    EXPECT_EQ(eval(QStringLiteral("var b = document.querySelector('button[type=submit]'); b.focus(); "
                                  "getComputedStyle(b).backgroundColor"))
                  .toString(),
              QStringLiteral("rgb(%1, %2, %3)").arg(accent.red()).arg(accent.green()).arg(accent.blue()));
    // The password holds both quote kinds, to show that the login call carries it unchanged.
    eval(QStringLiteral(R"js($('#email').val('anggota@lembara.id'); $('#kata_sandi').val("p'a\"ss"); true)js"));
    EXPECT_EQ(click(QStringLiteral("button[type=submit]")),
              (QJsonArray{call("executeLogin", {QStringLiteral("anggota@lembara.id"), QStringLiteral(R"(p'a"ss)")})}));
    EXPECT_EQ(click(QStringLiteral(".forgot-password")), QJsonArray{call("forgotPass", {})});
    EXPECT_EQ(click(QStringLiteral(".mb30 a")), QJsonArray{call("registerPage", {})});
    // An address without an @ fails the browser's own check for the e-mail field, so submitting
    // makes no call at all.
    eval(QStringLiteral("$('#email').val('bukan-email'); true"));
    EXPECT_EQ(click(QStringLiteral("button[type=submit]")), QJsonArray{}) << "the browser's own e-mail check blocks it";
}

// The search concept and the book cards as a member uses them, with the pointer, at the widths of the
// library's screens: the concept menu opens under its button inside the window, and its entries, the cards
// and their stars all take a real click.
TEST_F(PageFixture, theConceptMenuAndTheCardsTakeARealClick)
{
    lib().setBannerJson(lib().BannerRequest());
    lib().setHomeContentJson(lib().HomeRequest(1));
    lib().setChartContentJson(lib().ChartContentRequest(QStringLiteral("topRead"), 1));
    // Two window sizes. Every check below runs at each of them, and the size is put back at the
    // end of the test.
    const QSize screens[] = {{1281, 800}, {1366, 768}};
    for (const QSize &screen : screens) {
        SCOPED_TRACE(screen.width());
        probe().view().resize(screen);

        // The concept menu of a chart page, whose choice is kept in the hidden field too.
        show([&] { renderTopChart(lib(), probe(), 1); });
        // jQuery and the filter button may appear after the load event, so the test polls for both
        // before clicking.
        ASSERT_TRUE(becomes(QStringLiteral("typeof $ === 'function' && $('.btn-filter').length > 0")));
        pointerClick(QStringLiteral(".btn-filter"));
        ASSERT_TRUE(becomes(QStringLiteral("$('.search-panel').hasClass('open')")));
        // The menu's box and the button's box, read in one script so both come from the same
        // layout.
        const QVariantMap menu =
            eval(QStringLiteral("(function(){var m=$('.search-panel .dropdown-menu')[0].getBoundingClientRect();"
                                "var b=$('.btn-filter')[0].getBoundingClientRect();"
                                "return {left:m.left,right:m.right,bottom:m.bottom,top:m.top,button:b.right,"
                                "buttonBottom:b.bottom};})()"))
                .toMap();
        EXPECT_GE(menu.value(QStringLiteral("left")).toDouble(), 0);
        EXPECT_LE(menu.value(QStringLiteral("right")).toDouble(), screen.width());
        EXPECT_LE(menu.value(QStringLiteral("bottom")).toDouble(), screen.height());
        // The menu's right edge lies within 2 px of the button's right edge, so it opens aligned
        // under the button.
        EXPECT_NEAR(menu.value(QStringLiteral("right")).toDouble(), menu.value(QStringLiteral("button")).toDouble(), 2)
            << "under its button";
        // The menu's top is at most 1 px above the button's bottom, so it does not cover the
        // button.
        EXPECT_GE(menu.value(QStringLiteral("top")).toDouble(),
                  menu.value(QStringLiteral("buttonBottom")).toDouble() - 1);
        // Entry 1 of the menu makes the concept Penulis and puts "contains" in the hidden field.
        pointerClick(QStringLiteral(".search-panel .dropdown-menu a"), 1);
        EXPECT_EQ(text(QStringLiteral("#search_concept")), QStringLiteral("Penulis"));
        EXPECT_EQ(eval(QStringLiteral("$('#search_param').val()")).toString(), QStringLiteral("contains"));

        // A home card opens its details from anywhere on it, its stars included, under the card's pointer.
        introductionCounter() = 2;
        // The counter is set to 2 just above, so no introduction opens over the cards.
        show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
        ASSERT_TRUE(becomes(QStringLiteral("typeof $ === 'function' && $('.list-item .rating').length > 0")));
        // A card the carousel shows (it keeps copies of its cards out of view at either side).
        const int card = eval(QStringLiteral("(function(){var c=$('.list-item').toArray();for(var i=0;i<c.length;i++){"
                                             "var r=c[i].getBoundingClientRect();if(r.left>=0&&r.right<=innerWidth&&"
                                             "r.width>0){return i;}}return -1;})()"))
                             .toInt();
        ASSERT_GE(card, 0);
        // Clicking the title of that card must make exactly one call, a detail call.
        const QJsonArray fromTitle = pointerClick(QStringLiteral(".list-item .title-books"), card);
        ASSERT_EQ(fromTitle.size(), 1);
        EXPECT_EQ(fromTitle[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("detail"));
        // Clicking the card's stars must make exactly the same call as clicking its title.
        EXPECT_EQ(pointerClick(QStringLiteral(".list-item .rating-container"), card), fromTitle);
        EXPECT_EQ(eval(QStringLiteral("getComputedStyle($('.list-item .rating-container')[0]).cursor")).toString(),
                  QStringLiteral("pointer"))
            << "the card's own pointer over its stars";
        pointerClick(QStringLiteral(".btn-filter"));
        ASSERT_TRUE(becomes(QStringLiteral("$('.search-panel').hasClass('open')")));
        // Entry 4 of the reopened menu makes the concept Kalimat. The account checks below expect
        // this choice to survive.
        pointerClick(QStringLiteral(".search-panel .dropdown-menu a"), 4);
        EXPECT_EQ(text(QStringLiteral("#search_concept")), QStringLiteral("Kalimat"));

        // A hovered tab takes the library's hover colour exactly where the tab is drawn, not beyond it.
        const QVariantMap tab =
            eval(QStringLiteral("(function(){var a=$('.category-list li a')[0];a.scrollIntoView({block:'center'});"
                                "var r=a.getBoundingClientRect();return {left:r.left,right:r.right,top:r.top,"
                                "bottom:r.bottom};})()"))
                .toMap();
        // QRect's right and bottom are inclusive, so 1 is taken off the rounded edges to keep the
        // rectangle inside the tab.
        const QRect drawn(QPoint(qRound(tab.value(QStringLiteral("left")).toDouble()),
                                 qRound(tab.value(QStringLiteral("top")).toDouble())),
                          QPoint(qRound(tab.value(QStringLiteral("right")).toDouble()) - 1,
                                 qRound(tab.value(QStringLiteral("bottom")).toDouble()) - 1));
        // The pointer is moved to the centre of the tab, so the tab's hover style applies.
        QTest::mouseMove(probe().view().focusProxy(), drawn.center());
        ASSERT_TRUE(becomes(QStringLiteral("$('.category-list li:hover').length === 1")));
        // A short pause after hover begins, before the colour is read and the view is grabbed.
        QTest::qWait(200);
        const QString hoverColour =
            eval(QStringLiteral("getComputedStyle($('.category-list li')[0]).backgroundColor")).toString();
        const QImage shown = probe().view().grab().toImage();
        const auto css = [](QRgb pixel) {
            return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
        };
        // A pixel 2 px inside the tab's top-left corner must show the hover colour, and one 3 px
        // to the right of the tab must not.
        EXPECT_EQ(css(shown.pixel(drawn.left() + 2, drawn.top() + 2)), hoverColour) << "the tab itself";
        EXPECT_NE(css(shown.pixel(drawn.right() + 3, drawn.top() + 2)), hoverColour) << "the gap beside it";
        EXPECT_NE(hoverColour, QStringLiteral("rgba(0, 0, 0, 0)"));

        // The account menu's links (empty targets) leave the page as it was: no reload, no second
        // introduction, the chosen concept kept.
        const int loads = probe().loads();
        // A marker on the window survives only if the same document is still shown after the
        // click.
        eval(QStringLiteral("window.pageKept = true; true"));
        // Opening the account menu with the pointer.
        pointerClick(QStringLiteral(".login-wrap > a"));
        ASSERT_TRUE(becomes(QStringLiteral("$('.login-inner').is(':visible')")));
        // The account link makes only the account call.
        EXPECT_EQ(pointerClick(QStringLiteral(".login-inner a")), QJsonArray{call("account", {})});
        // A whole second for any reload or navigation to happen before the load count and the
        // marker are checked.
        QTest::qWait(1000);
        EXPECT_EQ(probe().loads(), loads);
        EXPECT_TRUE(eval(QStringLiteral("window.pageKept === true")).toBool()) << "the same document";
        EXPECT_FALSE(eval(QStringLiteral("$('#myModal').hasClass('in')")).toBool());
        EXPECT_EQ(text(QStringLiteral("#search_concept")), QStringLiteral("Kalimat"));
    }
    // Puts back the view size that the other tests are run with.
    probe().view().resize(1280, 900);
}

// Every button looks the same focused, pressed or (the filter button) open as it does at rest: the
// library's colours, or the page's own, never Bootstrap's darker blue, green or grey.
TEST_F(PageFixture, buttonsKeepTheirColoursWhenFocusedPressedOrOpen)
{
    lib().setHomeContentJson(lib().HomeRequest(1));
    lib().setBannerJson(lib().BannerRequest());
    lib().setDetailContentJson(lib().DetailContentRequest(QStringLiteral("1003")));
    // A button's look is its computed background, top border colour and text colour, joined with "
    // / ", so one comparison covers all three.
    const auto looks = [&](const QString &selector) {
        return eval(QStringLiteral("(function(){var s=getComputedStyle(document.querySelector(%1));"
                                   "return [s.backgroundColor,s.borderTopColor,s.color].join(' / ');})()")
                        .arg(jsonString(selector)))
            .toString();
    };
    // The view's input widget exists once a page is shown.
    const auto input = [&] { return probe().view().focusProxy(); };
    // The view's lower-left corner, two pixels in, lies away from every button tested here and
    // serves as the pointer's resting place.
    const QPoint restingPointer(2, probe().view().height() - 2);
    const struct
    {
        const char *name;
        std::function<void()> write;
        QString selector;
    } buttons[] = {
        {"sign-in", [&] { renderLoginHtmlFile(lib(), probe()); }, QStringLiteral("#btnLogin")},
        {"home more", [&] { renderHomeHtmlFile(lib(), probe(), 1); }, QStringLiteral("#loadMore")},
        {"top chart read",
         [&] {
             // The top chart's reply is set here, by the first chart entry. The entries after it
             // show the chart pages without setting a new reply.
             lib().setChartContentJson(lib().ChartContentRequest(QStringLiteral("topRead"), 1));
             renderTopChart(lib(), probe(), 1);
         },
         QStringLiteral(".list-chart-row .btn-baca")},
        {"top chart more", [&] { renderTopChart(lib(), probe(), 1); }, QStringLiteral("#loadMore")},
        {"last read chart read", [&] { renderLastRead(lib(), probe(), 1); }, QStringLiteral(".list-chart-row button")},
        {"sentence result read",
         [&] {
             lib().setSearchContentJson(lib().SearchKalimatRequest(QStringLiteral("kunang"), 1));
             renderSearchKalimatResult(lib(), probe(), 1, QStringLiteral("kunang"));
         },
         QStringLiteral(".list-chart-row button")},
        {"detail read", [&] { renderDetailContent(lib(), probe(), QStringLiteral("home")); },
         QStringLiteral(".btn-baca")},
    };
    // For each button: show its page, wait for the button, centre it, and read its look at rest
    // with the pointer away. Then compare that look with the focused look, and check the pressed
    // look for the listed shades.
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.name);
        // Set before each page so no introduction opens over the button.
        introductionCounter() = 2;
        show(button.write);
        ASSERT_TRUE(
            becomes(QStringLiteral("typeof $ === 'function' && $(%1).length > 0").arg(jsonString(button.selector))));
        eval(QStringLiteral("document.querySelector(%1).scrollIntoView({block:'center'}); true")
                 .arg(jsonString(button.selector)));
        // The pointer is moved away and given 100 ms, so the resting look is read with no hover
        // style.
        QTest::mouseMove(input(), restingPointer);
        QTest::qWait(100);
        const QString atRest = looks(button.selector);
        // Focus is given by script, with no pointer involved, so the focused look can be compared
        // with the look at rest.
        eval(QStringLiteral("document.querySelector(%1).focus(); true").arg(jsonString(button.selector)));
        EXPECT_EQ(looks(button.selector), atRest) << "focused";
        // Pressed by the pointer, and released where it was pressed: moving away first would drag a link,
        // and a drag runs a loop of its own that only the window system's own pointer ends.
        const QVariantMap spot = eval(QStringLiteral("(function(){var r=document.querySelector(%1)"
                                                     ".getBoundingClientRect();return {x:r.left+r.width/2,"
                                                     "y:r.top+r.height/2};})()")
                                          .arg(jsonString(button.selector)))
                                     .toMap();
        const QPoint centre(qRound(spot.value(QStringLiteral("x")).toDouble()),
                            qRound(spot.value(QStringLiteral("y")).toDouble()));
        // The pointer is moved onto the centre first, then pressed there; the look is read while
        // the button is still held down.
        QTest::mouseMove(input(), centre);
        QTest::mousePress(input(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(100);
        const QString pressed = looks(button.selector);
        // Released at the same centre, then moved back to the resting corner before the next
        // button.
        QTest::mouseRelease(input(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseMove(input(), restingPointer);
        // Under the pointer a button may show its hover shade; pressed it shows no Bootstrap one.
        EXPECT_FALSE(pressed.contains(QStringLiteral("rgb(40, 96, 144)")) ||
                     pressed.contains(QStringLiteral("rgb(68, 157, 68)")) ||
                     pressed.contains(QStringLiteral("rgb(32, 77, 116)")) ||
                     pressed.contains(QStringLiteral("rgb(57, 132, 57)")))
            << pressed.toStdString();
    }

    // The filter button, open, looks as it does under the pointer.
    show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
    // After the loop the home page is shown again, for the filter button.
    ASSERT_TRUE(becomes(QStringLiteral("typeof $ === 'function' && $('.btn-filter').length > 0")));
    // A temporary element is given the library's accent colour, and the browser's computed colour
    // turns it into the rgb() form that looks() reports. The element stays in the page.
    const QString accent = eval(QStringLiteral("(function(){var d=document.createElement('i');d.style.color=%1;"
                                               "document.body.appendChild(d);return getComputedStyle(d).color;})()")
                                    .arg(jsonString(QString::fromStdString(
                                        lib().ClientJson()["data"]["warna_button_login"].get<std::string>()))))
                               .toString();
    // The filter menu is opened with a real click.
    pointerClick(QStringLiteral(".btn-filter"));
    ASSERT_TRUE(becomes(QStringLiteral("$('.search-panel').hasClass('open')")));
    // The pointer is moved away, so the look below is the open state and not hover.
    QTest::mouseMove(input(), restingPointer);
    QTest::qWait(100);
    // The open filter button: a white background, a light grey border, and the accent as its text
    // colour.
    EXPECT_EQ(looks(QStringLiteral(".btn-filter")),
              QStringLiteral("rgb(255, 255, 255) / rgb(221, 221, 221) / ") + accent);
}

// A library that sends no usable hover colour still gets a readable hovered tab: white text on a colour.
TEST_F(PageFixture, aHoveredTabStaysReadableWithoutTheLibrarysHoverColour)
{
    // The settings are kept, so the loop can change one member of a copy and restore them all at
    // the end.
    const Json settings = lib().ClientJson();
    lib().setBannerJson(lib().BannerRequest());
    lib().setHomeContentJson(lib().HomeRequest(1));
    // An empty colour, a text that is not a colour, and null.
    for (const Json &hover : {Json(""), Json("bukan;warna{}"), Json(nullptr)}) {
        SCOPED_TRACE(hover.dump());
        Json changed = settings;
        changed["data"]["warna_hover_button_login"] = hover;
        // Only the hover colour differs from the stored settings.
        lib().setClientJson(changed);
        introductionCounter() = 2;
        // With a null member the writer shows one error box and no page, so that case is checked
        // and then skipped.
        if (hover.is_null()) {
            // The null rule: the error box, and no page.
            renderHomeHtmlFile(lib(), probe(), 1);
            EXPECT_EQ(m_boxes.shown().size(), 1u);
            // Forgotten so TearDown does not fail on it.
            m_boxes.forgetShown();
            continue;
        }
        show([&] { renderHomeHtmlFile(lib(), probe(), 1); });
        ASSERT_TRUE(becomes(QStringLiteral("typeof $ === 'function' && $('.category-list li a').length > 0")));
        const QVariantMap tab =
            eval(QStringLiteral("(function(){var a=$('.category-list li a')[0];a.scrollIntoView({block:'center'});"
                                "var r=a.getBoundingClientRect();return {x:r.left+r.width/2,y:r.top+r.height/2};})()"))
                .toMap();
        // The pointer is moved to the centre of the first tab.
        QTest::mouseMove(probe().view().focusProxy(), QPoint(qRound(tab.value(QStringLiteral("x")).toDouble()),
                                                             qRound(tab.value(QStringLiteral("y")).toDouble())));
        ASSERT_TRUE(becomes(QStringLiteral("$('.category-list li:hover').length === 1")));
        QTest::qWait(200);
        const QStringList colours =
            eval(QStringLiteral("(function(){var l=$('.category-list li')[0], a=$('.category-list li a')[0];"
                                "return [getComputedStyle(l).backgroundColor, getComputedStyle(a).color];})()"))
                .toStringList();
        ASSERT_EQ(colours.size(), 2);
        // The hovered tab's text is white.
        EXPECT_EQ(colours[1], QStringLiteral("rgb(255, 255, 255)"));
        // The tab's background falls back to one fixed colour, both for the empty value and for
        // the invalid one.
        EXPECT_EQ(colours[0], QStringLiteral("rgb(57, 121, 182)")) << "the program's own hover colour";
        // The pointer leaves the tab, so the next case starts without hover.
        QTest::mouseMove(probe().view().focusProxy(), QPoint(4, probe().view().height() - 4));
    }
    // Puts back the settings that every later test reads its colours from.
    lib().setClientJson(settings);
}

// Every page kind under the pointer, at the widths of the library's screens: every link, button, menu
// entry and card a member can see is drawn where it is (nothing covers its centre, which lies inside the
// window), and one control of each `app` call takes a real click and makes that call.
TEST_F(PageFixture, everyControlOfEveryPageTakesARealClick)
{
    // Every reply a page needs is set before the loop. The chart and search replies are kept in
    // locals because two pages share each stored reply; those pages set their own right before
    // rendering.
    lib().setBannerJson(lib().BannerRequest());
    lib().setHomeContentJson(lib().HomeRequest(1));
    lib().setHomeDetailJson(lib().HomeDetailRequest(QStringLiteral("201")));
    lib().setCategoryJson(lib().CategoryRequest());
    lib().setCategoryContentJson(lib().CategoryContentRequest(QStringLiteral("1"), QStringLiteral("11")));
    lib().setDetailContentJson(lib().DetailContentRequest(QStringLiteral("1003")));
    const Json topRead = lib().ChartContentRequest(QStringLiteral("topRead"), 1);
    const Json titles = lib().SearchContentRequest(QStringLiteral("Semua"), QStringLiteral("a"), 1);
    const Json sentences = lib().SearchKalimatRequest(QStringLiteral("kunang"), 1);
    const struct
    {
        const char *name;
        std::function<void()> write;
        // Pages with the header also get their concept menu and account menu swept and clicked.
        bool header; // with the concept and account menus
    } pages[] = {
        {"login", [&] { renderLoginHtmlFile(lib(), probe()); }, false},
        {"home", [&] { renderHomeHtmlFile(lib(), probe(), 1); }, true},
        {"section", [&] { renderHomeDetailHtmlFile(lib(), probe(), QStringLiteral("Seksi")); }, false},
        {"category", [&] { renderCategoryHtmlFile(lib(), probe()); }, false},
        {"listing", [&] { renderCategoryContent(lib(), probe(), QStringLiteral("Sastra")); }, false},
        {"top chart",
         [&] {
             lib().setChartContentJson(topRead);
             renderTopChart(lib(), probe(), 1);
         },
         true},
        {"last read", [&] { renderLastRead(lib(), probe(), 1); }, true},
        {"last viewed", [&] { renderLastView(lib(), probe(), 1); }, true},
        {"detail", [&] { renderDetailContent(lib(), probe(), QStringLiteral("search")); }, false},
        {"title results",
         [&] {
             lib().setSearchContentJson(titles);
             renderSearchResult(lib(), probe(), 1, QStringLiteral("a"), QStringLiteral("Semua"));
         },
         true},
        {"sentence results",
         [&] {
             lib().setSearchContentJson(sentences);
             renderSearchKalimatResult(lib(), probe(), 1, QStringLiteral("kunang"));
         },
         true},
    };
    // Marks each control a member can see with data-sweep, and gives those whose centre shows something
    // else, or lies outside the window. Carousel copies and slides out of view are not controls.
    const QString sweep = QStringLiteral(R"js((function(scope){
        var bad=[], seen=0, els=document.querySelectorAll(scope+' a,'+scope+' button,'+scope+' [onclick],'+scope+' .list-item');
        for (var i=0;i<els.length;i++) {
            var e=els[i]; e.removeAttribute('data-sweep');
            if (e.closest('.slick-cloned')) continue;
            var slide=e.closest('.slick-slide'); if (slide && !slide.classList.contains('slick-active')) continue;
            var st=getComputedStyle(e), r=e.getBoundingClientRect();
            if (st.visibility=='hidden' || r.width<1 || r.height<1 || (!e.offsetParent && st.position!='fixed')) continue;
            if (!e.closest('.dropdown-menu')) e.scrollIntoView({block:'center',inline:'nearest'});
            r=e.getBoundingClientRect();
            var x=r.left+r.width/2, y=r.top+r.height/2, top=document.elementFromPoint(x,y);
            var inside=x>=0&&y>=0&&x<innerWidth&&y<innerHeight;
            seen++; e.setAttribute('data-sweep', String(i));
            if (!inside || !top || !(top===e || e.contains(top)))
                bad.push((e.className||e.tagName)+' "'+e.textContent.trim().slice(0,30)+'" '+(inside?'covered by '+(top?top.tagName+'#'+top.id+'.'+top.className:'nothing'):'outside'));
        }
        if (document.documentElement.scrollWidth > innerWidth) bad.push('the page is wider than the window');
        return {seen:seen, bad:bad};
    })(%1))js");
    // While a menu is open the rest of the page lies under the page's overlay: only the menu is swept.
    const auto sweepNow = [&](const char *what, const QString &scope = QStringLiteral("body")) {
        // Runs the sweep inside the given scope. At least one control must be seen, and the list
        // of problems must be empty; it is joined into one text so a failure prints them all.
        const QVariantMap result = eval(sweep.arg(jsonString(scope))).toMap();
        EXPECT_GT(result.value(QStringLiteral("seen")).toInt(), 0) << what;
        EXPECT_EQ(result.value(QStringLiteral("bad")).toStringList().join(QLatin1Char('\n')).toStdString(), "") << what;
    };
    const QSize screens[] = {{1281, 800}, {1366, 768}};
    for (const QSize &screen : screens) {
        // Every page is checked at both widths, and the size is put back at the end of the test.
        probe().view().resize(screen);
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(page.name) + " at " + std::to_string(screen.width()));
            // No introduction opens over any page.
            introductionCounter() = 2;
            show(page.write);
            // The test waits for the document to be complete and for jQuery, since the page's
            // scripts place parts of the layout.
            ASSERT_TRUE(becomes(QStringLiteral("typeof $ === 'function' && document.readyState === 'complete'")));
            // The banner turns every two seconds until a pointer rests on it. A member's pointer holds it
            // still before the click; here the sweep comes first, so the banner is held before it, or a slow
            // run clicks a slide that has since moved out of the window.
            eval(QStringLiteral("if ($.fn.slick) { $('.slick-slider').slick('slickPause'); } true"));
            // Also waits until no slider is moving, so positions measured now still hold when
            // clicked.
            ASSERT_TRUE(becomes(
                QStringLiteral("$('.slick-slider').toArray().every(function(s){ return !s.slick.animating; })")));
            // The pointer rests on the page's lower left corner, away from the avatar whose hover opens
            // the account menu over the page. The menu may still be fading out after the pointer left it:
            // the sweep would take its entries for controls that are gone by the time they are clicked.
            QTest::mouseMove(probe().view().focusProxy(), QPoint(4, screen.height() - 4));
            // 300 ms for the pointer move to reach the page before the test checks that the
            // account menu has closed.
            QTest::qWait(300);
            ASSERT_TRUE(becomes(QStringLiteral("!$('.login-inner').is(':visible')")));
            // The whole body is swept, and the sweep leaves data-sweep ids on the controls it saw.
            sweepNow("page");
            // One control of each call, clicked by the pointer.
            const QVariantList firsts = eval(QStringLiteral(R"js((function(){var done={}, out=[];
                    document.querySelectorAll('[data-sweep][onclick]').forEach(function(e){
                        var m=/app\.(\w+)/.exec(e.getAttribute('onclick')); if (!m || done[m[1]]) return;
                        done[m[1]]=true; out.push([e.getAttribute('data-sweep'), m[1]]);});
                    return out;})())js"))
                                            .toList();
            for (const QVariant &entry : firsts) {
                const QString sweepId = entry.toList().value(0).toString();
                const QString function = entry.toList().value(1).toString();
                // logout is reached only through the account menu, which is closed at this point.
                if (function == QLatin1String("logout")) {
                    continue; // asked from the account menu below
                }
                // The element is found again by the data-sweep id the sweep gave it.
                const QJsonArray calls = pointerClick(QStringLiteral("[data-sweep=\"%1\"]").arg(sweepId));
                // The first recorded call must have the name found in the onclick. Later calls
                // from the same click are not checked.
                EXPECT_TRUE(!calls.isEmpty() &&
                            calls[0].toObject().value(QStringLiteral("name")).toString() == function)
                    << function.toStdString() << " gave " << QJsonDocument(calls).toJson().toStdString();
                // A click that opened the introduction or a menu is undone before the next.
                eval(QStringLiteral("$('.modal').modal('hide'); $('.open').removeClass('open'); true"));
            }
            // Header pages: the concept menu is opened and swept on its own. An entry is chosen,
            // and the Penerbit label that follows is checked. Then the account menu is opened and
            // swept, and menus are closed by removing 'open'.
            if (page.header) {
                pointerClick(QStringLiteral(".btn-filter"));
                ASSERT_TRUE(becomes(QStringLiteral("$('.search-panel').hasClass('open')")));
                sweepNow("concept menu open", QStringLiteral(".search-panel"));
                screenshot(QStringLiteral("%1-%2-concepts").arg(QLatin1String(page.name)).arg(screen.width()));
                pointerClick(QStringLiteral(".search-panel .dropdown-menu a[href='#its_equal']"));
                EXPECT_EQ(text(QStringLiteral("#search_concept")), QStringLiteral("Penerbit"));
                pointerClick(QStringLiteral(".login-wrap > a"));
                ASSERT_TRUE(becomes(QStringLiteral("$('.login-inner').is(':visible')")));
                sweepNow("account menu open", QStringLiteral(".login-wrap"));
                screenshot(QStringLiteral("%1-%2-account").arg(QLatin1String(page.name)).arg(screen.width()));
                eval(QStringLiteral("$('.open').removeClass('open'); true"));
            } else {
                // Pages without a header are grabbed once, with no menu open.
                screenshot(QStringLiteral("%1-%2").arg(QLatin1String(page.name)).arg(screen.width()));
            }
        }
    }
    // Puts back the view size that the other tests are run with.
    probe().view().resize(1280, 900);
}

} // namespace
} // namespace enarvi
