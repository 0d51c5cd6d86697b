/*
 * Keeps the sends that still wait for delivery (book returns, annotation documents, copied
 * passages and read-status changes) in one JSON file per service address and member, named by a
 * hash of the two. Items are made by the OutboxItem factories, each with a fresh random id, and
 * are turned into and out of the file by serializeOutbox and parseOutbox, which only accept format
 * 1. Every Outbox operation loads the whole file, changes the list in memory and writes it all
 * back through save, which deletes the file once the list is empty. Only one annotation document
 * per book waits at a time: a newer version replaces the older one. A file that cannot be read is
 * renamed aside, and the outbox starts empty.
 */
#include "Outbox.h"

#include "Json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace enarvi {
namespace {

// Written into every file. parseOutbox rejects any file whose "format" is not exactly this
// integer, and load then moves that file aside.
constexpr int kFormat = 1;

// These names are what the file stores under "kind", and kindFrom maps them back. Renaming one
// makes existing files unreadable, so they would be moved aside.
const char *kindName(OutboxItem::Kind kind)
{
    switch (kind) {
    case OutboxItem::Kind::BookReturn:
        return "bookReturn";
    case OutboxItem::Kind::Annotations:
        return "saveAnotasi";
    case OutboxItem::Kind::CopyText:
        return "copyText";
    case OutboxItem::Kind::ReadStatus:
        return "updateReadStatus";
    }
    // Reached only for a value outside the four enumerators; an empty name matches nothing in
    // kindFrom.
    return "";
}

// Checks the four kinds one by one; an unknown or misspelled name gives nullopt.
std::optional<OutboxItem::Kind> kindFrom(const std::string &name)
{
    for (const auto kind : {OutboxItem::Kind::BookReturn, OutboxItem::Kind::Annotations, OutboxItem::Kind::CopyText,
                            OutboxItem::Kind::ReadStatus}) {
        if (name == kindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

QString newId()
{
    // A random UUID without braces. remove and dropRefusedReturn find items by this id.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The book a copied-passage record names, or "".
QString namedContent(const QString &document)
{
    // Parsed without exceptions, so malformed text gives a non-object value and the function
    // returns "".
    const Json record = Json::parse(document.toStdString(), nullptr, false);
    const auto found = record.is_object() ? record.find("id_konten") : record.end();
    if (found == record.end()) {
        return {};
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    // An integer id such as 42 becomes "42"; a float, boolean, null or other value gives "".
    return found->is_number_integer() ? QString::number(found->get<long long>()) : QString();
}

OutboxItem withFreshId(OutboxItem item)
{
    item.id = newId();
    return item;
}

} // namespace

OutboxItem OutboxItem::bookReturn(const QString &idBaca, const QString &contentId, const QString &pageIndex)
{
    // Each factory fills only the fields that serializeOutbox writes for its kind.
    return withFreshId({.kind = Kind::BookReturn, .idBaca = idBaca, .contentId = contentId, .pageIndex = pageIndex});
}

OutboxItem OutboxItem::annotations(const QString &contentId, const QString &document, qint64 version)
{
    // A version of 0 means "stamp it now"; a non-zero version from the caller is kept, so add
    // orders documents by the caller's number.
    return withFreshId({.kind = Kind::Annotations,
                        .contentId = contentId,
                        .body = document,
                        .version = version != 0 ? version : documentVersion()});
}

OutboxItem OutboxItem::copyText(const QString &document)
{
    // The book is taken from the passage record itself, so dropRefusedReturn can match the passage
    // to its book.
    return withFreshId({.kind = Kind::CopyText, .contentId = namedContent(document), .body = document});
}

OutboxItem OutboxItem::readStatus(const QString &idBaca, const QString &contentId, const QString &status)
{
    return withFreshId({.kind = Kind::ReadStatus, .idBaca = idBaca, .contentId = contentId, .status = status});
}

qint64 documentVersion()
{
    // Microseconds of the wall clock, so that documents queued by an earlier run count as older; never the
    // same number twice, whatever the clock does.
    static std::atomic<qint64> last{0};
    // Milliseconds scaled to microseconds: at clock reading 5 ms this is 5000. A second call in
    // the same millisecond gets max(5000, 5001) = 5001, and a clock that steps back still yields
    // previous + 1.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

std::optional<std::vector<OutboxItem>> parseOutbox(const QByteArray &bytes)
{
    // Parsed without exceptions: bytes that are not JSON give a non-object value and the whole
    // file is rejected.
    const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const auto format = document.is_object() ? document.find("format") : document.end();
    if (format == document.end() || !format->is_number_integer() || format->get<long long>() != kFormat) {
        return std::nullopt;
    }
    const auto items = document.find("items");
    if (items == document.end() || !items->is_array()) {
        return std::nullopt;
    }
    // A missing key reads as empty text, but a key whose value is not a string rejects the file;
    // nullopt marks that difference.
    const auto text = [](const Json &holder, const char *key) -> std::optional<QString> {
        const auto found = holder.find(key);
        if (found == holder.end()) {
            return QString();
        }
        if (!found->is_string()) {
            return std::nullopt;
        }
        return QString::fromStdString(found->get<std::string>());
    };
    std::vector<OutboxItem> result;
    for (const Json &entry : *items) {
        // One malformed entry rejects the whole file rather than being skipped, and load then
        // moves the file aside.
        if (!entry.is_object() || !entry.contains("kind") || !entry["kind"].is_string()) {
            return std::nullopt;
        }
        const auto kind = kindFrom(entry["kind"].get<std::string>());
        const auto id = text(entry, "id");
        const auto idBaca = text(entry, "id_baca");
        const auto contentId = text(entry, "id_konten");
        const auto pageIndex = text(entry, "page_index");
        const auto body = text(entry, "body");
        const auto status = text(entry, "status");
        // The id must be non-empty because removal matches on it; the other text fields may be
        // empty.
        if (!kind || !id || id->isEmpty() || !idBaca || !contentId || !pageIndex || !body || !status) {
            return std::nullopt;
        }
        const auto version = entry.find("version");
        if (version != entry.end() && !version->is_number_integer()) {
            return std::nullopt;
        }
        // An empty id_konten on a copied passage is filled in again from its body, the same way
        // the copyText factory does it. A missing version reads as 0.
        result.push_back({.kind = *kind,
                          .id = *id,
                          .idBaca = *idBaca,
                          .contentId = contentId->isEmpty() && *kind == OutboxItem::Kind::CopyText ? namedContent(*body)
                                                                                                   : *contentId,
                          .pageIndex = *pageIndex,
                          .status = *status,
                          .body = *body,
                          .version = version != entry.end() ? version->get<qint64>() : 0});
    }
    return result;
}

QByteArray serializeOutbox(const std::vector<OutboxItem> &items)
{
    Json list = Json::array();
    for (const OutboxItem &item : items) {
        Json entry = Json::object();
        entry["kind"] = kindName(item.kind);
        entry["id"] = item.id.toStdString();
        // Only the fields a kind uses are written, apart from id_konten, which every kind gets;
        // the rest read back as empty text.
        if (item.kind == OutboxItem::Kind::BookReturn || item.kind == OutboxItem::Kind::ReadStatus) {
            entry["id_baca"] = item.idBaca.toStdString();
        }
        if (item.kind == OutboxItem::Kind::BookReturn) {
            entry["page_index"] = item.pageIndex.toStdString();
        }
        if (item.kind == OutboxItem::Kind::ReadStatus) {
            entry["status"] = item.status.toStdString();
        }
        entry["id_konten"] = item.contentId.toStdString();
        if (item.kind == OutboxItem::Kind::Annotations || item.kind == OutboxItem::Kind::CopyText) {
            entry["body"] = item.body.toStdString();
        }
        if (item.kind == OutboxItem::Kind::Annotations) {
            entry["version"] = item.version;
        }
        list.push_back(std::move(entry));
    }
    Json document = Json::object();
    document["format"] = kFormat;
    document["items"] = std::move(list);
    // One-space indentation. Invalid UTF-8 in any text is replaced instead of making dump throw.
    return QByteArray::fromStdString(document.dump(1, ' ', false, Json::error_handler_t::replace));
}

namespace {

QString outboxFileNamed(const QString &serviceKey, const QString &memberId)
{
    // The newline keeps the two parts apart, so ("ab", "c") and ("a", "bc") hash differently. The
    // 64-hex-digit name does not show the member id.
    const QByteArray key = (serviceKey + QLatin1Char('\n') + memberId).toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/eNarvi/outbox/") +
           name + QStringLiteral(".json");
}

QString normalisedServiceAddress(const QString &address)
{
    // Text that does not parse or has no host is returned unchanged.
    QUrl url(address.trimmed());
    if (!url.isValid() || url.host().isEmpty()) {
        return address;
    }
    // Upper-case scheme or host, an explicit default port and trailing slashes all normalise to
    // the same text, so they give the same file.
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    if ((url.scheme() == QLatin1String("https") && url.port() == 443) ||
        (url.scheme() == QLatin1String("http") && url.port() == 80)) {
        url.setPort(-1);
    }
    QString path = url.path();
    // Strips every trailing slash, not just one.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString Outbox::fileFor(const QString &serviceBaseUrl, const QString &memberId)
{
    return outboxFileNamed(normalisedServiceAddress(serviceBaseUrl), memberId);
}

// Hashes the address exactly as given, without normalising, so a file named from the raw address
// can be found and passed to adopt.
QString Outbox::legacyFileFor(const QString &serviceBaseUrl, const QString &memberId)
{
    return outboxFileNamed(serviceBaseUrl, memberId);
}

bool Outbox::adopt(const QString &otherPath) const
{
    // The same path, or no file at all, means there is nothing to move, which counts as success.
    if (otherPath == m_path || !QFile::exists(otherPath)) {
        return true;
    }
    // The other file's items are merged through add, so the annotation version rule applies. The
    // other file is deleted only after the merged list is saved, so a failed save leaves both
    // files.
    const std::vector<OutboxItem> other = Outbox(otherPath).load();
    if (!add(other)) {
        return false;
    }
    return !QFile::exists(otherPath) || QFile::remove(otherPath);
}

Outbox::Outbox(QString path)
    : m_path(std::move(path))
{
}

std::vector<OutboxItem> Outbox::load() const
{
    QFile file(m_path);
    // A missing file is an empty outbox.
    if (!file.exists()) {
        return {};
    }
    std::optional<std::vector<OutboxItem>> items;
    if (file.open(QIODevice::ReadOnly)) {
        items = parseOutbox(file.readAll());
        file.close();
    }
    if (items) {
        return *items;
    }
    // Never dropped and never fatal: the file stays for a person to look at, and the outbox starts anew.
    const QString aside = m_path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    // The suffix carries the time down to the millisecond, so separate failures give separate
    // names.
    const bool moved = QFile::rename(m_path, aside);
    qWarning("Outbox %s could not be read; %s", qPrintable(QFileInfo(m_path).fileName()),
             moved ? qPrintable(QStringLiteral("moved aside to ") + QFileInfo(aside).fileName())
                   : "and could not be moved aside");
    return {};
}

// Each call reloads the file. An empty input returns true without touching the file.
bool Outbox::add(const std::vector<OutboxItem> &items) const
{
    if (items.empty()) {
        return true;
    }
    std::vector<OutboxItem> waiting = load();
    for (const OutboxItem &item : items) {
        // Only annotation documents replace each other, one per book. Every other kind is
        // appended, keeping the order in which items were added.
        const auto superseded = std::find_if(waiting.begin(), waiting.end(), [&item](const OutboxItem &old) {
            return item.kind == OutboxItem::Kind::Annotations && old.kind == OutboxItem::Kind::Annotations &&
                   old.contentId == item.contentId;
        });
        if (superseded != waiting.end()) {
            // An equal version also replaces the waiting one. An older incoming document is
            // dropped: with 5001 waiting, an incoming 5000 is ignored.
            if (superseded->version <= item.version) {
                *superseded = item;
            }
        } else {
            waiting.push_back(item);
        }
    }
    return save(waiting);
}

bool Outbox::dropAnnotations(const QString &contentId, qint64 takenVersion) const
{
    std::vector<OutboxItem> waiting = load();
    const auto before = waiting.size();
    // Removes only the book's documents no newer than the one that was delivered. A document
    // queued meanwhile with version 5002, after 5001 was taken, stays.
    std::erase_if(waiting, [&contentId, takenVersion](const OutboxItem &item) {
        return item.kind == OutboxItem::Kind::Annotations && item.contentId == contentId &&
               item.version <= takenVersion;
    });
    // The file is not rewritten when nothing was removed.
    return waiting.size() == before || save(waiting);
}

bool Outbox::remove(const QStringList &ids) const
{
    std::vector<OutboxItem> waiting = load();
    const auto before = waiting.size();
    // Ids that are not waiting are ignored.
    std::erase_if(waiting, [&ids](const OutboxItem &item) { return ids.contains(item.id); });
    return waiting.size() == before || save(waiting);
}

bool Outbox::dropRefusedReturn(const QString &returnId) const
{
    std::vector<OutboxItem> waiting = load();
    const auto refused = std::find_if(waiting.begin(), waiting.end(), [&returnId](const OutboxItem &item) {
        return item.id == returnId && item.kind == OutboxItem::Kind::BookReturn;
    });
    // A return that is no longer waiting counts as already handled.
    if (refused == waiting.end()) {
        return true;
    }
    const QString contentId = refused->contentId;
    auto next = waiting.erase(refused);
    // Up to the book's next return, which starts another loan's items.
    while (next != waiting.end() && !contentId.isEmpty() &&
           !(next->kind == OutboxItem::Kind::BookReturn && next->contentId == contentId)) {
        // Removes the items of the same book up to its next return, stepping over other books'
        // items. With an empty book id the loop stops at once and only the return itself is
        // removed.
        next = next->contentId == contentId ? waiting.erase(next) : next + 1;
    }
    return save(waiting);
}

std::optional<QString> Outbox::waitingAnnotations(const QString &contentId) const
{
    // Returns the first match; add keeps at most one annotation document per book.
    for (const OutboxItem &item : load()) {
        if (item.kind == OutboxItem::Kind::Annotations && item.contentId == contentId) {
            return item.body;
        }
    }
    return std::nullopt;
}

bool Outbox::save(const std::vector<OutboxItem> &items) const
{
    if (items.empty()) {
        // An empty list deletes the file instead of writing an empty one.
        return !QFile::exists(m_path) || QFile::remove(m_path);
    }
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        qWarning("Outbox folder could not be made");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // here leaves the previous file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Outbox could not be written: %s", qPrintable(file.errorString()));
        return false;
    }
    // Before a byte is written: the documents are the member's own.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = serializeOutbox(items);
    // A short write, a failed flush or a failed commit reports false; without a successful commit
    // the old file stays in place.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        qWarning("Outbox could not be written: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace enarvi
