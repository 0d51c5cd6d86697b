#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace enarvi {

// How the page-text helper hands over a page: page number and byte count (both 32-bit little-endian),
// then the text in UTF-8.
QByteArray pageTextFrame(int page, const QString &text);

// Reads frames back from a stream that arrives in pieces. Anything that does not fit a book of
// `pageCount` pages ends the stream for good.
class PageTextFrameReader final
{
public:
    struct Frame
    {
        int page = 0;
        QString text;
    };

    explicit PageTextFrameReader(int pageCount)
        : m_pageCount(pageCount)
    {
    }

    void append(const QByteArray &bytes);
    // The next whole frame, if one has arrived.
    std::optional<Frame> next();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    int m_pageCount;
    QByteArray m_pending;
    qsizetype m_offset = 0;
    bool m_failed = false;
};

} // namespace enarvi
