#include "PageFile.h"

#include <QFile>

#include <stdexcept>

namespace enarvi {
namespace {

[[noreturn]] void fail(const QString &what, const QFileDevice &file)
{
    throw std::runtime_error(
        (what + QLatin1Char(' ') + file.fileName() + QStringLiteral(": ") + file.errorString()).toStdString());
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
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot write"), file);
    }
    // One conversion for the whole page.
    const QByteArray bytes = m_text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        fail(QStringLiteral("Cannot write"), file);
    }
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
    // Rewritten in place like the first write: a page file is rebuilt at every start anyway, and a synced
    // replace would cost more than the whole page.
    QFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(updated) != updated.size()) {
        fail(QStringLiteral("Cannot write"), output);
    }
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
