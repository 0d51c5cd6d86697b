// Borrowing a book: the download of its file, the read permission with the saved annotations, and
// the hand-over to the reader.
#include "LibraryController.h"
#include "LibraryViewHost.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"
#include "service/Outbox.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <chrono>

namespace enarvi {
namespace {

// Message id for progress posts, whose value is a list of two numbers, received and total.
enum DownloadMessage { Progress = 1 };

QString megabytes(long long bytes)
{
    // Example: 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

// Returns true when the opening is refused, after ending it; with no reader or no content id it
// never refuses.
bool LibraryController::refuseOpenBook(const QString &contentId)
{
    // Caught before anything is downloaded or granted: the service would lend the same book twice.
    if (!m_reader || contentId.isEmpty() || !m_reader->isOpen(contentId)) {
        return false;
    }
    showBox(BoxKind::Error, QStringLiteral("Error Exception #1098 : Buku ini sedang dibaca"));
    // Clears both opening flags and emits openingEnded, so whoever started the opening sees it
    // end.
    endOpening();
    return true;
}

void LibraryController::beginOpening()
{
    // Cleared only by endOpening, which each ending of the borrowing chain reaches.
    m_openingUnderWay = true;
}

void LibraryController::endOpening()
{
    m_openingUnderWay = false;
    m_loanRequestOut = false;
    Q_EMIT openingEnded();
}

void LibraryController::readFromDetail(const Json &reply, int origin, int sentencePageIndex)
{
    // One shared Read carries the detail, the origin and later the file bytes through the download
    // and permission tasks; the keyword is taken now, at the start.
    auto read = std::make_shared<Read>();
    read->detail = reply;
    read->origin = origin;
    read->sentencePageIndex = sentencePageIndex;
    read->sentenceKeyword = SentenceKeyword;
    startBookDownload(read);
}

void LibraryController::showReadOrigin(const Read &read)
{
    // Other origins are only brought forward, not reloaded.
    if (read.origin == 3) {
        // The book's own page, as it was before the read.
        m_host.loadPageFile(3, QStringLiteral("detail.html"));
    }
    m_host.ShowView(read.origin);
}

void LibraryController::startBookDownload(const ReadPointer &read)
{
    const QString fileName = detailDataText(read->detail, "nama_pc_file");
    auto response = std::make_shared<HttpResponse>();
    auto *task = new BackgroundTask(
        QStringLiteral("bookDownload"), {{QStringLiteral("file"), fileName}},
        [lib = m_lib, fileName, response](const TaskContext &context) {
            using Clock = std::chrono::steady_clock;
            // The default time point is the clock's epoch, so the first progress figure goes out
            // at once.
            auto lastReport = Clock::time_point{};
            *response = downloadBookFile(
                *lib, fileName,
                [&context, &lastReport](long long received, long long total) {
                    // A few figures a second are plenty for the member, and cost the page nothing.
                    if (Clock::now() - lastReport >= std::chrono::milliseconds(150)) {
                        lastReport = Clock::now();
                        context.postMessage(Progress, QVariantList{received, total});
                    }
                },
                [&context] { return context.stopRequested(); });
        },
        this);
    connect(task, &BackgroundTask::message, this, [this](int id, const QVariant &value) {
        const QVariantList figures = value.toList();
        // Malformed messages, and any message while the window is closing, are ignored.
        if (id == Progress && figures.size() == 2 && !MainClosing) {
            showDownloadProgress(figures.at(0).toLongLong(), figures.at(1).toLongLong());
        }
    });
    connect(task, &BackgroundTask::finished, this, [this, task, response, read] {
        task->deleteLater();
        // Cleared only if it still points at this task, so a newer download that replaced it is
        // left alone.
        if (m_download == task) {
            m_download = nullptr;
        }
        // While closing, the opening ends with no message and no next step.
        if (MainClosing) {
            endOpening();
            return;
        }
        onBookDownloaded(read, *response);
        Q_EMIT taskCompleted(QStringLiteral("bookDownload"));
    });
    m_download = task;
    task->start();
}

void LibraryController::showDownloadProgress(long long received, long long total)
{
    QString figure = QStringLiteral("Mengunduh buku… ") + megabytes(received) + QStringLiteral(" MB");
    // Example: 52428800 of 104857600 bytes gives "Mengunduh buku… 50.0 MB dari 100.0 MB (50%)"; an
    // unknown or zero total leaves out the share and avoids dividing by zero.
    if (total > 0) {
        figure += QStringLiteral(" dari ") + megabytes(total) + QStringLiteral(" MB (%1%)").arg(received * 100 / total);
    }
    // Digits and fixed words only: nothing from the service goes into this script.
    m_host.runScript(3, QStringLiteral("(function(){var p=document.getElementById('progress');"
                                       "if(p){p.textContent='%1';}})();")
                            .arg(figure));
}

void LibraryController::onBookDownloaded(const ReadPointer &read, const HttpResponse &response)
{
    // Only status 200 with a non-empty body moves on; a transport failure, another status or an
    // empty 200 shows an error, returns to the origin and ends the opening.
    if (response.transportFailed) {
        showBox(BoxKind::Error, QStringLiteral("Request Error #671: ") + QString::fromStdString(response.error));
    } else if (response.status == 200 && !response.bytes.isEmpty()) {
        read->bytes = response.bytes;
        startReadPermission(read);
        return;
    } else {
        showBox(BoxKind::Error, QStringLiteral("Jaringan Error dengan Status : %1").arg(response.status));
    }
    showReadOrigin(*read);
    endOpening();
}

void LibraryController::startReadPermission(const ReadPointer &read)
{
    const QString contentId = detailContentId(read->detail);
    auto reply = std::make_shared<Json>();
    auto saved = std::make_shared<SavedAnnotations>();
    auto *task = new BackgroundTask(
        QStringLiteral("readPermission"), {{QStringLiteral("id"), contentId}},
        [lib = m_lib, contentId, reply, saved](const TaskContext &) {
            *reply = lib->ReadPermissionRequest(contentId);
            // The saved annotations are fetched in the same task, and only once permission is
            // granted, from the file the reply names.
            if (isSuccess(*reply)) {
                *saved = fetchSavedAnnotations(*lib, replyTextOr(*reply, "file_anotasi"));
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, reply, saved, read] {
        task->deleteLater();
        // The reply is stored even when it is a refusal or the window is closing.
        m_lib->setReadPermissionJson(*reply);
        // Still "lending" while the loan is placed in the reader: its boxes must not let the window close
        // with a granted loan not yet in a tab.
        if (!MainClosing) {
            onReadPermission(*read, *reply, std::move(*saved));
        }
        endOpening();
        Q_EMIT taskCompleted(QStringLiteral("readPermission"));
    });
    // Marks a loan request as out until endOpening clears it.
    m_loanRequestOut = true;
    task->start();
}

void LibraryController::onReadPermission(Read &read, const Json &reply, SavedAnnotations saved)
{
    // A refused session sends the member back to sign in; any other refusal shows the service's
    // message and returns to the origin.
    if (!isSuccess(reply)) {
        if (isAuthFailed(reply)) {
            ForcedReturn(kWordingD);
        } else {
            showBox(BoxKind::Warning, replyMessage(reply));
            showReadOrigin(read);
        }
        return;
    }
    BookOpening opening;
    // Moves the file bytes into the opening and leaves read.bytes empty.
    opening.bytes = std::exchange(read.bytes, {});
    opening.sentencePageIndex = read.sentencePageIndex;
    opening.sentenceKeyword = read.sentenceKeyword;
    // A missing or non-numeric page index becomes 0.
    opening.savedPageIndex = replyTextOr(reply, "page_index").toInt();
    opening.idBaca = replyTextOr(reply, "id_baca");
    opening.saved = std::move(saved);
    if (const QString outbox = m_lib->outboxPath(); !outbox.isEmpty()) {
        // Annotations for this book still waiting in the outbox go to the reader along with the
        // saved ones.
        opening.waitingAnnotations = Outbox(outbox).waitingAnnotations(detailContentId(read.detail));
    }
    // Having no reader counts as not opened.
    const bool opened = m_reader && m_reader->openGrantedBook(read.detail, reply, opening);
    if (!opened) {
        // Nothing was left in the reader: the member is back where the read started.
        showReadOrigin(read);
        return;
    }
    // The origin view is put back behind the reader before the reader is shown.
    if (read.origin == 3) {
        m_host.loadPageFile(3, QStringLiteral("detail.html"));
    } else {
        m_host.ShowView(read.origin);
    }
    m_host.showReader();
    // Any notice the opening carries after the reader call is shown once the reader is up.
    if (!opening.notice.isEmpty()) {
        showBox(BoxKind::Warning, opening.notice);
    }
}

} // namespace enarvi
