/*
 * Sends a loan's return, annotation document and copy-text document from a worker, and gathers in
 * a DocumentDelivery what did not reach the service. keepUndelivered then runs on the main thread
 * and writes those items to the member's outbox. sendReturn sends the documents only after the
 * service has taken the return. When the return does not arrive, or its session is refused, the
 * documents are queued behind it instead.
 */
#include "DocumentDelivery.h"

#include "service/ServiceReply.h"

namespace enarvi {
namespace {

// Not taken now, but not refused either: to be sent again.
bool sendAgain(bool undelivered, const Json &reply)
{
    // Only a send that did not arrive or an "Auth Failed" reply is retried. Any other reply,
    // accepted or refused, is final.
    return undelivered || isAuthFailed(reply);
}

} // namespace

void sendDocuments(const TOrveloLib &lib, const LoanDocuments &documents, DocumentDelivery &delivery)
{
    if (!documents.annotations.isEmpty()) {
        const QString key = documentKey(documents.outboxPath, documents.contentId);
        bool undelivered = false;
        Json reply;
        // The lambda sets reply only when sendInOrder runs it. When sendInOrder returns false,
        // neither branch below runs, so nothing is queued or recorded for this document.
        const bool sent = lib.documentOrder().sendInOrder(key, documents.annotationsVersion, [&] {
            reply = lib.SaveAnnotationRequest(documents.annotations, &undelivered, &documents.member);
        });
        // A newer document of this book went out meanwhile: this one is history.
        if (sent && sendAgain(undelivered, reply)) {
            // Only ever switched on, so a session refusal seen earlier (for the return or the
            // other document) is not cleared.
            delivery.sessionRefused = delivery.sessionRefused || isAuthFailed(reply);
            delivery.undelivered.push_back(
                OutboxItem::annotations(documents.contentId, documents.annotations, documents.annotationsVersion));
        } else if (sent) {
            // A refusal other than "Auth Failed" leaves annotationsTaken false and is not queued
            // again.
            delivery.annotationsTaken = isSuccess(reply);
            delivery.takenVersion = documents.annotationsVersion;
        }
    }
    if (!documents.copies.isEmpty()) {
        bool undelivered = false;
        // The copy text is not ordered by version, and its acceptance is not recorded.
        const Json reply = lib.SaveCopyText(documents.copies, &undelivered, &documents.member);
        if (sendAgain(undelivered, reply)) {
            delivery.sessionRefused = delivery.sessionRefused || isAuthFailed(reply);
            delivery.undelivered.push_back(OutboxItem::copyText(documents.copies));
        }
    }
}

void sendReturn(const TOrveloLib &lib, const QString &idBaca, const QString &pageIndex, const LoanDocuments &documents,
                DocumentDelivery &delivery)
{
    bool undelivered = false;
    const Json reply = lib.BookReturnRequest(idBaca, documents.contentId, pageIndex, &undelivered, &documents.member);
    const auto keepDocuments = [&] {
        if (!documents.annotations.isEmpty()) {
            delivery.undelivered.push_back(
                OutboxItem::annotations(documents.contentId, documents.annotations, documents.annotationsVersion));
        }
        if (!documents.copies.isEmpty()) {
            delivery.undelivered.push_back(OutboxItem::copyText(documents.copies));
        }
    };
    // The return is queued before its documents, so in the outbox they wait behind it.
    if (undelivered) {
        delivery.returnUndelivered = true;
        delivery.undelivered.push_back(OutboxItem::bookReturn(idBaca, documents.contentId, pageIndex));
        keepDocuments();
        return;
    }
    if (isAuthFailed(reply)) {
        delivery.sessionRefused = true;
        keepDocuments();
        return;
    }
    // A refused return ends here: the documents are neither sent nor queued.
    if (!isSuccess(reply)) {
        delivery.returnRefusal = replyMessage(reply);
        return;
    }
    sendDocuments(lib, documents, delivery);
}

void keepUndelivered(const QString &outboxPath, const QString &contentId, const DocumentDelivery &delivery)
{
    // With no outbox path, nothing is written, including undelivered items.
    if (outboxPath.isEmpty()) {
        return;
    }
    const Outbox outbox(outboxPath);
    // takenVersion is used only when the service accepted the annotations.
    if (delivery.annotationsTaken) {
        // An older document of this book still waiting would undo the one just taken.
        outbox.dropAnnotations(contentId, delivery.takenVersion);
    }
    outbox.add(delivery.undelivered);
}

} // namespace enarvi
