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
    enum class Kind { BookReturn, Annotations, CopyText };

    Kind kind = Kind::BookReturn;
    // Unique per item: a pass that sent it removes exactly it, not a newer document that took its place.
    QString id;
    QString idBaca;
    QString contentId;
    QString pageIndex;
    // The document sent as the request's body (annotations, copied passages).
    QString body;

    static OutboxItem bookReturn(const QString &idBaca, const QString &contentId, const QString &pageIndex);
    static OutboxItem annotations(const QString &contentId, const QString &document);
    static OutboxItem copyText(const QString &document);
};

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
    // can steer the path.
    static QString fileFor(const QString &serviceBaseUrl, const QString &memberId);

    explicit Outbox(QString path);

    [[nodiscard]] const QString &path() const { return m_path; }
    // The items waiting, in the order they were added. A file that cannot be read or is not an outbox
    // is moved aside (kept for a person to look at) with a warning in the log, and reads as empty.
    [[nodiscard]] std::vector<OutboxItem> load() const;
    [[nodiscard]] bool isEmpty() const { return load().empty(); }
    // Adds items at the end. An annotation document replaces the one of the same book still waiting, in
    // its place: the member's whole set is sent once, never an older one after a newer one.
    bool add(const std::vector<OutboxItem> &items) const;
    // Drops the annotation document of a book whose newer document the service has just taken.
    bool dropAnnotations(const QString &contentId) const;
    bool remove(const QStringList &ids) const;

private:
    bool save(const std::vector<OutboxItem> &items) const;

    QString m_path;
};

} // namespace enarvi
