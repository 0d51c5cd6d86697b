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

void appendBeforeMarker(const QString &path, const QString &marker, const QString &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read"), file);
    }
    const QByteArray content = file.readAll();
    file.close();

    const QByteArray markerLine = marker.toUtf8();
    QByteArray updated;
    updated.reserve(content.size() + entries.size() * 3 + 2);
    qsizetype lineStart = 0;
    while (lineStart < content.size()) {
        qsizetype lineEnd = content.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? content.size() : lineEnd + 1;
        qsizetype textEnd = lineEnd < 0 ? content.size() : lineEnd;
        if (textEnd > lineStart && content.at(textEnd - 1) == '\r') {
            --textEnd;
        }
        const QByteArrayView line(content.constData() + lineStart, textEnd - lineStart);
        if (line == markerLine) {
            updated += entries.toUtf8();
            updated += "\r\n";
        }
        updated.append(content.constData() + lineStart, next - lineStart);
        lineStart = next;
    }

    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(updated) != updated.size() || !output.commit()) {
        fail(QStringLiteral("Cannot write"), output);
    }
}

} // namespace enarvi
