#pragma once

#include "service/OrveloLib.h"
#include "service/Outbox.h"

#include <QString>

#include <optional>
#include <vector>

namespace enarvi {

// One loan's documents as the reader hands them over, with the member they belong to: whoever signs in
// before they are sent, they go under this member's session and wait in this member's outbox.
struct LoanDocuments
{
    MemberSession member;
    QString outboxPath;
    QString contentId;
    // Empty documents are not sent.
    QString annotations;
    // When the annotation document was made (documentVersion()).
    qint64 annotationsVersion = 0;
    QString copies;
};

// What became of a book's documents sent from a worker: the ones that did not reach the service, to be
// kept in the member's outbox, and whether the service took the annotation document.
struct DocumentDelivery
{
    std::vector<OutboxItem> undelivered;
    bool annotationsTaken = false;
    qint64 takenVersion = 0;
    // The service's refusal of the return (final: neither document is sent), empty when none.
    std::optional<QString> returnRefusal;
    bool returnUndelivered = false;
    // The service refused the session ("Auth Failed": the account is in use elsewhere), not the documents.
    bool sessionRefused = false;
};

// Worker side.
void sendDocuments(const TOrveloLib &lib, const LoanDocuments &documents, DocumentDelivery &delivery);
// Worker side: the return, then (once the service has taken it) both documents. A return that does not
// reach the service is kept with both documents, in that order; one refused for the session keeps the
// documents.
void sendReturn(const TOrveloLib &lib, const QString &idBaca, const QString &pageIndex, const LoanDocuments &documents,
                DocumentDelivery &delivery);
// Main thread: the outbox learns what the worker could not send, and forgets an annotation document the
// service has since taken.
void keepUndelivered(const QString &outboxPath, const QString &contentId, const DocumentDelivery &delivery);

} // namespace enarvi
