// Borrowing a book: the download of its file, the read permission with the saved annotations, and
// the hand-over to the reader.
#include "LibraryController.h"
#include "LibraryViewHost.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <QFile>
#include <QSaveFile>

#include <chrono>

namespace enarvi {
namespace {

enum DownloadMessage { Progress = 1 };

QString megabytes(long long bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

bool LibraryController::refuseOpenBook(const QString &contentId)
{
    // Caught before anything is downloaded or granted: the service would lend the same book twice.
    if (!m_reader || contentId.isEmpty() || !m_reader->isOpen(contentId)) {
        return false;
    }
    showBox(BoxKind::Error, QStringLiteral("Error Exception #1098 : Buku ini sedang dibaca"));
    endOpening();
    return true;
}

void LibraryController::beginOpening()
{
    m_openingUnderWay = true;
}

void LibraryController::endOpening()
{
    m_openingUnderWay = false;
    SentencePageIndex = 0;
    ShowChartsAfterOpen = false;
    ShowSentenceResultsAfterOpen = false;
    DownloadedBook.clear();
    Q_EMIT openingEnded();
}

void LibraryController::startBookDownload()
{
    const QString fileName = detailDataText(m_lib->DetailContentJson(), "nama_pc_file");
    auto response = std::make_shared<HttpResponse>();
    auto *task = new BackgroundTask(
        QStringLiteral("bookDownload"), {{QStringLiteral("file"), fileName}},
        [lib = m_lib, fileName, response](const TaskContext &context) {
            using Clock = std::chrono::steady_clock;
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
        if (id == Progress && figures.size() == 2 && !MainClosing) {
            showDownloadProgress(figures.at(0).toLongLong(), figures.at(1).toLongLong());
        }
    });
    connect(task, &BackgroundTask::finished, this, [this, task, response] {
        task->deleteLater();
        if (m_download == task) {
            m_download = nullptr;
        }
        if (MainClosing) {
            endOpening();
            return;
        }
        if (response->transportFailed) {
            netRequestRequestError(QString::fromStdString(response->error));
        } else {
            netRequestRequestCompleted(response->status, std::exchange(response->bytes, {}));
        }
        Q_EMIT taskCompleted(QStringLiteral("bookDownload"));
    });
    m_download = task;
    task->start();
}

void LibraryController::showDownloadProgress(long long received, long long total)
{
    QString figure = QStringLiteral("Mengunduh buku… ") + megabytes(received) + QStringLiteral(" MB");
    if (total > 0) {
        figure += QStringLiteral(" dari ") + megabytes(total) + QStringLiteral(" MB (%1%)").arg(received * 100 / total);
    }
    // Digits and fixed words only: nothing from the service goes into this script.
    m_host.runScript(3, QStringLiteral("(function(){var p=document.getElementById('progress');"
                                       "if(p){p.textContent='%1';}})();")
                            .arg(figure));
}

void LibraryController::netRequestRequestCompleted(long status, QByteArray body)
{
    if (status == 200 && !body.isEmpty()) {
        DownloadedBook = std::move(body);
        startReadPermission(detailContentId(m_lib->DetailContentJson()));
        return;
    }
    showBox(BoxKind::Error, QStringLiteral("Jaringan Error dengan Status : %1").arg(status));
    m_host.loadPageFile(3, QStringLiteral("detail.html"));
    endOpening();
}

void LibraryController::netRequestRequestError(const QString &error)
{
    showBox(BoxKind::Error, QStringLiteral("Request Error #671: ") + error);
    m_host.loadPageFile(3, QStringLiteral("detail.html"));
    endOpening();
}

void LibraryController::startReadPermission(const QString &contentId)
{
    auto reply = std::make_shared<Json>();
    auto annotationFailure = std::make_shared<QString>();
    const QString annotationFile = m_reader ? m_reader->temporaryAnnotationFile() : QString();
    auto *task = new BackgroundTask(
        QStringLiteral("readPermission"), {{QStringLiteral("id"), contentId}},
        [lib = m_lib, contentId, reply, annotationFailure, annotationFile](const TaskContext &) {
            *reply = lib->ReadPermissionRequest(contentId);
            // A file left by an opening that never ended must not pass for this loan's annotations.
            QFile::remove(annotationFile);
            const QString address = replyTextOr(*reply, "file_anotasi");
            if (!isSuccess(*reply) || address == QLatin1String("0")) {
                return;
            }
            const HttpResponse saved = downloadAnnotationFile(*lib, address);
            if (!saved.ok || saved.status != 200) {
                *annotationFailure = QString::fromStdString(saved.error);
                return;
            }
            QSaveFile file(annotationFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(saved.body.data(), qint64(saved.body.size())) < 0 ||
                !file.commit()) {
                *annotationFailure = file.errorString();
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, reply, annotationFailure] {
        task->deleteLater();
        m_lib->setReadPermissionJson(std::move(*reply));
        if (!MainClosing) {
            onReadPermission(m_lib->ReadPermissionJson(), *annotationFailure);
        }
        endOpening();
        Q_EMIT taskCompleted(QStringLiteral("readPermission"));
    });
    task->start();
}

void LibraryController::onReadPermission(const Json &reply, const QString &annotationFailure)
{
    BookOpening opening;
    opening.bytes = std::exchange(DownloadedBook, {});
    opening.sentencePageIndex = std::exchange(SentencePageIndex, 0);
    opening.sentenceKeyword = SentenceKeyword;
    const bool toSentenceResults = std::exchange(ShowSentenceResultsAfterOpen, false);
    const bool toCharts = std::exchange(ShowChartsAfterOpen, false);
    if (!isSuccess(reply)) {
        if (isAuthFailed(reply)) {
            ForcedReturn(kWordingD);
        } else {
            showBox(BoxKind::Warning, replyMessage(reply));
            m_host.loadPageFile(3, QStringLiteral("detail.html"));
        }
        return;
    }
    opening.savedPageIndex = replyTextOr(reply, "page_index").toInt();
    opening.idBaca = replyTextOr(reply, "id_baca");
    opening.annotationFailure = annotationFailure;
    const bool opened = m_reader && m_reader->openGrantedBook(m_lib->DetailContentJson(), reply, std::move(opening));
    m_host.loadPageFile(3, QStringLiteral("detail.html"));
    if (!opened) {
        // Nothing was left in the reader: the member stays with the book's page.
        m_host.ShowView(3);
        return;
    }
    if (toSentenceResults) {
        m_host.ShowView(7);
    }
    if (toCharts) {
        m_host.ShowView(6);
    }
    m_host.showReader();
}

} // namespace enarvi
