#include "Outbox.h"

#include "Json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace enarvi {
namespace {

constexpr int kFormat = 1;

const char *kindName(OutboxItem::Kind kind)
{
    switch (kind) {
    case OutboxItem::Kind::BookReturn:
        return "bookReturn";
    case OutboxItem::Kind::Annotations:
        return "saveAnotasi";
    case OutboxItem::Kind::CopyText:
        return "copyText";
    }
    return "";
}

std::optional<OutboxItem::Kind> kindFrom(const std::string &name)
{
    for (const auto kind : {OutboxItem::Kind::BookReturn, OutboxItem::Kind::Annotations, OutboxItem::Kind::CopyText}) {
        if (name == kindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

OutboxItem withFreshId(OutboxItem item)
{
    item.id = newId();
    return item;
}

} // namespace

OutboxItem OutboxItem::bookReturn(const QString &idBaca, const QString &contentId, const QString &pageIndex)
{
    return withFreshId({.kind = Kind::BookReturn, .idBaca = idBaca, .contentId = contentId, .pageIndex = pageIndex});
}

OutboxItem OutboxItem::annotations(const QString &contentId, const QString &document)
{
    return withFreshId({.kind = Kind::Annotations, .contentId = contentId, .body = document});
}

OutboxItem OutboxItem::copyText(const QString &document)
{
    return withFreshId({.kind = Kind::CopyText, .body = document});
}

std::optional<std::vector<OutboxItem>> parseOutbox(const QByteArray &bytes)
{
    const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const auto format = document.is_object() ? document.find("format") : document.end();
    if (format == document.end() || !format->is_number_integer() || format->get<long long>() != kFormat) {
        return std::nullopt;
    }
    const auto items = document.find("items");
    if (items == document.end() || !items->is_array()) {
        return std::nullopt;
    }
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
        if (!entry.is_object() || !entry.contains("kind") || !entry["kind"].is_string()) {
            return std::nullopt;
        }
        const auto kind = kindFrom(entry["kind"].get<std::string>());
        const auto id = text(entry, "id");
        const auto idBaca = text(entry, "id_baca");
        const auto contentId = text(entry, "id_konten");
        const auto pageIndex = text(entry, "page_index");
        const auto body = text(entry, "body");
        if (!kind || !id || id->isEmpty() || !idBaca || !contentId || !pageIndex || !body) {
            return std::nullopt;
        }
        result.push_back({.kind = *kind,
                          .id = *id,
                          .idBaca = *idBaca,
                          .contentId = *contentId,
                          .pageIndex = *pageIndex,
                          .body = *body});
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
        if (item.kind == OutboxItem::Kind::BookReturn) {
            entry["id_baca"] = item.idBaca.toStdString();
            entry["page_index"] = item.pageIndex.toStdString();
        }
        if (item.kind != OutboxItem::Kind::CopyText) {
            entry["id_konten"] = item.contentId.toStdString();
        }
        if (item.kind != OutboxItem::Kind::BookReturn) {
            entry["body"] = item.body.toStdString();
        }
        list.push_back(std::move(entry));
    }
    Json document = Json::object();
    document["format"] = kFormat;
    document["items"] = std::move(list);
    return QByteArray::fromStdString(document.dump(1, ' ', false, Json::error_handler_t::replace));
}

QString Outbox::fileFor(const QString &serviceBaseUrl, const QString &memberId)
{
    const QByteArray key = (serviceBaseUrl + QLatin1Char('\n') + memberId).toUtf8();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/eNarvi/outbox/") +
           name + QStringLiteral(".json");
}

Outbox::Outbox(QString path)
    : m_path(std::move(path))
{
}

std::vector<OutboxItem> Outbox::load() const
{
    QFile file(m_path);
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
    const bool moved = QFile::rename(m_path, aside);
    qWarning("Outbox %s could not be read; %s", qPrintable(QFileInfo(m_path).fileName()),
             moved ? qPrintable(QStringLiteral("moved aside to ") + QFileInfo(aside).fileName())
                   : "and could not be moved aside");
    return {};
}

bool Outbox::add(const std::vector<OutboxItem> &items) const
{
    if (items.empty()) {
        return true;
    }
    std::vector<OutboxItem> waiting = load();
    for (const OutboxItem &item : items) {
        const auto superseded = std::find_if(waiting.begin(), waiting.end(), [&item](const OutboxItem &old) {
            return item.kind == OutboxItem::Kind::Annotations && old.kind == OutboxItem::Kind::Annotations &&
                   old.contentId == item.contentId;
        });
        if (superseded != waiting.end()) {
            *superseded = item;
        } else {
            waiting.push_back(item);
        }
    }
    return save(waiting);
}

bool Outbox::dropAnnotations(const QString &contentId) const
{
    std::vector<OutboxItem> waiting = load();
    const auto before = waiting.size();
    std::erase_if(waiting, [&contentId](const OutboxItem &item) {
        return item.kind == OutboxItem::Kind::Annotations && item.contentId == contentId;
    });
    return waiting.size() == before || save(waiting);
}

bool Outbox::remove(const QStringList &ids) const
{
    std::vector<OutboxItem> waiting = load();
    const auto before = waiting.size();
    std::erase_if(waiting, [&ids](const OutboxItem &item) { return ids.contains(item.id); });
    return waiting.size() == before || save(waiting);
}

bool Outbox::save(const std::vector<OutboxItem> &items) const
{
    if (items.empty()) {
        return !QFile::exists(m_path) || QFile::remove(m_path);
    }
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        qWarning("Outbox folder could not be made");
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Outbox could not be written: %s", qPrintable(file.errorString()));
        return false;
    }
    // Before a byte is written: the documents are the member's own.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = serializeOutbox(items);
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        qWarning("Outbox could not be written: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace enarvi
