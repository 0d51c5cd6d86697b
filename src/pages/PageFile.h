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
    QString m_text;
};

// Reads a page file as UTF-8 lines (without their CR LF), lets `edit` change them, and writes them back
// with CR LF. Works on the bytes: a page grows with every appended page and is rewritten each time.
// Throws std::runtime_error when the file cannot be read or written.
using PageLines = QList<QByteArray>;
void rewritePageLines(const QString &path, const std::function<void(PageLines &lines)> &edit);

// Replaces every line that is exactly `marker` by `entries`, a line break and the marker again, so later
// pages land after those already shown.
void insertBeforeMarker(PageLines &lines, const QByteArray &marker, const QByteArray &entries);

// Whether `line` holds `needle` (ASCII), compared without regard to case.
bool containsIgnoringCase(QByteArrayView line, QByteArrayView needle);

} // namespace enarvi
