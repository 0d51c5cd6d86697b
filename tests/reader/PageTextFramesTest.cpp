// Page texts handed over by the helper process: frames that arrive in any pieces, and streams that
// do not fit the book.
#include "reader/PageTextFrames.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// The stream is split at every byte offset into two pieces. This includes an empty first piece and
// an empty second piece.
TEST(PageTextFrames, framesSurviveAnySplit)
{
    const QString nonAscii = QStringLiteral("Bumbu rendang Nénék: kelapa, cabai, serai — lezat!");
    // The three frames cover a non-ASCII text, an empty text and page 0, in an order that is not
    // page order.
    const QByteArray stream =
        pageTextFrame(4, nonAscii) + pageTextFrame(3, QString()) + pageTextFrame(0, QStringLiteral("awal"));
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        // The argument is the book's page count, so only pages 0 to 4 are accepted.
        PageTextFrameReader reader(5);
        std::vector<PageTextFrameReader::Frame> frames;
        for (const QByteArray &piece : {stream.left(split), stream.mid(split)}) {
            reader.append(piece);
            // next yields nothing until a whole frame has been buffered. The loop drains every
            // frame that is complete after each piece.
            while (auto frame = reader.next()) {
                frames.push_back(*frame);
            }
        }
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].page, 4);
        EXPECT_EQ(frames[0].text, nonAscii);
        EXPECT_EQ(frames[1].page, 3);
        EXPECT_TRUE(frames[1].text.isEmpty());
        EXPECT_EQ(frames[2].text, QStringLiteral("awal"));
        EXPECT_FALSE(reader.failed());
    }
}

TEST(PageTextFrames, streamsThatDoNotFitTheBookEnd)
{
    // This is a header alone whose first field is 1, an in-range page, and whose second field is
    // the length the case name refers to.
    QByteArray hugeLength(8, '\0');
    qToLittleEndian<quint32>(1u, hugeLength.data());
    qToLittleEndian<quint32>(0xFFFFFFF0u, hugeLength.data() + 4);
    const struct
    {
        const char *name;
        QByteArray stream;
    } cases[] = {{"page past the end", pageTextFrame(5, QStringLiteral("x"))},
                 {"negative page", pageTextFrame(-1, QStringLiteral("x"))},
                 {"length beyond any page", hugeLength},
                 {"text, not frames", QByteArrayLiteral("0 5\n0 5\n0 5\n")}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        PageTextFrameReader reader(5);
        reader.append(row.stream);
        // A bad header fails at once instead of waiting for more bytes.
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_TRUE(reader.failed());
        // Nothing after it counts either.
        reader.append(pageTextFrame(1, QStringLiteral("y")));
        EXPECT_FALSE(reader.next().has_value());
    }
}

} // namespace
} // namespace enarvi
