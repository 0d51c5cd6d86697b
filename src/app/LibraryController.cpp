// The dispatcher: every message of the library pages, checked and turned into its action.
#include "LibraryController.h"

#include "LibraryViewHost.h"
#include "OutboxSender.h"
#include "SystemShell.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "pages/PageWriter.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"

namespace enarvi {

// The outbox sender shares the same library object and is owned by this controller as its Qt
// child.
LibraryController::LibraryController(std::shared_ptr<TOrveloLib> lib, LibraryViewHost &host, QObject *parent)
    : QObject(parent)
    , m_lib(std::move(lib))
    , m_host(host)
    , m_outboxSender(new OutboxSender(m_lib, this))
{
}

LibraryController::~LibraryController() = default;

void LibraryController::setClosing()
{
    MainClosing = true;
    m_outboxSender->signedOut();
    // Dropped, not waited for: a late completion finds MainClosing and does nothing.
    CurrentTask = nullptr;
    // Stops the book download in progress, if any, and forgets it.
    if (m_download) {
        m_download->stop();
        m_download = nullptr;
    }
}

// Runs worker on the library in a BackgroundTask. When the task finishes, store (if set) saves the
// reply, then completion handles it, then taskCompleted is emitted with the name. Stop and
// Terminate first stop the current task. Drop replaces CurrentTask without stopping the old one.
// Unstored leaves CurrentTask alone, so a logout is not tracked there.
BackgroundTask *LibraryController::startTask(const QString &name, const QVariantMap &parameters, Worker worker,
                                             Completion completion, std::function<void(Json)> store, SlotRule slot)
{
    if (CurrentTask && (slot == SlotRule::Stop || slot == SlotRule::Terminate)) {
        // Each task keeps its own reply, so an older one that still ends cannot disturb this one: asking it to
        // stop is enough, and the window never waits for a request.
        CurrentTask->stop();
    }
    // Each task gets its own reply, written by the worker and read in the finished handler.
    auto reply = std::make_shared<Json>();
    auto *task = new BackgroundTask(
        name, parameters,
        [lib = m_lib, worker = std::move(worker), reply](const TaskContext &) { *reply = worker(*lib); }, this);
    connect(task, &BackgroundTask::finished, this,
            [this, task, reply, completion, store = std::move(store), parameters, name] {
                // Deleted later because this handler runs inside the task's own signal.
                task->deleteLater();
                // store can be empty; logout passes none.
                if (store) {
                    store(*reply);
                }
                (this->*completion)(parameters, *reply);
                Q_EMIT taskCompleted(name);
            });
    task->start();
    if (slot != SlotRule::Unstored) {
        CurrentTask = task;
    }
    return task;
}

void LibraryController::showLoading(int browser)
{
    m_host.ShowView(browser);
    m_host.loadPageFile(browser, QStringLiteral("loading.html"));
}

bool LibraryController::refuseWhenThreeBooks()
{
    // m_reader may be null, and then nothing is refused. With three or more books open, a warning
    // is shown and the caller stops.
    if (m_reader && m_reader->OpenBookCount >= 3) {
        showBox(BoxKind::Warning, QStringLiteral("Anda melebihi batas baca sebanyak 3 Buku"));
        return true;
    }
    return false;
}

void LibraryController::startDetail(const QString &id, const QString &from, SlotRule slot, Completion completion,
                                    QVariantMap more)
{
    QVariantMap parameters{{QStringLiteral("id_konten"), id}, {QStringLiteral("from"), from}};
    // The extra parameters, such as "hal_idx" for a sentence read, are added to id_konten and
    // from.
    parameters.insert(more);
    startTask(
        QStringLiteral("detail"), parameters, [id](const TOrveloLib &lib) { return lib.DetailContentRequest(id); },
        completion, [lib = m_lib](Json reply) { lib->setDetailContentJson(std::move(reply)); }, slot);
}

void LibraryController::startChart(const QString &type, int page, SlotRule slot)
{
    startTask(
        QStringLiteral("chartContentRequest"), {{QStringLiteral("type"), type}, {QStringLiteral("page"), page}},
        [type, page](const TOrveloLib &lib) { return lib.ChartContentRequest(type, page); },
        &LibraryController::onChart, [lib = m_lib](Json reply) { lib->setChartContentJson(std::move(reply)); }, slot);
}

void LibraryController::ProcessMessageReceived(int sender, const QString &name, const QVariantList &arguments)
{
    // A missing argument reads as an empty string, because QList::value returns a default value.
    const auto text = [&arguments](int index) { return arguments.value(index).toString(); };
    // Builds a store callback that passes the reply to the given setter of the shared library.
    const auto store = [this](void (TOrveloLib::*setter)(Json)) {
        return [lib = m_lib, setter](Json reply) { ((*lib).*setter)(std::move(reply)); };
    };

    if (name == QLatin1String("login")) {
        m_host.ShowView(1);
        // An empty user name or password stops here with an error box; view 1 has already been
        // shown.
        if (text(0).isEmpty() || text(1).isEmpty()) {
            showBox(BoxKind::Error, QStringLiteral("Nama Pengguna Dan Kata Sandi Wajib Diisi"));
            return;
        }
        // The button is disabled on the page that sent the sign-in, before the loading page replaces it.
        m_host.runScript(sender, QStringLiteral("document.getElementById(\"btnLogin\").disabled = true;"));
        m_host.loadPageFile(1, QStringLiteral("loading.html"));
        const QString username = text(0);
        const QString password = text(1);
        // The password travels to the worker only; it is never kept in the task's parameters.
        startTask(
            QStringLiteral("Login"), {{QStringLiteral("username"), username}},
            [username, password](const TOrveloLib &lib) { return lib.LoginRequest(username, password); },
            &LibraryController::onLogin, store(&TOrveloLib::setUserJson), SlotRule::Drop);
    } else if (name == QLatin1String("logout")) {
        if (showBox(BoxKind::Confirmation, QStringLiteral("Keluar dari akun anda?"), BoxButtons::OkCancel) ==
            BoxAnswer::Ok) {
            startTask(
                QStringLiteral("logout"), {}, [](const TOrveloLib &lib) { return lib.Logoutrequest(); },
                &LibraryController::onLogout, {}, SlotRule::Unstored);
        }
    } else if (name == QLatin1String("account")) {
        showBox(BoxKind::Information, QStringLiteral("Under Construction"));
    } else if (name == QLatin1String("register")) {
        m_host.showRegistration();
    } else if (name == QLatin1String("forgotPass")) {
        m_host.showForgotPassword();
    } else if (name == QLatin1String("loadMore")) {
        // Once every section is loaded, only the sender page's button is hidden and no request is
        // made.
        if (HomeSectionsLoaded >= HomeSectionsCount) {
            m_host.runScript(sender, QStringLiteral("$(\"#btnMore\").hide()"));
            return;
        }
        m_host.runScript(1, QStringLiteral("$(\"#btnMore\").hide();"));
        // Pre-increment: with HomePageIndex at 1, this asks for page 2 and records it.
        const int page = ++HomePageIndex;
        startTask(
            QStringLiteral("HomeContent"), {{QStringLiteral("page"), page}},
            [page](const TOrveloLib &lib) { return lib.HomeRequest(page); }, &LibraryController::onHomeContent,
            store(&TOrveloLib::setHomeContentJson), SlotRule::Drop);
    } else if (name == QLatin1String("homeDetail")) {
        showLoading(2);
        const QString id = text(0);
        startTask(
            QStringLiteral("HomeDetail"), {{QStringLiteral("judul"), text(1)}, {QStringLiteral("id_homepage"), id}},
            [id](const TOrveloLib &lib) { return lib.HomeDetailRequest(id); }, &LibraryController::onSectionList,
            store(&TOrveloLib::setHomeDetailJson), SlotRule::Drop);
    } else if (name == QLatin1String("loadKategori")) {
        showLoading(4);
        renderCategoryHtmlFile(*m_lib, m_host.browser(4));
    } else if (name == QLatin1String("changeDept")) {
        renderDept(*m_lib, m_host.browser(4), text(0));
    } else if (name == QLatin1String("kategoriKonten") || name == QLatin1String("subKategoriKonten")) {
        // Category and sub-category messages share an argument layout (department, id, page, name)
        // but use different parameter keys and requests.
        const bool category = name == QLatin1String("kategoriKonten");
        showLoading(5);
        const QString dept = text(0);
        const QString id = text(1);
        const QVariantMap parameters{
            {QStringLiteral("id_dept"), dept},
            {category ? QStringLiteral("id_kategori") : QStringLiteral("id_sub_kategori"), id},
            {QStringLiteral("page"), text(2)},
            {category ? QStringLiteral("nama_kategori") : QStringLiteral("nama_sub_kategori"), text(3)}};
        if (category) {
            startTask(
                QStringLiteral("CategoryContentRequest"), parameters,
                [dept, id](const TOrveloLib &lib) { return lib.CategoryContentRequest(dept, id); },
                &LibraryController::onCategoryContent, store(&TOrveloLib::setCategoryContentJson), SlotRule::Drop);
        } else {
            startTask(
                QStringLiteral("CategoryContentRequest"), parameters,
                [dept, id](const TOrveloLib &lib) { return lib.SubCategoryContentRequest(dept, id); },
                &LibraryController::onSubCategoryContent, store(&TOrveloLib::setSubCategoryContentJson),
                SlotRule::Drop);
        }
    } else if (name == QLatin1String("topChart") || name == QLatin1String("lastRead") ||
               name == QLatin1String("lastView")) {
        showLoading(6);
        // "topChart" is requested as "topRead"; "lastRead" and "lastView" pass through unchanged.
        const QString type = name == QLatin1String("topChart") ? QStringLiteral("topRead") : name;
        // Only opening the top chart stops the current task; the others drop it.
        startChart(type, 1, name == QLatin1String("topChart") ? SlotRule::Stop : SlotRule::Drop);
    } else if (name == QLatin1String("loadMoreChart") || name == QLatin1String("loadMoreLastRead") ||
               name == QLatin1String("loadMoreLastView")) {
        m_host.runScript(6, QStringLiteral("$(\"#btnMore\").hide()"));
        const QString type = name == QLatin1String("loadMoreChart")      ? QStringLiteral("topRead")
                             : name == QLatin1String("loadMoreLastRead") ? QStringLiteral("lastRead")
                                                                         : QStringLiteral("lastView");
        // For the load-more buttons, the page to fetch comes from the first argument.
        startChart(type, arguments.value(0).toInt(), SlotRule::Drop);
    } else if (name == QLatin1String("detail") || name == QLatin1String("detailFromSection") ||
               name == QLatin1String("detailFromCategory") || name == QLatin1String("detailFromChart") ||
               name == QLatin1String("detailFromSearch")) {
        // Maps each detail message to the origin page passed as "from", which onDetail gives to
        // the detail writer.
        static const QMap<QString, QString> origins{
            {QStringLiteral("detail"), QStringLiteral("home")},
            {QStringLiteral("detailFromSection"), QStringLiteral("homeSection")},
            {QStringLiteral("detailFromCategory"), QStringLiteral("category")},
            {QStringLiteral("detailFromChart"), QStringLiteral("chart")},
            {QStringLiteral("detailFromSearch"), QStringLiteral("search")},
        };
        showLoading(3);
        // Only the plain "detail" message terminates the current task; the others drop it.
        startDetail(text(0), origins.value(name),
                    name == QLatin1String("detail") ? SlotRule::Terminate : SlotRule::Drop,
                    &LibraryController::onDetail);
    } else if (name.startsWith(QLatin1String("back"))) {
        static const QMap<QString, int> views{
            {QStringLiteral("back"), 1},           {QStringLiteral("backToSection"), 2},
            {QStringLiteral("backToCategory"), 5}, {QStringLiteral("backKategori"), 4},
            {QStringLiteral("backToChart"), 6},    {QStringLiteral("backToSearch"), 7},
        };
        // A "back" message not in the table is ignored.
        if (views.contains(name)) {
            m_host.ShowView(views.value(name));
        }
    } else if (name == QLatin1String("searching")) {
        const QString keyword = text(0);
        const QString field = text(1);
        if (keyword.isEmpty()) {
            showBox(BoxKind::Warning, QStringLiteral("Kata Kunci Pencarian Wajib Diisi"));
            return;
        }
        // The running flag is set inside the worker and cleared in onSearch, so a search is
        // refused only while one is actually being processed.
        if (SearchRunning()) {
            showBox(BoxKind::Information, QStringLiteral("Harap Tunggu..Sedang Memproses Pencarian Sebelumnya"));
            return;
        }
        if (field == QLatin1String("Kalimat")) {
            // A "Kalimat" search needs at least three characters, and its keyword is kept in
            // SentenceKeyword.
            if (keyword.size() < 3) {
                showBox(BoxKind::Warning, QStringLiteral("Minimal masukkan 3-huruf"));
                return;
            }
            SentenceKeyword = keyword;
        }
        showLoading(7);
        // The page comes from the third argument; a missing or non-numeric one reads as 0.
        const int page = arguments.value(2).toInt();
        startTask(
            QStringLiteral("SearchRequest"),
            {{QStringLiteral("field"), field}, {QStringLiteral("keyword"), keyword}, {QStringLiteral("page"), page}},
            [field, keyword, page, running = m_searchRunning](const TOrveloLib &lib) {
                running->store(true);
                return field == QLatin1String("Kalimat") ? lib.SearchKalimatRequest(keyword, page)
                                                         : lib.SearchContentRequest(field, keyword, page);
            },
            &LibraryController::onSearch, store(&TOrveloLib::setSearchContentJson), SlotRule::Drop);
    } else if (name == QLatin1String("openBanner")) {
        // Only web addresses are opened; a file, a script or a command in a banner is ignored.
        openWebAddress(text(0));
    } else if (name == QLatin1String("baca")) {
        // A second opening while one is under way, or going past three books, is refused before
        // anything is shown.
        if (m_openingUnderWay || refuseWhenThreeBooks()) {
            return;
        }
        if (refuseOpenBook(detailContentId(m_detailOnPage))) {
            return;
        }
        beginOpening();
        showLoading(3);
        auto read = std::make_shared<Read>();
        read->detail = m_detailOnPage;
        // Downloads the book whose detail is on the page, using the detail stored by onDetail.
        startBookDownload(read);
    } else if (name == QLatin1String("bacaSection")) {
        if (m_openingUnderWay || refuseWhenThreeBooks()) {
            return;
        }
        beginOpening();
        // Fetches the detail first; onReadFromChart then opens the book.
        startDetail(text(0), QStringLiteral("home"), SlotRule::Drop, &LibraryController::onReadFromChart);
    } else if (name == QLatin1String("bacaKalimat")) {
        if (m_openingUnderWay || refuseWhenThreeBooks()) {
            return;
        }
        bool isNumber = false;
        const int pageIndex = text(1).toInt(&isNumber);
        // A non-numeric page index is ignored silently, before beginOpening, so no opening is left
        // under way.
        if (!isNumber) {
            return;
        }
        beginOpening();
        showLoading(3);
        startDetail(text(0), QStringLiteral("home"), SlotRule::Drop, &LibraryController::onReadFromSentence,
                    {{QStringLiteral("hal_idx"), pageIndex}});
    }
}

} // namespace enarvi
