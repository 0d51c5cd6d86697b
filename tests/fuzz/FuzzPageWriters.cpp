// Every page writer fed arbitrary replies: the pages stay well-formed and reply text never becomes script.
#include "PageOracle.h"
#include "core/MessageBoxes.h"
#include "pages/Browser.h"
#include "pages/IntroductionCounter.h"
#include "pages/PageWriter.h"
#include "service/OrveloLib.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

using namespace enarvi;

// Answers Ok to every box, so a writer that reports a problem returns at once instead of waiting
// for a click.
class QuietBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(BoxKind, const QString &, BoxButtons, const QString &) override { return BoxAnswer::Ok; }
};

// Loads nothing and keeps every script it is asked to run, so the harness can match each one
// against the allowed forms.
class ScriptRecorder final : public Browser
{
public:
    void load(const QUrl &) override {}
    void reload() override {}
    void runScript(const QString &script) override { scripts.append(script); }
    QStringList scripts;
};

// file is the page name in the client's data folder; store puts a reply where write will read it,
// and write renders that page and may run scripts in the browser.
struct Writer
{
    const char *file;
    std::function<void(TOrveloLib &, Browser &)> write;
    std::function<void(TOrveloLib &, const Json &)> store;
};

// Every book field holds the same value, so fuzz text reaches each field a writer reads.
Json book(const Json &v)
{
    return Json{{"id_konten", v}, {"img", v},       {"judul", v},   {"penulis", v}, {"penerbit", v},
                {"isbn", v},      {"sinopsis", v},  {"stok", v},    {"qty", v},     {"nilai_rate", v},
                {"id", v},        {"halaman", v},   {"hal_txt", v}, {"hal_idx", v}, {"tahun_terbit", v},
                {"kategori", v},  {"cover_file", v}};
}

// A reply of every shape the writers read, with the fuzz text in every place a value goes.
Json replyAround(const Json &v)
{
    // One department with one category and one sub-category, enough for the category writer to
    // walk each level.
    Json department = {
        {"id_departemen", v},
        {"nama_departemen", v},
        {"total_kategori", 1},
        {"data_kategori",
         Json::array({{{"id_kategori", v},
                       {"nama_kategori", v},
                       {"data_sub_kategori", Json::array({{{"id_sub_kategori", v}, {"nama_sub_kategori", v}}})}}})}};
    // code and the numeric counts stay fixed so the reply still reads as a success; data holds a
    // section with rows and also a bare book, so writers reading either shape find one.
    return Json{{"code", "200"},
                {"msg", v},
                {"count", 10},
                {"total", 1},
                {"total_rows", v},
                {"data", Json::array({{{"id", v}, {"judul_section", v}, {"rows", Json::array({book(v)})}}, book(v)})},
                {"data_departemen", Json::array({department})}};
}

TOrveloLib &client()
{
    static QTemporaryDir home;
    // The environment variable must be set before the static client on the next line is built, so
    // that its DataPath lies inside the temporary home; the statics are declared in that order for
    // this reason.
    static const bool env = [] {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        return true;
    }();
    (void)env;
    static TOrveloLib lib({.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = false});
    // Runs on every call, so the folder is made again if it is missing.
    QDir().mkpath(lib.DataPath());
    return lib;
}

std::vector<Writer> &writers()
{
    // index.html and topChart.html are each rendered twice, with arguments 1 and 2, so both calls
    // write into one checked file.
    static std::vector<Writer> list = {
        {"login.html", [](auto &l, auto &b) { renderLoginHtmlFile(l, b); },
         [](auto &l, const Json &r) { l.setClientJson(r); }},
        {"index.html",
         [](auto &l, auto &b) {
             renderHomeHtmlFile(l, b, 1);
             renderHomeHtmlFile(l, b, 2);
         },
         [](auto &l, const Json &r) {
             l.setHomeContentJson(r);
             l.setBannerJson(r);
         }},
        {"index_detail.html", [](auto &l, auto &b) { renderHomeDetailHtmlFile(l, b, QStringLiteral("<b>t</b>")); },
         [](auto &l, const Json &r) { l.setHomeDetailJson(r); }},
        {"category_detail.html", [](auto &l, auto &b) { renderCategoryContent(l, b, QStringLiteral("k")); },
         [](auto &l, const Json &r) { l.setCategoryContentJson(r); }},
        {"category.html", [](auto &l, auto &b) { renderCategoryHtmlFile(l, b); },
         [](auto &l, const Json &r) { l.setCategoryJson(r); }},
        {"topChart.html",
         [](auto &l, auto &b) {
             renderTopChart(l, b, 1);
             renderTopChart(l, b, 2);
         },
         [](auto &l, const Json &r) { l.setChartContentJson(r); }},
        {"detail.html", [](auto &l, auto &b) { renderDetailContent(l, b, QStringLiteral("chart")); },
         [](auto &l, const Json &r) {
             // Any reply, object or not: the harness must not be what fails.
             const Json data = r.is_object() ? r.value("data", Json()) : Json();
             // With two or more data elements the second is taken, which in replyAround is the
             // bare book; otherwise data is passed on as it stands.
             l.setDetailContentJson(
                 Json{{"code", "200"}, {"data", data.is_array() && data.size() > 1 ? data[1] : data}});
         }},
        {"search_result.html",
         [](auto &l, auto &b) { renderSearchResult(l, b, 2, QStringLiteral("k'\"<"), QStringLiteral("Semua")); },
         [](auto &l, const Json &r) { l.setSearchContentJson(r); }},
        {"search_kalimat_result.html",
         [](auto &l, auto &b) { renderSearchKalimatResult(l, b, 1, QStringLiteral("abc")); },
         [](auto &l, const Json &r) { l.setSearchContentJson(r); }},
    };
    return list;
}

// An empty string when the file is missing or unreadable, which the fuzz entry takes as no page
// written.
QString readPage(const char *file)
{
    QFile page(client().DataPath() + QLatin1Char('/') + QLatin1String(file));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// The number of scripts each page has of its own, from a harmless rendering.
int expectedScripts(size_t index)
{
    // Counted once with "ok" in every value; any fuzz reply that adds or removes a <script on that
    // page is then a failure.
    static std::vector<int> counts = [] {
        std::vector<int> result;
        ScriptRecorder browser;
        client().setClientJson(Json{{"code", "200"}, {"data", book("ok")}});
        for (Writer &writer : writers()) {
            writer.store(client(), replyAround("ok"));
            writer.write(client(), browser);
            result.push_back(fuzz::countScripts(readPage(writer.file)));
        }
        return result;
    }();
    return counts.at(index);
}

// Prints the problem and traps, so the fuzzer keeps the crashing input with its message.
void check(bool condition, const QString &problem)
{
    if (!condition) {
        fprintf(stderr, "%s\n", qPrintable(problem));
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QuietBoxes boxes;
    setMessageBoxes(&boxes);
    if (size == 0) {
        return 0;
    }
    // The first byte picks the writer; with nine writers a byte of 20 gives 20 % 9 = 2,
    // index_detail.html.
    const size_t which = data[0] % writers().size();
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    // Taken before any fuzz reply is stored, so the baseline never depends on this input.
    const int scripts = expectedScripts(which);

    // The fuzz text as every value of a well-shaped reply, and, when it is JSON, as the reply itself.
    Json parsed = Json::parse(text, nullptr, false);
    std::vector<Json> replies = {replyAround(QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString())};
    if (!parsed.is_discarded()) {
        replies.push_back(parsed);
    }
    for (const Json &reply : replies) {
        Writer &writer = writers()[which];
        // Removing the old page keeps readPage from checking the page a previous input left
        // behind.
        QFile::remove(client().DataPath() + QLatin1Char('/') + QLatin1String(writer.file));
        // The client reply takes the first element of the reply's data when there is one,
        // otherwise a book made of the fuzz text.
        client().setClientJson(Json{
            {"code", "200"},
            {"data", reply.is_object() && reply.contains("data") && reply["data"].is_array() && !reply["data"].empty()
                         ? reply["data"][0]
                         : book(text)}});
        writer.store(client(), reply);
        // Reset before each rendering so every input starts from the same counter value.
        introductionCounter() = 1;
        ScriptRecorder browser;
        writer.write(client(), browser);
        const QString page = readPage(writer.file);
        // A page that was not written is skipped here, and its scripts are still checked below.
        if (!page.isEmpty()) {
            check(fuzz::checkPage(page, scripts).isEmpty(),
                  QStringLiteral("%1: %2").arg(QLatin1String(writer.file), fuzz::checkPage(page, scripts)));
        }
        // Each script run must be a category refill with a single-quoted escaped string, or a hide
        // or show of #btnMore.
        for (const QString &script : browser.scripts) {
            static const QRegularExpression refill(QStringLiteral(
                R"re(^\$\("#categoryContainer"\)\.html\('([^'"<>&\\\r\n]|\\u[0-9a-f]{4})*'\);$|^\$\("#btnMore"\)\.(hide|show)\(\);?$)re"));
            check(refill.match(script).hasMatch(), QStringLiteral("script: %1").arg(script));
        }
    }
    // The category refill script, from the same reply.
    if (std::string_view(writers()[which].file) == "category.html") {
        ScriptRecorder browser;
        client().setCategoryJson(replyAround(text));
        // The raw fuzz text is passed as the department argument; only the refill form is allowed
        // here.
        renderDept(client(), browser, QString::fromUtf8(text.data(), qsizetype(text.size())));
        for (const QString &script : browser.scripts) {
            static const QRegularExpression refill(
                QStringLiteral(R"re(^\$\("#categoryContainer"\)\.html\('([^'"<>&\\\r\n]|\\u[0-9a-f]{4})*'\);$)re"));
            check(refill.match(script).hasMatch(), QStringLiteral("refill: %1").arg(script));
        }
    }
    return 0;
}
