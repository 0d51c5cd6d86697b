#include "PageFile.h"

#include <QFile>
#include <QSaveFile>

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
    m_bytes.reserve(16 * 1024);
}

PageFile &PageFile::operator<<(const QString &fragment)
{
    m_bytes += fragment.toUtf8();
    m_bytes += "\r\n";
    return *this;
}

PageFile &PageFile::operator<<(QLatin1String fragment)
{
    m_bytes.append(fragment.data(), fragment.size());
    m_bytes += "\r\n";
    return *this;
}

void PageFile::save() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot write"), file);
    }
    if (file.write(m_bytes) != m_bytes.size()) {
        fail(QStringLiteral("Cannot write"), file);
    }
}

void rewritePageLines(const QString &path, const std::function<void(QStringList &lines)> &edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read"), file);
    }
    QString content = QString::fromUtf8(file.readAll());
    file.close();
    const bool endsWithBreak = content.endsWith(QLatin1Char('\n'));
    if (endsWithBreak) {
        content.chop(content.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    edit(lines);
    QByteArray updated = lines.join(QLatin1String("\r\n")).toUtf8();
    if (endsWithBreak) {
        updated += "\r\n";
    }
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(updated) != updated.size() || !output.commit()) {
        fail(QStringLiteral("Cannot write"), output);
    }
}

void insertBeforeMarker(QStringList &lines, const QString &marker, const QString &entries)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == marker) {
            lines.insert(i, entries);
            ++i;
        }
    }
}

} // namespace enarvi
