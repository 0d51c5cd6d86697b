// The service client core against its peers: rebuilding the data folder against `unzip -q`, and one
// request round trip against a bare libcurl request of the same address.
#include "DemoService.h"
#include "Ratio.h"
#include "service/DataFolder.h"
#include "service/OrveloLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>

namespace enarvi {
namespace {

// The folder is static, so both file benchmarks share one scratch root that lasts until the
// program exits and is then removed.
QString scratchFolder()
{
    static QTemporaryDir scratch;
    return scratch.path();
}

void BM_DataFolderRebuild(benchmark::State &state)
{
    // The folder is made once before the loop, so each timed rebuild starts from what the previous
    // iteration left.
    const QString folder = scratchFolder() + QStringLiteral("/ours/BJN60783y1");
    QDir().mkpath(folder);
    for (auto _ : state) {
        rebuildDataFolder(folder);
    }
}
BENCHMARK(BM_DataFolderRebuild)->Unit(benchmark::kMillisecond);

void BM_UnzipTool(benchmark::State &state)
{
    const QString archive = scratchFolder() + QStringLiteral("/view.zip");
    // QFile::copy does not overwrite an existing file, so a leftover archive is removed first.
    QFile::remove(archive);
    QFile::copy(QString::fromLatin1(kViewerArchiveResource), archive);
    const QString folder = scratchFolder() + QStringLiteral("/peer");
    // The removal is part of each timed command, as are the shell's start and unzip's writing into
    // an empty folder.
    const std::string command = "rm -rf '" + folder.toStdString() + "' && unzip -q '" + archive.toStdString() +
                                "' -d '" + folder.toStdString() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond);

void BM_ClientRoundTrip(benchmark::State &state)
{
    // The service and client are set up outside the loop, so only the request round trip is timed.
    demo::DemoService service;
    service.start();
    TOrveloLib lib({.baseUrl = service.baseUrl(), .prepareDataFolder = false});
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.checkAppVersionRequest());
    }
}
BENCHMARK(BM_ClientRoundTrip)->Unit(benchmark::kMicrosecond);

// Returning the full byte count tells libcurl the data was consumed; a smaller count would make it
// abort the transfer.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

void BM_BareCurlRoundTrip(benchmark::State &state)
{
    demo::DemoService service;
    service.start();
    const std::string url = service.baseUrl() + "/api/wl/checkAppVersion";
    const char fields[] = "kode=BJN60783y1&os=WIN&versi=4";
    for (auto _ : state) {
        // A fresh easy handle each iteration means no connection is carried over from the last
        // one.
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fields);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(BM_BareCurlRoundTrip)->Unit(benchmark::kMicrosecond);

const bool registered = [] {
    // Registered during static initialisation, before any benchmark runs; each first name's time
    // is held against the second's within the given ratio.
    bench::compare("BM_DataFolderRebuild", "BM_UnzipTool", 1.2);
    bench::compare("BM_ClientRoundTrip", "BM_BareCurlRoundTrip", 1.1);
    return true;
}();

} // namespace
} // namespace enarvi
