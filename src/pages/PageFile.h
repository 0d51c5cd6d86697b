#pragma once

#include <QByteArray>
#include <QString>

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

// Replaces the line that is exactly `marker` by `entries`, a line break and the marker again, so later
// pages land after those already shown. Throws std::runtime_error when the file cannot be read or written.
void appendBeforeMarker(const QString &path, const QString &marker, const QString &entries);

} // namespace enarvi
