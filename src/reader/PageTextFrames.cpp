#include "PageTextFrames.h"

#include <QtEndian>

namespace enarvi {
namespace {

constexpr qsizetype kHeaderSize = 8;
// Far above any page's text; a length beyond it means the stream is not what we think it is.
constexpr quint32 kLargestText = 64u * 1024u * 1024u;

} // namespace

QByteArray pageTextFrame(int page, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray frame(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(page), frame.data());
    qToLittleEndian<quint32>(quint32(utf8.size()), frame.data() + 4);
    frame.append(utf8);
    return frame;
}

void PageTextFrameReader::append(const QByteArray &bytes)
{
    if (m_failed) {
        return;
    }
    // Drop what was read before growing, so the buffer stays the size of one page's text.
    if (m_offset > 0) {
        m_pending.remove(0, m_offset);
        m_offset = 0;
    }
    m_pending.append(bytes);
}

std::optional<PageTextFrameReader::Frame> PageTextFrameReader::next()
{
    if (m_failed || m_pending.size() - m_offset < kHeaderSize) {
        return std::nullopt;
    }
    const char *header = m_pending.constData() + m_offset;
    const auto page = qFromLittleEndian<quint32>(header);
    const auto length = qFromLittleEndian<quint32>(header + 4);
    if (page >= quint32(std::max(0, m_pageCount)) || length > kLargestText) {
        m_failed = true;
        m_pending.clear();
        m_offset = 0;
        return std::nullopt;
    }
    if (m_pending.size() - m_offset - kHeaderSize < qsizetype(length)) {
        return std::nullopt;
    }
    Frame frame{int(page), QString::fromUtf8(header + kHeaderSize, qsizetype(length))};
    m_offset += kHeaderSize + qsizetype(length);
    return frame;
}

} // namespace enarvi
