// Start-up as the member meets it: from the start of the program's process until the sign-in page asks
// for the library's logo, against a bare Qt WebEngine program showing the very same sign-in page (a
// copy of the page files our program wrote), both as whole processes against one demo service, turn
// about. The logo request is the moment the page is laid out and asking for its pictures.
#include "DemoService.h"
#include "Ratio.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace enarvi {
namespace {

using Clock = std::chrono::steady_clock;

demo::DemoService &service()
{
    static demo::DemoService instance;
    static const bool started = instance.start();
    (void)started;
    return instance;
}

std::optional<Clock::time_point> requestTime(const std::string &pathStart)
{
    for (const demo::RecordedRequest &request : service().requests()) {
        if (request.path.starts_with(pathStart)) {
            return request.at;
        }
    }
    return std::nullopt;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Run
{
    double signIn = 0;   // process start to the logo request
    double version = 0;  // to the version check
    double settings = 0; // to the library settings request
};

// Starts `program` in a fresh data and working folder and waits for the sign-in page's logo request;
// then ends the process and lets its page processes go before the next run.
std::optional<Run> runUntilSignInPage(const QString &program, const QStringList &arguments,
                                      const QString &dataHome = QString())
{
    QTemporaryDir scratch;
    service().clearRequests();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ENARVI_SERVICE_URL"), QString::fromStdString(service().baseUrl()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? scratch.path() : dataHome);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch.path());
    process.setProgram(program);
    process.setArguments(arguments);
    const Clock::time_point start = Clock::now();
    process.start();
    std::optional<Clock::time_point> logo;
    while (!(logo = requestTime("/prod/img/logo/")) && Clock::now() - start < std::chrono::seconds(30)) {
        QThread::usleep(500);
    }
    process.terminate();
    process.waitForFinished(5000);
    QThread::msleep(300);
    if (!logo) {
        return std::nullopt;
    }
    Run run{millisecondsBetween(start, *logo)};
    if (const auto version = requestTime("/api/wl/checkAppVersion")) {
        run.version = millisecondsBetween(start, *version);
    }
    if (const auto settings = requestTime("/api/wl/mitra")) {
        run.settings = millisecondsBetween(start, *settings);
    }
    return run;
}

// The sign-in page files our program writes, copied once for the bare program.
const QString &signInPageCopy()
{
    static QTemporaryDir copy;
    static const QString page = [] {
        QTemporaryDir dataHome;
        QProcess process;
        // Our program removes its data folder at exit: copy it while the page is up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ENARVI_SERVICE_URL"), QString::fromStdString(service().baseUrl()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dataHome.path());
        service().clearRequests();
        process.start(QStringLiteral(ENARVI_PROGRAM), {});
        const Clock::time_point start = Clock::now();
        while (!requestTime("/prod/img/logo/") && Clock::now() - start < std::chrono::seconds(30)) {
            QThread::msleep(5);
        }
        const QString folder = QDir(dataHome.path()).filePath(QStringLiteral("BJN60783y1"));
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), folder + QStringLiteral("/."), copy.path()});
        process.terminate();
        process.waitForFinished(5000);
        return QDir(copy.path()).filePath(QStringLiteral("login.html"));
    }();
    return page;
}

void BM_ProcessStartToSignInPage(benchmark::State &state)
{
    const QString page = signInPageCopy();
    if (!QFileInfo::exists(page)) {
        state.SkipWithError("no sign-in page to copy");
        return;
    }
    static int turn = 0;
    double oursMs = 0;
    double peerMs = 0;
    Run ours;
    for (auto _ : state) {
        const auto runOurs = [&] {
            const auto run = runUntilSignInPage(QStringLiteral(ENARVI_PROGRAM), {});
            ours = run.value_or(Run{});
            return run.has_value();
        };
        const auto runPeer = [&] {
            const auto run = runUntilSignInPage(QStringLiteral(ENARVI_BARE_VIEW), {page});
            peerMs = run ? run->signIn : 0;
            return run.has_value();
        };
        const bool peerFirst = turn++ % 2 == 1;
        const bool ok = peerFirst ? runPeer() && runOurs() : runOurs() && runPeer();
        if (!ok) {
            state.SkipWithError("a program did not reach the sign-in page");
            break;
        }
        oursMs = ours.signIn;
        state.SetIterationTime(oursMs / 1000.0);
    }
    state.counters[bench::kPairedPeer] = benchmark::Counter(peerMs);
    state.counters["version_ms"] = benchmark::Counter(ours.version);
    state.counters["settings_ms"] = benchmark::Counter(ours.settings);
}
BENCHMARK(BM_ProcessStartToSignInPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15);

const bool registered = [] {
    bench::comparePaired("BM_ProcessStartToSignInPage/iterations:1/repeats:15/manual_time",
                         "bare Qt WebEngine program, same sign-in page", 1.3);
    return true;
}();

} // namespace
} // namespace enarvi
