// Returning a book by hand, the uploads of its documents, and freeing everything an open book holds.
#include "DocumentDelivery.h"
#include "PdfView.h"
#include "ReaderPanel.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QTabWidget>
#include <QTimer>

namespace enarvi {

const QString kReturnHeldText = QStringLiteral("Pengembalian buku belum terkirim karena koneksi ke layanan terputus. "
                                               "Buku, catatan, dan kutipan Anda tersimpan dan akan dikirim lagi "
                                               "secara otomatis begitu koneksi tersambung kembali.");

QString documentText(const Json &document)
{
    return QString::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

void TReaderPanel::btnReturnClick()
{
    const int askedSlot = activeSlot();
    const TReaderSettings *askedState = stateOf(askedSlot);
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
    const int pageIndex = view->pageIndex();
    const TDetailBook *book = bookOf(tabSheet(slot));
    const QString contentId = book ? book->id : QString();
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

void TReaderPanel::takeApart(int slot, const QString &contentId)
{
    QWidget *sheet = tabSheet(slot);
    if (PdfView *view = viewOf(slot)) {
        view->close();
        // Now, not later: the slot must read as free at once, and the timers go with the view.
        delete view;
    }
    ReaderStates.erase(sheet->objectName());
    if (OpenBooks.erase(contentId) != 0) {
        --OpenBookCount;
    }
    PageControl1->setTabVisible(slot, false);
    PageControl1->setTabText(slot, sheet->objectName());
    Q_EMIT bookClosed(contentId);
}

void TReaderPanel::startUpload(const QString &name, const QVariantMap &parameters, UploadKind kind)
{
    const QString idBaca = parameters.value(QStringLiteral("id_baca")).toString();
    const QString contentId = parameters.value(QStringLiteral("id_konten")).toString();
    const QString pageIndex = QString::number(parameters.value(QStringLiteral("page_index")).toInt());
    const QString annotations = parameters.value(QStringLiteral("anotasi")).toString();
    const QString copies = parameters.value(QStringLiteral("textCopy")).toString();
    // The member whose documents these are, even if another one signs in before the task ends.
    const QString outboxPath = m_lib->outboxPath();
    auto delivery = std::make_shared<DocumentDelivery>();
    auto *task = new BackgroundTask(
        name, parameters,
        [lib = m_lib, kind, idBaca, contentId, pageIndex, annotations, copies, delivery](const TaskContext &) {
            if (kind == UploadKind::SaveOnly) {
                sendDocuments(*lib, contentId, annotations, copies, *delivery);
            } else {
                sendReturn(*lib, idBaca, contentId, pageIndex, annotations, copies, *delivery);
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, kind, name, outboxPath, contentId, delivery] {
        task->deleteLater();
        m_uploads.removeAll(task);
        keepUndelivered(outboxPath, contentId, *delivery);
        if (kind == UploadKind::Return && delivery->returnUndelivered) {
            showBox(BoxKind::Warning, kReturnHeldText);
        } else if (kind == UploadKind::Return && delivery->returnRefusal) {
            showBox(BoxKind::Error, delivery->returnRefusal->isEmpty() ? QStringLiteral("Buku gagal dikembalikan")
                                                                       : *delivery->returnRefusal);
        }
        Q_EMIT taskCompleted(name);
        if (!uploadsPending()) {
            Q_EMIT uploadsFinished();
        }
    });
    m_uploads.append(task);
    task->start();
}

bool TReaderPanel::uploadsPending() const
{
    for (const QPointer<BackgroundTask> &task : m_uploads) {
        if (task && !task->isFinished()) {
            return true;
        }
    }
    return false;
}

} // namespace enarvi
