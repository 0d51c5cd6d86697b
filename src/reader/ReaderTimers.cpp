// The two one-second timers of every open book: idleness and the read-status reports, and the
// automatic return that follows a report of an idle book.
#include "DocumentDelivery.h"
#include "PdfView.h"
#include "ReaderPanel.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QTabWidget>
#include <QTimer>

#include <exception>

namespace enarvi {
namespace {

constexpr int kIdleLimit = 1800;
constexpr int kReportEvery = 300;
const QString kIdleTimer = QStringLiteral("TimerIdle");
const QString kStatusTimer = QStringLiteral("TimerChecking");

} // namespace

void TReaderPanel::startTimers(int slot, PdfView &view, TReaderSettings &state)
{
    state.IdleTime = 0;
    state.CheckingTime = 0;
    const QString sheetName = tabSheet(slot)->objectName();
    const auto makeTimer = [&](const QString &kind) {
        auto *timer = new QTimer(&view);
        timer->setObjectName(sheetName + QLatin1Char('_') + kind);
        timer->setInterval(m_tickInterval);
        connect(timer, &QTimer::timeout, this, [this, timer] { TimerTick(timer); });
        timer->start();
        return timer;
    };
    state.TimerIdle = makeTimer(kIdleTimer);
    state.TimerChecking = makeTimer(kStatusTimer);
    state.TimerRunning = true;
    state.ReadStatus = 1;
}

void TReaderPanel::noteActivity()
{
    if (TReaderSettings *state = stateOf(activeSlot())) {
        state->IdleTime = 0;
    }
}

void TReaderPanel::TimerTick(QTimer *timer)
{
    const QStringList pieces = timer->objectName().split(QLatin1Char('_'));
    if (pieces.size() != 2) {
        return;
    }
    const auto found = ReaderStates.find(pieces.at(0));
    if (found == ReaderStates.end()) {
        return;
    }
    TReaderSettings &state = *found->second;
    if (pieces.at(1) == kIdleTimer) {
        if (state.IdleTime >= kIdleLimit) {
            timer->stop();
            state.ReadStatus = 0;
        } else {
            ++state.IdleTime;
        }
    } else if (pieces.at(1) == kStatusTimer) {
        if (state.CheckingTime >= kReportEvery) {
            state.CheckingTime = 0;
            timer->stop();
            startStatusReport(pieces.at(0), state);
        } else {
            ++state.CheckingTime;
        }
    }
}

void TReaderPanel::startStatusReport(const QString &key, TReaderSettings &state)
{
    // Everything travels with the task: the state may be freed by a return while the report is out.
    const QString idBaca = state.IdBaca;
    const QString status = QString::number(state.ReadStatus);
    const int slot = slotOf(key);
    const TDetailBook *book = slot >= 0 ? bookOf(tabSheet(slot)) : nullptr;
    const QString contentId = book ? book->id : QString();
    // Marks made since the last save go first, so the report that ends the loan (status 0) always
    // follows the member's last save.
    const QString document = documentText(state.AnnotationObject);
    const QString changed = document != state.SentAnnotationDocument ? document : QString();
    const LoanDocuments documents = loanDocuments(contentId, changed, QString());
    auto delivery = std::make_shared<DocumentDelivery>();
    auto reportUndelivered = std::make_shared<bool>(false);
    auto *task = new BackgroundTask(
        QStringLiteral("Update"), {{QStringLiteral("id_baca"), idBaca}, {QStringLiteral("key"), key}},
        [lib = m_lib, idBaca, status, documents, delivery, reportUndelivered](const TaskContext &) {
            sendDocuments(*lib, documents, *delivery);
            const Json reply = lib->UpdateReadStatusRequest(idBaca, status, reportUndelivered.get(), &documents.member);
            *reportUndelivered = *reportUndelivered || isAuthFailed(reply);
        },
        this);
    connect(task, &BackgroundTask::finished, this,
            [this, task, key, idBaca, status, documents, delivery, reportUndelivered] {
                task->deleteLater();
                DocumentDelivery kept = *delivery;
                if (status == QLatin1String("0") && *reportUndelivered) {
                    // The loan ends at the service once it is back, after the marks saved before it.
                    kept.undelivered.push_back(OutboxItem::readStatus(idBaca, documents.contentId, status));
                }
                keepUndelivered(documents.outboxPath, documents.contentId, kept);
                const auto found = ReaderStates.find(key);
                const bool saved = delivery->annotationsTaken || !delivery->undelivered.empty();
                if (saved && found != ReaderStates.end() && found->second->IdBaca == idBaca) {
                    found->second->SentAnnotationDocument = documents.annotations;
                }
                onStatusReported(key, idBaca, status);
                Q_EMIT taskCompleted(QStringLiteral("Update"));
            });
    state.TimerTask = task;
    task->start();
}

void TReaderPanel::onStatusReported(const QString &key, const QString &idBaca, const QString &reportedStatus)
{
    const auto found = ReaderStates.find(key);
    // The book was returned meanwhile (and its tab may hold another loan now): nothing to do.
    if (found == ReaderStates.end() || found->second->IdBaca != idBaca) {
        return;
    }
    try {
        TReaderSettings &state = *found->second;
        state.TimerTask = nullptr;
        if (state.ReadStatus != 0) {
            if (state.TimerChecking) {
                state.TimerChecking->start();
            }
            return;
        }
        if (reportedStatus != QLatin1String("0")) {
            // The idle limit came while "still reading" was out: the service hears that the loan ends
            // before the book leaves the reader.
            startStatusReport(key, state);
            return;
        }
        returnAutomatically(key);
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #1578 ") + QString::fromUtf8(failure.what()));
    }
}

void TReaderPanel::returnAutomatically(const QString &key)
{
    const int slot = slotOf(key);
    TReaderSettings &state = *ReaderStates.at(key);
    if (state.TimerChecking) {
        state.TimerChecking->stop();
    }
    if (state.TimerIdle) {
        state.TimerIdle->stop();
    }
    const TDetailBook *book = bookOf(tabSheet(slot));
    const QString contentId = book ? book->id : QString();
    // The service learnt of the return from the status report, which followed the last save of the
    // member's marks; what is left to send is a document changed since (should that save have failed)
    // and the copied passages of this loan, once.
    const QString annotations = documentText(state.AnnotationObject);
    startUpload(QStringLiteral("bookSave"),
                {{QStringLiteral("id_konten"), contentId},
                 {QStringLiteral("anotasi"), annotations != state.SentAnnotationDocument ? annotations : QString()},
                 {QStringLiteral("textCopy"), documentText(state.TextCopyObject)}},
                UploadKind::SaveOnly);
    takeApart(slot, contentId);
    showBox(BoxKind::Information,
            QStringLiteral("Buku otomatis kembali ke rak , karena telah mencapai waktu idle selama 30-menit"));
}

} // namespace enarvi
