#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace enarvi {

// A page file written as text fragments, each ended by CR LF, in UTF-8 without byte-order mark.
// Collected in memory and written with one call.
class PageFile final
{
public:
    explicit PageFile(QString path);

    PageFile &operator<<(const QString &fragment);
    PageFile &operator<<(QLatin1String fragment);
    // Throws std::runtime_error when the file cannot be written.
    void save() const;

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_bytes;
};

// Reads a page file as lines (without their CR LF), lets `edit` change them, and writes them back with
// CR LF. Throws std::runtime_error when the file cannot be read or written.
void rewritePageLines(const QString &path, const std::function<void(QStringList &lines)> &edit);

// Replaces every line that is exactly `marker` by `entries`, a line break and the marker again, so later
// pages land after those already shown.
void insertBeforeMarker(QStringList &lines, const QString &marker, const QString &entries);

} // namespace enarvi
