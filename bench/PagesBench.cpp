// Writing the home page and appending to it, against writing the same bytes with one buffered write.
#include "Ratio.h"
#include "pages/Browser.h"
#include "pages/PageWriter.h"
#include "service/OrveloLib.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace enarvi {
namespace {

// Every browser call does nothing, so the timing covers building and writing the page file without
// any view.
class NoBrowser final : public Browser
{
public:
    void load(const QUrl &) override {}
    void reload() override {}
    void runScript(const QString &) override {}
};

// Builds 10 sections of 20 books each. Section ids run from firstSection, and a book's id is 1000
// + s × 20 + b, so s = 2, b = 5 gives 1045.
Json homeReply(int firstSection)
{
    Json reply = {{"code", "200"}, {"count", 400}, {"total", 10}, {"data", Json::array()}};
    for (int s = 0; s < 10; ++s) {
        Json rows = Json::array();
        for (int b = 0; b < 20; ++b) {
            const std::string id = std::to_string(1000 + s * 20 + b);
            rows.push_back({{"id_konten", id},
                            {"img", "cover-" + id + ".png"},
                            {"judul", "Judul Buku & Cerita Nusantara " + id},
                            {"penulis", "Penulis Lembara " + id},
                            {"stok", "2"},
                            {"qty", "3"},
                            {"nilai_rate", "4"}});
        }
        reply["data"].push_back({{"id", std::to_string(firstSection + s)},
                                 {"judul_section", "Seksi " + std::to_string(firstSection + s)},
                                 {"rows", rows}});
    }
    return reply;
}

// A single static client is shared by every benchmark. Its client and banner replies are set once,
// on the first call, through `ready`.
TOrveloLib &client()
{
    static TOrveloLib lib({.baseUrl = "http://127.0.0.1:9"});
    static const bool ready = [] {
        lib.setClientJson(
            Json::parse(R"({"code":"200","data":{"nama":"Perpustakaan","logo":"l.png","logo_login":"l.png",
            "warna_header":"#fff","warna_button_login":"#2e7d4f","warna_hover_button_login":"#1f5a38",
            "warna_hover_baca":"#d9822b","keterangan_intro":"<p>Halo</p>","foto_intro":"http://x/f.png"}})"));
        lib.setBannerJson(Json::parse(R"({"code":"200","data":[{"img":"b.png","url_link":"https://a.id"}]})"));
        return true;
    }();
    (void)ready;
    return lib;
}

QString indexPath()
{
    return client().DataPath() + QStringLiteral("/index.html");
}

void BM_HomePageFirst(benchmark::State &state)
{
    NoBrowser browser;
    // The home content is page 1 only, so each iteration rewrites the same first page.
    client().setHomeContentJson(homeReply(1));
    for (auto _ : state) {
        renderHomeHtmlFile(client(), browser, 1);
    }
}
BENCHMARK(BM_HomePageFirst)->Unit(benchmark::kMicrosecond);

void writeOnce(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate makes each write replace the file, so every iteration writes the full size from
    // empty.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

void BM_HomePageRawWrite(benchmark::State &state)
{
    NoBrowser browser;
    client().setHomeContentJson(homeReply(1));
    // The page is rendered once to get the writer's exact bytes. Only writing them to a ".raw"
    // sibling is timed, which leaves index.html as the writer made it.
    renderHomeHtmlFile(client(), browser, 1);
    QFile file(indexPath());
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        writeOnce(indexPath() + QStringLiteral(".raw"), bytes);
    }
}
BENCHMARK(BM_HomePageRawWrite)->Unit(benchmark::kMicrosecond);

// Appends of ten pages, early (pages 2-11) or late (pages 22-31) in a home page that grows to 31 pages:
// each append rewrites the whole file, so its cost should follow the file size and nothing worse.
std::vector<Json> appendedPages()
{
    std::vector<Json> pages;
    // Page n gets section ids n × 10 to n × 10 + 9, so page 2 holds 20–29 and page 31 holds
    // 310–319. Page n is found at pages[n - 2].
    for (int page = 2; page <= 31; ++page) {
        pages.push_back(homeReply(page * 10));
    }
    return pages;
}

void BM_HomeAppend(benchmark::State &state)
{
    NoBrowser browser;
    // The list is static, so it is built once and shared by both arguments.
    static const std::vector<Json> pages = appendedPages();
    const int first = int(state.range(0));
    for (auto _ : state) {
        // Setup is untimed: page 1 is written afresh and pages 2 to first − 1 are appended. With
        // argument 22, the file already holds 21 pages before timing starts.
        state.PauseTiming();
        client().setHomeContentJson(homeReply(1));
        renderHomeHtmlFile(client(), browser, 1);
        for (int page = 2; page < first; ++page) {
            client().setHomeContentJson(pages[size_t(page - 2)]);
            renderHomeHtmlFile(client(), browser, page);
        }
        state.ResumeTiming();
        // Only the ten appends are timed: pages 2–11 or pages 22–31. Setting the content before
        // each append is excluded.
        for (int page = first; page < first + 10; ++page) {
            state.PauseTiming();
            client().setHomeContentJson(pages[size_t(page - 2)]);
            state.ResumeTiming();
            renderHomeHtmlFile(client(), browser, page);
        }
    }
}
BENCHMARK(BM_HomeAppend)->Arg(2)->Arg(22)->Unit(benchmark::kMillisecond);

// The same ten file sizes, each written once with one buffered write.
void BM_HomeAppendRawWrites(benchmark::State &state)
{
    NoBrowser browser;
    static const std::vector<Json> pages = appendedPages();
    const int first = int(state.range(0));
    std::vector<QByteArray> files;
    client().setHomeContentJson(homeReply(1));
    renderHomeHtmlFile(client(), browser, 1);
    // This replays the same sequence and keeps the file as it stands after each page from `first`
    // on. The ten saved files then match the sizes of the ten timed appends.
    for (int page = 2; page < first + 10; ++page) {
        client().setHomeContentJson(pages[size_t(page - 2)]);
        renderHomeHtmlFile(client(), browser, page);
        if (page >= first) {
            QFile file(indexPath());
            file.open(QIODevice::ReadOnly);
            files.push_back(file.readAll());
        }
    }
    for (auto _ : state) {
        for (const QByteArray &bytes : files) {
            writeOnce(indexPath() + QStringLiteral(".raw"), bytes);
        }
    }
    // Reports the largest of the ten files, the last one, in KiB.
    state.counters["file_kib"] = double(files.back().size()) / 1024.0;
}
BENCHMARK(BM_HomeAppendRawWrites)->Arg(2)->Arg(22)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    // These names carry no suffix because the benchmarks set no fixed iterations or real time. The
    // appends carry "/2" or "/22" from Arg.
    bench::compare("BM_HomePageFirst", "BM_HomePageRawWrite", 2.0);
    // No figure is set for appends: the early and the late ratio should be about the same (cost follows size).
    bench::compare("BM_HomeAppend/2", "BM_HomeAppendRawWrites/2", 3.0);
    bench::compare("BM_HomeAppend/22", "BM_HomeAppendRawWrites/22", 3.0);
    return true;
}();

} // namespace
} // namespace enarvi
