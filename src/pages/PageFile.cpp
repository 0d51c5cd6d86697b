#include "PageFile.h"

#include "core/ReplaceFile.h"

#include <QFile>

#include <stdexcept>

namespace enarvi {
namespace {

[[noreturn]] void fail(const QString &what, const QFileDevice &file)
{
    throw std::runtime_error(
        (what + QLatin1Char(' ') + file.fileName() + QStringLiteral(": ") + file.errorString()).toStdString());
}

// A view may be loading this very page: it must find the old page or the new one, never a torn one.
void replaceOrFail(const QString &path, const QByteArray &bytes)
{
    if (const QString failure = replaceFile(path, bytes); !failure.isEmpty()) {
        throw std::runtime_error(
            (QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + failure).toStdString());
    }
}

} // namespace

PageFile::PageFile(QString path)
    : m_path(std::move(path))
{
    m_text.reserve(64 * 1024);
}

PageFile &PageFile::operator<<(const QString &fragment)
{
    m_text += fragment;
    m_text += QLatin1String("\r\n");
    return *this;
}

PageFile &PageFile::operator<<(QLatin1String fragment)
{
    m_text += fragment;
    m_text += QLatin1String("\r\n");
    return *this;
}

void PageFile::save() const
{
    // One conversion for the whole page.
    replaceOrFail(m_path, m_text.toUtf8());
}

void rewritePageLines(const QString &path, const std::function<void(PageLines &lines)> &edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read"), file);
    }
    QByteArray content = file.readAll();
    file.close();
    const bool endsWithBreak = content.endsWith('\n');
    if (endsWithBreak) {
        content.chop(content.endsWith("\r\n") ? 2 : 1);
    }
    // Lines point into `content` without copying; only the lines that are edited get bytes of their own.
    PageLines lines;
    qsizetype size = 0;
    for (qsizetype start = 0; start <= content.size();) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) {
            end = content.size();
        }
        const qsizetype length = end - start - (end > start && content.at(end - 1) == '\r' ? 1 : 0);
        lines.append(QByteArray::fromRawData(content.constData() + start, length));
        start = end + 1;
    }
    edit(lines);
    for (const QByteArray &line : lines) {
        size += line.size() + 2;
    }
    QByteArray updated;
    updated.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        updated += lines.at(i);
        if (i + 1 < lines.size() || endsWithBreak) {
            updated += "\r\n";
        }
    }
    // Replaced whole but not synced: the folder is rebuilt at every start anyway.
    replaceOrFail(path, updated);
}

void insertBeforeMarker(PageLines &lines, const QByteArray &marker, const QByteArray &entries)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == marker) {
            lines.insert(i, entries);
            ++i;
        }
    }
}

bool containsIgnoringCase(QByteArrayView line, QByteArrayView needle)
{
    if (needle.isEmpty()) {
        return true;
    }
    // Scan for the first character in both cases, then compare the rest: markup rarely holds it.
    const char first = needle.front();
    const char lower = char(std::tolower(static_cast<unsigned char>(first)));
    const char upper = char(std::toupper(static_cast<unsigned char>(first)));
    for (qsizetype at = 0; at + needle.size() <= line.size(); ++at) {
        const char c = line.at(at);
        if ((c == lower || c == upper) &&
            qstrnicmp(line.data() + at, needle.size(), needle.data(), needle.size()) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace enarvi
