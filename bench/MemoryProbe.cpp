// Proportional set size of the whole process tree with all seven views holding pages:
//   memory_probe client SERVICE_URL COPY_FOLDER   the client, signed in, each view showing its page
//   memory_probe bare COPY_FOLDER                 seven bare views showing the same page files
//   memory_probe loans SERVICE_URL CYCLES         the client, signed in, borrowing the 1208-page book, turning
//                                                 five pages and returning it, CYCLES times over
// Prints "pss_kib N" (loans: "pss_signed_in", "pss_after_3" and "pss_after_last" too). bench/memory.sh runs
// them and reports the ratios.
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "ViewDriver.h"
#include "app/LibraryController.h"
#include "app/MainWindow.h"
#include "app/OutboxSender.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "reader/PageTextStore.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>

#include <cstdio>

namespace {

using namespace enarvi;

// The first page is the one view 1 reaches after signing in. The other six follow the order of the
// messages in client(), and bare() loads all seven.
const QStringList kPages = {QStringLiteral("index.html"),           QStringLiteral("index_detail.html"),
                            QStringLiteral("detail.html"),          QStringLiteral("category.html"),
                            QStringLiteral("category_detail.html"), QStringLiteral("topChart.html"),
                            QStringLiteral("search_result.html")};

// Reads the Pss line of smaps_rollup, in KiB. For "Pss:   123456 kB", mid(4) trimmed and split
// gives "123456". An unreadable file, for example when the process has already ended, counts as 0.
long long pssOf(int pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Each thread keeps its own children file, so every thread's list is merged. Entries are separated
// by spaces, and blank pieces, such as one after a trailing space, are skipped.
QList<int> children(int pid)
{
    QList<int> result;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &child : file.readAll().split(' ')) {
                if (!child.trimmed().isEmpty()) {
                    result.append(child.trimmed().toInt());
                }
            }
        }
    }
    return result;
}

// Sums the process and all its descendants recursively, so the web engine's helper processes are
// counted too.
long long treePss(int pid)
{
    long long total = pssOf(pid);
    for (const int child : children(pid)) {
        total += treePss(child);
    }
    return total;
}

// qWait keeps handling events for three seconds, so pages finish settling before the tree is
// measured.
void settleAndReport()
{
    QTest::qWait(3000);
    std::printf("pss_kib %lld\n", treePss(int(QCoreApplication::applicationPid())));
}

void signIn(TFormMain &main)
{
    test::ViewDriver(*main.Chromium(1)).waitForPage(QStringLiteral("login.html"));
    test::ViewDriver(*main.Chromium(1))
        .eval(QStringLiteral("$('#email').val('anggota@lembara.id'); $('#kata_sandi').val('Baca2026'); "
                             "$('#login_form').submit(); true"));
    test::ViewDriver(*main.Chromium(1)).waitForPage(QStringLiteral("index.html"));
    // A loaded home page is not enough. The wait continues until the controller holds home
    // sections.
    test::processUntil([&] { return main.controller().HomeSectionsCount > 0; });
}

int client(const QString &serviceUrl, const QString &copyFolder)
{
    // The data home, the service override and the boxes are declared before Startup, so they
    // outlive it when destroyed in reverse order.
    test::TemporaryDataHome home;
    test::ServiceUrlOverride url(serviceUrl.toStdString());
    test::ScriptedMessageBoxes boxes;
    Startup startup;
    startup.prepare();
    TFormMain &main = *startup.mainWindow();
    signIn(main);
    const std::pair<const char *, QVariantList> messages[] = {
        {"homeDetail", {QStringLiteral("201"), QStringLiteral("Buku Terbaru")}},
        {"detail", {QStringLiteral("1005")}},
        {"loadKategori", {}},
        {"kategoriKonten", {QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("Sastra")}},
        {"topChart", {}},
        {"searching", {QStringLiteral("a"), QStringLiteral("Semua"), 1}},
    };
    // Message i is sent as though from view 1 and lands in view views[i]. That view is then
    // awaited for kPages[i + 1]: for example, "detail" in view 3 shows detail.html.
    const int views[] = {2, 3, 4, 5, 6, 7};
    for (size_t i = 0; i < std::size(messages); ++i) {
        main.controller().ProcessMessageReceived(1, QString::fromLatin1(messages[i].first), messages[i].second);
        test::ViewDriver(*main.Chromium(views[i])).waitForPage(kPages.at(qsizetype(i + 1)));
    }
    const QString data = startup.splash()->orveloLib()->DataPath();
    // Copying "data/." copies the folder's contents, the very page files the bare run later loads
    // from COPY_FOLDER.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data + QStringLiteral("/."), copyFolder});
    settleAndReport();
    return 0;
}

long long settledPss()
{
    QTest::qWait(3000);
    return treePss(int(QCoreApplication::applicationPid()));
}

// A day at the library: the same big book borrowed, read a little and returned, over and over. What a
// returned book took must come back.
int loans(const QString &serviceUrl, int cycles)
{
    // The same setup order as client(): everything these objects provide must outlive Startup.
    test::TemporaryDataHome home;
    test::ServiceUrlOverride url(serviceUrl.toStdString());
    test::ScriptedMessageBoxes boxes;
    boxes.answerAtOnce();
    Startup startup;
    startup.prepare();
    TFormMain &main = *startup.mainWindow();
    signIn(main);
    main.controller().outboxSender().setInterval(3600 * 1000);
    TReaderPanel &reader = main.reader();
    // This baseline is taken after signing in and before any loan, so later figures show what the
    // loans left behind.
    std::printf("pss_signed_in %lld\n", settledPss());
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        int ended = 0;
        // The lambda captures this cycle's local `ended`, so it is disconnected before that
        // variable goes out of scope.
        const auto connection =
            QObject::connect(&main.controller(), &LibraryController::openingEnded, [&ended] { ++ended; });
        // Boxes take their first button: the loan goes on from the saved page, the return is confirmed.
        main.controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1047")});
        // The 1208-page book is allowed up to 120 seconds to open.
        test::processUntil([&] { return ended > 0; }, std::chrono::seconds(120));
        QObject::disconnect(connection);
        PdfView *view = reader.viewOf(reader.activeSlot());
        // Exactly one open book is required. The texts of any boxes shown go to stderr to show
        // what happened instead.
        if (!view || reader.OpenBookCount != 1) {
            std::fprintf(stderr, "cycle %d: the book did not open: %s\n", cycle,
                         qPrintable(boxes.texts().join(QLatin1Char('|'))));
            return 1;
        }
        for (int page = 1; page <= 5; ++page) {
            reader.btnNextClick();
            // Each page must render before the next click, so all five pages are really drawn.
            test::processUntil([&] { return view->isRendered(view->pageIndex()); });
        }
        // A member reads for a while: meanwhile every page's text is read ahead for the search.
        const auto texts = view->textStore();
        // The text store may be null, and then the wait runs to its 120-second limit.
        test::processUntil([&] { return texts && texts->pagesRead() >= texts->pageCount(); },
                           std::chrono::seconds(120));
        reader.btnReturnClick();
        // Both the closing of the book and its pending uploads must finish before the cycle
        // counts. Otherwise the cycle fails with exit code 1.
        if (!test::processUntil([&] { return !reader.hasOpenBook() && !reader.uploadsPending(); })) {
            std::fprintf(stderr, "cycle %d: the book did not go back\n", cycle);
            return 1;
        }
        if (cycle == 3) {
            std::printf("pss_after_3 %lld\n", settledPss());
        }
        // Progress goes to stderr. Flushing stdout makes printed figures reach a pipe as they are
        // written.
        std::fprintf(stderr, "cycle %d: tree %lld KiB, program %lld KiB\n", cycle,
                     treePss(int(QCoreApplication::applicationPid())), pssOf(int(QCoreApplication::applicationPid())));
        std::fflush(stdout);
    }
    std::printf("pss_after_last %lld\n", settledPss());
    return 0;
}

// The views stay in the vector until return, so all seven hold their pages when measured.
int bare(const QString &folder)
{
    std::vector<std::unique_ptr<QWebEngineView>> views;
    int finished = 0;
    for (const QString &page : kPages) {
        auto view = std::make_unique<QWebEngineView>();
        view->resize(1280, 800);
        // Every finished load counts, whether it succeeded or not.
        QObject::connect(view.get(), &QWebEngineView::loadFinished, [&finished] { ++finished; });
        view->load(QUrl::fromLocalFile(folder + QLatin1Char('/') + page));
        view->show();
        views.push_back(std::move(view));
    }
    test::processUntil([&] { return finished >= int(kPages.size()); });
    settleAndReport();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The argument counts include the program name. Any other form prints the usage and returns 2.
    if (args.size() == 4 && args.at(1) == QLatin1String("client")) {
        return client(args.at(2), args.at(3));
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("loans")) {
        // A CYCLES value that is not a number becomes 0. No loans run then, and only the signed-in
        // and final figures are printed.
        return loans(args.at(2), args.at(3).toInt());
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("bare")) {
        return bare(args.at(2));
    }
    std::fprintf(stderr, "usage: memory_probe client SERVICE_URL COPY_FOLDER | bare COPY_FOLDER | "
                         "loans SERVICE_URL CYCLES\n");
    return 2;
}
