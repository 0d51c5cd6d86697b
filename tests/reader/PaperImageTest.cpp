// A rendered page laid on white paper: every colour at every coverage, both pixel layouts the engine may
// hand over, and a width that leaves pixels outside the four-at-a-time path.
#include "reader/PaperImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace enarvi {
namespace {

// Source-over onto white, worked out in real numbers.
int overWhite(int straightChannel, int alpha)
{
    return int(std::lround(straightChannel * alpha / 255.0)) + 255 - alpha;
}

TEST(PaperImage, everyColourAtEveryCoverageLandsOnWhite)
{
    // One row per alpha, one column per channel value, plus three spare columns.
    QImage straight(259, 256, QImage::Format_ARGB32);
    QImage premultiplied(259, 256, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < straight.width(); ++x) {
            const int value = x % 256;
            // Different values per channel so a swapped channel shows.
            straight.setPixel(x, alpha, qRgba(value, 255 - value, value / 2, alpha));
            const int covered = value * alpha / 255;
            premultiplied.setPixel(x, alpha, uint(alpha) << 24 | uint(covered) << 16 | uint(covered / 2) << 8 | 0u);
        }
    }
    const QImage straightPaper = onWhitePaper(straight);
    const QImage premultipliedPaper = onWhitePaper(premultiplied);
    ASSERT_EQ(straightPaper.format(), QImage::Format_RGB32);
    ASSERT_EQ(premultipliedPaper.format(), QImage::Format_RGB32);
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < straight.width(); ++x) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " column " << x);
            const int value = x % 256;
            const QRgb paper = straightPaper.pixel(x, alpha);
            ASSERT_EQ(qRed(paper), overWhite(value, alpha));
            ASSERT_EQ(qGreen(paper), overWhite(255 - value, alpha));
            ASSERT_EQ(qBlue(paper), overWhite(value / 2, alpha));
            ASSERT_EQ(qAlpha(paper), 255);
            const int covered = value * alpha / 255;
            const QRgb fromPremultiplied = premultipliedPaper.pixel(x, alpha);
            ASSERT_EQ(qRed(fromPremultiplied), covered + 255 - alpha);
            ASSERT_EQ(qGreen(fromPremultiplied), covered / 2 + 255 - alpha);
            ASSERT_EQ(qBlue(fromPremultiplied), 255 - alpha);
        }
    }
}

// A page is mostly runs of bare paper and of solid ink, which take a shortcut four pixels at a time;
// the runs here start and end at every offset, and a partly covered pixel breaks into some of them.
TEST(PaperImage, runsOfBarePaperAndSolidInkMixWithCoverage)
{
    QImage straight(211, 4, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        // Runs of 1 to 11 pixels of paper, ink and coverage in turn; each row shifted by one more pixel.
        int x = 0;
        for (int run = 0; x < straight.width(); ++run) {
            const int kind = run % 3;
            for (int length = run == 0 ? y + 1 : 1 + run % 11; length > 0 && x < straight.width(); --length, ++x) {
                const int alpha = kind == 0 ? 0 : (kind == 1 ? 255 : 1 + (x * 41) % 254);
                straight.setPixel(x, y, qRgba(x % 256, (x * 7) % 256, 200, alpha));
            }
        }
    }
    const QImage paper = onWhitePaper(straight);
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x) {
            SCOPED_TRACE(testing::Message() << "row " << y << " column " << x);
            const QRgb source = straight.pixel(x, y);
            const QRgb result = paper.pixel(x, y);
            ASSERT_EQ(qRed(result), overWhite(qRed(source), qAlpha(source)));
            ASSERT_EQ(qGreen(result), overWhite(qGreen(source), qAlpha(source)));
            ASSERT_EQ(qBlue(result), overWhite(qBlue(source), qAlpha(source)));
            ASSERT_EQ(qAlpha(result), 255);
        }
    }
}

TEST(PaperImage, otherLayoutsAndNothingPassThrough)
{
    EXPECT_TRUE(onWhitePaper(QImage()).isNull());
    QImage opaque(5, 3, QImage::Format_RGB888);
    opaque.fill(QColor(10, 20, 30));
    const QImage paper = onWhitePaper(opaque);
    EXPECT_EQ(paper.format(), QImage::Format_RGB32);
    EXPECT_EQ(paper.pixel(4, 2), qRgb(10, 20, 30));
}

} // namespace
} // namespace enarvi
