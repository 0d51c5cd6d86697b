// Page space (points, y up) to view coordinates and back, scrolled and zoomed; text runs merged per line.
#include "reader/PageGeometry.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// A negative origin stands for a page scrolled past the view's top-left. Scale 0.25 shrinks the
// page below its point size.
TEST(PageGeometry, roundTripsAtEveryZoomAndScroll)
{
    const QSizeF a5(419.5, 595.3);
    const struct
    {
        qreal scale;
        QPointF origin;
    } cases[] = {{1.0, {10, 10}}, {2.0, {-300, -812}}, {1.3333, {55.5, 10}}, {0.25, {400, 100}}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.scale);
        // The geometry holds the page size in points, the zoom factor and the device position of
        // the page's top-left corner.
        const PageGeometry geometry{a5, row.scale, row.origin};
        for (const QPointF page : {QPointF(0, 0), QPointF(100, 200), QPointF(a5.width(), a5.height())}) {
            const QPointF device = geometry.pageToDevice(page);
            const QPointF back = geometry.deviceToPage(device);
            // Each round trip multiplies and then divides by the scale, so the check allows a
            // floating-point error of 1e-9.
            EXPECT_NEAR(back.x(), page.x(), 1e-9);
            EXPECT_NEAR(back.y(), page.y(), 1e-9);
        }
        // The page's top-left corner is its highest point in page space.
        EXPECT_EQ(geometry.pageToDevice(QPointF(0, a5.height())), row.origin);
        // Page y grows upward, so y = 0 lands one scaled page height below the origin. For
        // example, with scale 2 and origin y −812, page y 200 of the 595.3-high page lands at −812
        // + 395.3 × 2 = −21.4.
        EXPECT_NEAR(geometry.pageToDevice(QPointF(0, 0)).y(), row.origin.y() + a5.height() * row.scale, 1e-9);
    }
}

TEST(PageGeometry, engineRectanglesBecomePageSpace)
{
    const PageGeometry geometry{QSizeF(400, 600), 1.0, {}};
    // Engine rectangles measure y downward from the top. On a 600-high page, engine top 20 and
    // height 40 become page y 600 − 20 − 40 = 540, with the height kept.
    EXPECT_EQ(geometry.engineToPage(QRectF(10, 20, 30, 40)), QRectF(10, 540, 30, 40));
    // The point maps back the same way: 600 − 540 = 60.
    EXPECT_EQ(geometry.pageToEngine(QPointF(10, 540)), QPointF(10, 60));
    // At scale 1 with a zero origin, device y 20 to 80 becomes page y 600 − 80 = 520, with height
    // 60.
    EXPECT_EQ(geometry.deviceToPage(QRectF(QPointF(50, 80), QPointF(10, 20))), QRectF(10, 520, 40, 60))
        << "a rectangle dragged up and left is normalised for lookups";
}

TEST(PageGeometry, runsOfOneLineBecomeOneRectangle)
{
    // The first three runs overlap vertically, so they count as one line. The fourth starts at y
    // 116, below all of them.
    const QList<QRectF> runs = {QRectF(10, 100, 50, 12), QRectF(62, 101, 40, 11), QRectF(105, 99, 30, 13),
                                QRectF(10, 116, 80, 12)};
    const QList<QRectF> lines = mergeRunsPerLine(runs);
    ASSERT_EQ(lines.size(), 2);
    // The merged line is their union: left 10 and top 99 (the third run), right 105 + 30 = 135,
    // and bottom 112, which all three share.
    EXPECT_EQ(lines[0], QRectF(QPointF(10, 99), QPointF(135, 112)));
    EXPECT_EQ(lines[1], QRectF(10, 116, 80, 12));
}

} // namespace
} // namespace enarvi
