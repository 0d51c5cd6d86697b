/*
 * Converts between three coordinate spaces. Page space is in points with y rising from the page's
 * bottom. Device space has y falling from origin and is multiplied by scale. Engine space is in
 * points with y falling from the page top. It also merges text-run rectangles that share a line.
 */
#include "PageGeometry.h"

#include <algorithm>

namespace enarvi {

QPointF PageGeometry::pageToDevice(QPointF page) const
{
    // With page height 792, scale 2 and origin (10, 20), page (0, 792) maps to (10, 20) and page
    // (100, 0) maps to (210, 1604).
    return {origin.x() + page.x() * scale, origin.y() + (pagePoints.height() - page.y()) * scale};
}

QPointF PageGeometry::deviceToPage(QPointF device) const
{
    // The exact inverse of the point pageToDevice above.
    return {(device.x() - origin.x()) / scale, pagePoints.height() - (device.y() - origin.y()) / scale};
}

QRectF PageGeometry::pageToDevice(const QRectF &page) const
{
    // Flipping y turns the top-left corner into the lower one, so normalized() is needed to avoid
    // a negative height.
    return QRectF(pageToDevice(page.topLeft()), pageToDevice(page.bottomRight())).normalized();
}

QRectF PageGeometry::deviceToPage(const QRectF &device) const
{
    return QRectF(deviceToPage(device.topLeft()), deviceToPage(device.bottomRight())).normalized();
}

QRectF PageGeometry::engineToPage(const QRectF &engine) const
{
    // Engine and page space differ only in the direction of y, so x passes through unchanged.
    return QRectF(QPointF(engine.left(), pagePoints.height() - engine.top()),
                  QPointF(engine.right(), pagePoints.height() - engine.bottom()))
        .normalized();
}

QPointF PageGeometry::pageToEngine(QPointF page) const
{
    return {page.x(), pagePoints.height() - page.y()};
}

// Each run joins the first line it overlaps vertically by at least half the shorter of the two
// heights. Runs 10 high at tops 0 and 4 overlap by 6 (at least 5), so they merge. Lines that grow
// are not merged with each other afterwards, so the result depends on run order.
QList<QRectF> mergeRunsPerLine(const QList<QRectF> &runs)
{
    QList<QRectF> lines;
    for (const QRectF &run : runs) {
        bool merged = false;
        for (QRectF &line : lines) {
            const qreal overlap = std::min(line.bottom(), run.bottom()) - std::max(line.top(), run.top());
            if (overlap >= 0.5 * std::min(line.height(), run.height())) {
                line = line.united(run);
                merged = true;
                break;
            }
        }
        if (!merged) {
            lines.append(run);
        }
    }
    return lines;
}

} // namespace enarvi
