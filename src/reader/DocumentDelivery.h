#pragma once

#include "service/Outbox.h"

#include <QString>

#include <vector>

namespace enarvi {

class TOrveloLib;

// What became of a book's documents sent from a worker: the ones that did not reach the service, to be
// kept in the member's outbox, and whether the service took the annotation document.
struct DocumentDelivery
{
    std::vector<OutboxItem> undelivered;
    bool annotationsTaken = false;
    // The service's refusal of the return (final: neither document is sent), empty when none.
    std::optional<QString> returnRefusal;
    bool returnUndelivered = false;
};

// Worker side. Empty documents are not sent.
void sendDocuments(const TOrveloLib &lib, const QString &contentId, const QString &annotations, const QString &copies,
                   DocumentDelivery &delivery);
// Worker side: the return, then (once the service has taken it) both documents. A return that does not
// reach the service is kept with both documents, in that order.
void sendReturn(const TOrveloLib &lib, const QString &idBaca, const QString &contentId, const QString &pageIndex,
                const QString &annotations, const QString &copies, DocumentDelivery &delivery);
// Main thread: the outbox learns what the worker could not send, and forgets an annotation document the
// service has since taken.
void keepUndelivered(const QString &outboxPath, const QString &contentId, const DocumentDelivery &delivery);

} // namespace enarvi
