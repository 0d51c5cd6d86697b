#include "DocumentDelivery.h"

#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {

void sendDocuments(const TOrveloLib &lib, const QString &contentId, const QString &annotations, const QString &copies,
                   DocumentDelivery &delivery)
{
    if (!annotations.isEmpty()) {
        bool undelivered = false;
        const Json reply = lib.SaveAnnotationRequest(annotations, &undelivered);
        if (undelivered) {
            delivery.undelivered.push_back(OutboxItem::annotations(contentId, annotations));
        } else {
            delivery.annotationsTaken = isSuccess(reply);
        }
    }
    if (!copies.isEmpty()) {
        bool undelivered = false;
        (void)lib.SaveCopyText(copies, &undelivered);
        if (undelivered) {
            delivery.undelivered.push_back(OutboxItem::copyText(copies));
        }
    }
}

void sendReturn(const TOrveloLib &lib, const QString &idBaca, const QString &contentId, const QString &pageIndex,
                const QString &annotations, const QString &copies, DocumentDelivery &delivery)
{
    bool undelivered = false;
    const Json reply = lib.BookReturnRequest(idBaca, contentId, pageIndex, &undelivered);
    if (undelivered) {
        delivery.returnUndelivered = true;
        delivery.undelivered.push_back(OutboxItem::bookReturn(idBaca, contentId, pageIndex));
        if (!annotations.isEmpty()) {
            delivery.undelivered.push_back(OutboxItem::annotations(contentId, annotations));
        }
        if (!copies.isEmpty()) {
            delivery.undelivered.push_back(OutboxItem::copyText(copies));
        }
        return;
    }
    if (!isSuccess(reply)) {
        delivery.returnRefusal = replyMessage(reply);
        return;
    }
    sendDocuments(lib, contentId, annotations, copies, delivery);
}

void keepUndelivered(const QString &outboxPath, const QString &contentId, const DocumentDelivery &delivery)
{
    if (outboxPath.isEmpty()) {
        return;
    }
    const Outbox outbox(outboxPath);
    if (delivery.annotationsTaken) {
        // An older document of this book still waiting would undo the one just taken.
        outbox.dropAnnotations(contentId);
    }
    outbox.add(delivery.undelivered);
}

} // namespace enarvi
