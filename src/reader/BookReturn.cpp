// Returning a book by hand, the uploads of its documents, and freeing everything an open book holds.
#include "DocumentDelivery.h"
#include "PdfView.h"
#include "ReadAloud.h"
#include "ReaderPanel.h"
#include "ReaderToolbar.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QTabWidget>
#include <QTimer>

namespace enarvi {

// Shown to the owner when the return itself could not be delivered (returnUndelivered).
const QString kReturnHeldText = QStringLiteral("Pengembalian buku belum terkirim karena koneksi ke layanan terputus. "
                                               "Buku, catatan, dan kutipan Anda tersimpan dan akan dikirim lagi "
                                               "secara otomatis begitu koneksi tersambung kembali.");

// Shown to the owner when the delivery reports sessionRefused.
const QString kReturnRefusedForSessionText =
    QStringLiteral("Layanan perpustakaan menolak pengembalian buku ini karena akun Anda sedang digunakan di "
                   "perangkat lain. Catatan dan kutipan Anda dari buku ini tersimpan di komputer ini dan akan "
                   "dikirim lagi saat Anda masuk berikutnya.");

// Writes the document indented by two spaces, without escaping non-ASCII, and replaces invalid
// UTF-8 rather than throwing.
QString documentText(const Json &document)
{
    return QString::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

void TReaderPanel::btnReturnClick()
{
    const int askedSlot = activeSlot();
    const TReaderSettings *askedState = stateOf(askedSlot);
    // Does nothing when the active tab holds no view or no reader state.
    if (!viewOf(askedSlot) || !askedState) {
        return;
    }
    // Which loan the member is asked about: while the box is open the book may be returned by itself
    // (its status report ends the loan) and its tab freed, or even given to another book.
    const QString sheetName = tabSheet(askedSlot)->objectName();
    const QString idBaca = askedState->IdBaca;
    if (showBox(BoxKind::Confirmation, QStringLiteral("Selesai dan kembalikan Buku Ini?"), BoxButtons::YesNo) !=
        BoxAnswer::Yes) {
        return;
    }
    // After the box the tab is found again by sheet name and must still hold the same loan number;
    // if the book was returned meanwhile or the tab now holds another book, nothing is sent.
    const int slot = slotOf(sheetName);
    PdfView *view = viewOf(slot);
    TReaderSettings *state = stateOf(slot);
    if (!view || !state || state->IdBaca != idBaca) {
        return;
    }
    if (state->TimerChecking) {
        state->TimerChecking->stop();
    }
    if (state->TimerIdle) {
        state->TimerIdle->stop();
    }
    // The page sent is where the view is now, not the page_index kept in the book record.
    const int pageIndex = view->pageIndex();
    const TDetailBook *book = bookOf(tabSheet(slot));
    const QString contentId = book ? book->id : QString();
    // Without a book record nothing is uploaded, but the tab is still taken apart, with an empty
    // content id.
    if (book) {
        startUpload(QStringLiteral("bookReturn"),
                    {{QStringLiteral("id_baca"), book->id_baca},
                     {QStringLiteral("id_konten"), book->id},
                     {QStringLiteral("page_index"), pageIndex},
                     {QStringLiteral("anotasi"), documentText(state->AnnotationObject)},
                     {QStringLiteral("textCopy"), documentText(state->TextCopyObject)}},
                    UploadKind::Return);
    }
    takeApart(slot, contentId);
}

// Stops read-aloud only if it is reading this view, deletes the view, drops the sheet's state and
// the book record, hides the tab and resets its text, and hides the toolbar's book controls once
// no book is open.
void TReaderPanel::takeApart(int slot, const QString &contentId)
{
    QWidget *sheet = tabSheet(slot);
    if (PdfView *view = viewOf(slot)) {
        if (m_readAloud->view() == view) {
            m_readAloud->stop();
        }
        view->close();
        // Now, not later: the slot must read as free at once, and the timers go with the view.
        delete view;
    }
    ReaderStates.erase(sheet->objectName());
    // The count goes down only when a record was actually erased, so a missing record cannot bring
    // OpenBookCount below the number of records.
    if (OpenBooks.erase(contentId) != 0) {
        --OpenBookCount;
    }
    m_bookTabs->setTabVisible(slot, false);
    m_bookTabs->setTabText(slot, sheet->objectName());
    if (!hasOpenBook()) {
        m_toolbar->setBookShown(false);
    }
    // The book's document, pages and texts were tens of megabytes: the program gives them back.
    m_giveBackMemory->start();
    Q_EMIT bookClosed(contentId);
}

// annotationsVersion is 0 when no annotations text is given, otherwise documentVersion().
LoanDocuments TReaderPanel::loanDocuments(const QString &contentId, const QString &annotations,
                                          const QString &copies) const
{
    // Whose they are is settled now, on the main thread: another member may sign in before they go.
    return {.member = m_lib->session(),
            .outboxPath = m_lib->outboxPath(),
            .contentId = contentId,
            .annotations = annotations,
            .annotationsVersion = annotations.isEmpty() ? 0 : documentVersion(),
            .copies = copies};
}

void TReaderPanel::startUpload(const QString &name, const QVariantMap &parameters, UploadKind kind)
{
    const QString idBaca = parameters.value(QStringLiteral("id_baca")).toString();
    // The page index is sent as integer text; a missing or non-numeric value becomes "0".
    const QString pageIndex = QString::number(parameters.value(QStringLiteral("page_index")).toInt());
    const LoanDocuments documents = loanDocuments(parameters.value(QStringLiteral("id_konten")).toString(),
                                                  parameters.value(QStringLiteral("anotasi")).toString(),
                                                  parameters.value(QStringLiteral("textCopy")).toString());
    // Shared between the worker and the finished handler: the worker fills in what was delivered
    // and refused, and the handler reads it afterwards.
    auto delivery = std::make_shared<DocumentDelivery>();
    auto *task = new BackgroundTask(
        name, parameters,
        [lib = m_lib, kind, idBaca, pageIndex, documents, delivery](const TaskContext &) {
            // SaveOnly sends the documents alone; Return and TakeBack both go through sendReturn.
            if (kind == UploadKind::SaveOnly) {
                sendDocuments(*lib, documents, *delivery);
            } else {
                sendReturn(*lib, idBaca, pageIndex, documents, *delivery);
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, kind, name, documents, delivery] {
        task->deleteLater();
        m_uploads.removeAll(task);
        // Whatever was not delivered is kept under the outbox path and content id captured when
        // the upload started.
        keepUndelivered(documents.outboxPath, documents.contentId, *delivery);
        // Said to the member the documents belong to only.
        const bool owner = m_lib->session().userId == documents.member.userId;
        // Only a Return shows a box, and only one: undelivered comes before session refusal, which
        // comes before any other refusal; an empty refusal text gets a default message.
        if (kind == UploadKind::Return && owner && delivery->returnUndelivered) {
            showBox(BoxKind::Warning, kReturnHeldText);
        } else if (kind == UploadKind::Return && owner && delivery->sessionRefused) {
            showBox(BoxKind::Warning, kReturnRefusedForSessionText);
        } else if (kind == UploadKind::Return && owner && delivery->returnRefusal) {
            showBox(BoxKind::Error, delivery->returnRefusal->isEmpty() ? QStringLiteral("Buku gagal dikembalikan")
                                                                       : *delivery->returnRefusal);
        }
        Q_EMIT taskCompleted(name);
        // uploadsFinished is emitted once no task in the list is still running.
        if (!uploadsPending()) {
            Q_EMIT uploadsFinished();
        }
    });
    m_uploads.append(task);
    task->start();
}

bool TReaderPanel::uploadsPending() const
{
    // Entries whose task has already been deleted read as null and are skipped.
    for (const QPointer<BackgroundTask> &task : m_uploads) {
        if (task && !task->isFinished()) {
            return true;
        }
    }
    return false;
}

} // namespace enarvi
