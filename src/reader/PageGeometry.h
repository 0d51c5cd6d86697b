#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace enarvi {

// Where a page lies on the view: its size in points, the device pixels per point, and the page's top-left
// corner in view coordinates (scrolling included). Page space is PDF space: points, y growing upwards.
struct PageGeometry
{
    QSizeF pagePoints;
    qreal scale = 1.0;
    QPointF origin;

    [[nodiscard]] QPointF pageToDevice(QPointF page) const;
    [[nodiscard]] QPointF deviceToPage(QPointF device) const;
    [[nodiscard]] QRectF pageToDevice(const QRectF &page) const;
    [[nodiscard]] QRectF deviceToPage(const QRectF &device) const;
    // PDFium's page coordinates (points, y down) to page space.
    [[nodiscard]] QRectF engineToPage(const QRectF &engine) const;
    [[nodiscard]] QPointF pageToEngine(QPointF page) const;
};

// Text runs of one selection merged into one rectangle per line (runs whose heights overlap by at least
// half the smaller one are on the same line), in their reading order.
QList<QRectF> mergeRunsPerLine(const QList<QRectF> &runs);

} // namespace enarvi
