#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace enarvi {

// A request that did not reach the service (the exchange broke, or the service answered with a server
// error) and must be sent again: only what the request needs, never a session secret.
struct OutboxItem
{
    enum class Kind { BookReturn, Annotations, CopyText, ReadStatus };

    Kind kind = Kind::BookReturn;
    // Unique per item: a pass that sent it removes exactly it, not a newer document that took its place.
    QString id;
    QString idBaca;
    // The book (the loan) the item belongs to; empty only for a copied-passage record that names none.
    QString contentId;
    QString pageIndex;
    // The read status reported (ReadStatus): "0" ends the loan at the service.
    QString status;
    // The document sent as the request's body (annotations, copied passages).
    QString body;
    // When an annotation document was made (documentVersion()): an older one never goes after a newer.
    qint64 version = 0;

    static OutboxItem bookReturn(const QString &idBaca, const QString &contentId, const QString &pageIndex);
    static OutboxItem annotations(const QString &contentId, const QString &document, qint64 version = 0);
    // The book is the one the record names ("id_konten").
    static OutboxItem copyText(const QString &document);
    static OutboxItem readStatus(const QString &idBaca, const QString &contentId, const QString &status);
};

// A number for an annotation document being made now, greater than any given before in this process.
qint64 documentVersion();

// The file's format on its own: read (nullopt when it is not an outbox) and written.
std::optional<std::vector<OutboxItem>> parseOutbox(const QByteArray &bytes);
QByteArray serializeOutbox(const std::vector<OutboxItem> &items);

// One member's outbox: a file in the user's data location, outside the data folder the program rebuilds
// at start and deletes at exit. Written whole each time (temporary file, flush, rename), readable by the
// user alone. Used on the main thread only.
class Outbox final
{
public:
    // The member's file for this service. Both values are hashed into the name: nothing the service sends
    // can steer the path. The address counts as the service sees it: the case of the scheme and host, a
    // default port or a trailing slash make no other file.
    static QString fileFor(const QString &serviceBaseUrl, const QString &memberId);
    // The name an earlier version gave the file: the address exactly as it was written.
    static QString legacyFileFor(const QString &serviceBaseUrl, const QString &memberId);
    // Moves what waits in a file of another name for the same member into this one (after its own items).
    bool adopt(const QString &otherPath) const;

    explicit Outbox(QString path);

    [[nodiscard]] const QString &path() const { return m_path; }
    // The items waiting, in the order they were added. A file that cannot be read or is not an outbox
    // is moved aside (kept for a person to look at) with a warning in the log, and reads as empty.
    [[nodiscard]] std::vector<OutboxItem> load() const;
    [[nodiscard]] bool isEmpty() const { return load().empty(); }
    // Adds items at the end. An annotation document replaces an older one of the same book still waiting,
    // in its place (and is dropped if the waiting one is newer): the member's whole set is sent once,
    // never an older one after a newer one.
    bool add(const std::vector<OutboxItem> &items) const;
    // Drops the annotation document of a book whose newer document (made at `takenVersion`) the service
    // has just taken; a document made after it stays.
    bool dropAnnotations(const QString &contentId, qint64 takenVersion) const;
    bool remove(const QStringList &ids) const;
    // The service refused the return `returnId`: it goes, and so do the documents of that loan queued
    // after it (a refused return sends neither document).
    bool dropRefusedReturn(const QString &returnId) const;
    // The annotation document of a book still waiting, if any.
    [[nodiscard]] std::optional<QString> waitingAnnotations(const QString &contentId) const;

private:
    bool save(const std::vector<OutboxItem> &items) const;

    QString m_path;
};

} // namespace enarvi
