#pragma once

#include "core/BackgroundTask.h"
#include "reader/DetailBook.h"
#include "service/Json.h"
#include "service/OutsideRequests.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace enarvi {

class BackgroundTask;
class LibraryViewHost;
class OutboxSender;
class TReaderPanel;
struct HttpResponse;
class TOrveloLib;

// The messages of the library pages and what follows them: the dispatcher, the session (sign-in chain,
// sign-out, forced return) and the catalogue flows that write the pages when their requests end.
class LibraryController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryController)

public:
    LibraryController(std::shared_ptr<TOrveloLib> lib, LibraryViewHost &host, QObject *parent = nullptr);
    ~LibraryController() override;

    // A message from the page shown in browser `sender` (1 to 7).
    void ProcessMessageReceived(int sender, const QString &name, const QVariantList &arguments);

    // Closing was accepted: completions that arrive later change nothing.
    void setClosing();
    // The reader that borrowed books open in.
    void setReader(TReaderPanel *reader) { m_reader = reader; }

    bool MainClosing = false;
    int HomePageIndex = 0;
    int HomeSectionsLoaded = 0;
    int HomeSectionsCount = 0;
    QString SentenceKeyword;
    // From a read click until the book is shown or the opening is taken back; further read clicks are
    // ignored meanwhile (a second opening of the same book would delete the first one's annotations).
    [[nodiscard]] bool openingUnderWay() const { return m_openingUnderWay; }
    // The loan request of an opening is out: the service may be lending the book right now.
    [[nodiscard]] bool loanRequestOut() const { return m_loanRequestOut; }
    // Shared with the in-book search; set by a search worker when it starts, cleared by its completion.
    [[nodiscard]] bool SearchRunning() const { return m_searchRunning->load(); }
    [[nodiscard]] std::shared_ptr<std::atomic_bool> searchRunningFlag() const { return m_searchRunning; }

    [[nodiscard]] BackgroundTask *currentTask() const { return CurrentTask; }
    // Sends the signed-in member's outbox again.
    [[nodiscard]] OutboxSender &outboxSender() const { return *m_outboxSender; }
    [[nodiscard]] bool downloadRunning() const { return !m_download.isNull(); }

Q_SIGNALS:
    // A completion handler has done its work (tests wait for it).
    void taskCompleted(const QString &name);
    // A read that got past its first checks has ended: the book is open, or the member was told why not.
    void openingEnded();

private:
    using Worker = std::function<Json(const TOrveloLib &)>;
    using Completion = void (LibraryController::*)(const QVariantMap &parameters, const Json &reply);
    // What happens to the task in the slot before a new one starts, and whether the new one takes the slot.
    enum class SlotRule { Drop, Stop, Terminate, Unstored };

    BackgroundTask *startTask(const QString &name, const QVariantMap &parameters, Worker worker, Completion completion,
                              std::function<void(Json)> store, SlotRule slot);
    void showLoading(int browser);
    bool refuseWhenThreeBooks();

    // Session.
    void onLogin(const QVariantMap &, const Json &reply);
    void onBanners(const QVariantMap &, const Json &reply);
    void onCategories(const QVariantMap &, const Json &reply);
    void onLogout(const QVariantMap &, const Json &reply);
    void ReturnToSignIn();
    void ForcedReturn(const QString &wording);
    bool sessionStepFailed(const Json &reply);

    // Catalogue flows.
    void onHomeContent(const QVariantMap &, const Json &reply);
    void onSectionList(const QVariantMap &parameters, const Json &reply);
    void onCategoryContent(const QVariantMap &parameters, const Json &reply);
    void onSubCategoryContent(const QVariantMap &parameters, const Json &reply);
    void onChart(const QVariantMap &parameters, const Json &reply);
    void onDetail(const QVariantMap &parameters, const Json &reply);
    void onSearch(const QVariantMap &parameters, const Json &reply);
    void onReadFromChart(const QVariantMap &parameters, const Json &reply);
    void onReadFromSentence(const QVariantMap &parameters, const Json &reply);
    // The common steps: true when the reply is a success and the handler's action should run.
    bool commonSteps(const Json &reply, const QString &wording, int afterErrorView = 0);

    // Borrowing. One read from its click to the book in the reader, or the member told why not: it
    // carries everything it needs, never reading a slot another request may have replaced meanwhile.
    struct Read
    {
        // The detail reply the read started from: the book that is lent and opened.
        Json detail;
        // The view the read started from, shown again when it fails.
        int origin = 3;
        // Page asked for by a sentence result (0: none) and the keyword to mark on it.
        int sentencePageIndex = 0;
        QString sentenceKeyword;
        QByteArray bytes;
    };
    using ReadPointer = std::shared_ptr<Read>;

    bool refuseOpenBook(const QString &contentId);
    // Read clicks check openingUnderWay() first: one opening at a time.
    void beginOpening();
    // Every way an opening ends goes through here: nothing of it is left for the next one.
    void endOpening();
    // A read from a detail reply its own task brought (a chart row, a sentence result).
    void readFromDetail(const Json &reply, int origin, int sentencePageIndex);
    void startBookDownload(const ReadPointer &read);
    void onBookDownloaded(const ReadPointer &read, const HttpResponse &response);
    // The read did not come to a loan: the member is back where the read started.
    void showReadOrigin(const Read &read);
    void startReadPermission(const ReadPointer &read);
    void onReadPermission(Read &read, const Json &reply, SavedAnnotations saved);
    void showDownloadProgress(long long received, long long total);

    void startDetail(const QString &id, const QString &from, SlotRule slot, Completion completion,
                     QVariantMap more = {});
    void startChart(const QString &type, int page, SlotRule slot);

    std::shared_ptr<TOrveloLib> m_lib;
    LibraryViewHost &m_host;
    QPointer<BackgroundTask> CurrentTask;
    QPointer<BackgroundTask> m_download;
    bool m_openingUnderWay = false;
    bool m_loanRequestOut = false;
    // The detail reply whose page is in view 3: its BACA lends that book, whatever other detail replies
    // (a chart's read, a late one) came since.
    Json m_detailOnPage;
    TReaderPanel *m_reader = nullptr;
    OutboxSender *m_outboxSender = nullptr;
    std::shared_ptr<std::atomic_bool> m_searchRunning = std::make_shared<std::atomic_bool>(false);
};

inline QString detailContentId(const Json &detail)
{
    return detailDataText(detail, "id");
}

inline const QString kWordingP = QStringLiteral("Authentication Error : Akun Anda Digunakan Pada Perangkat Lain");
inline const QString kWordingD = QStringLiteral("Authentication Error : Akun Anda Digunakan Di Perangkat Lain");

} // namespace enarvi
