#pragma once

#include "reader/PageGeometry.h"
#include "service/Json.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace enarvi {

// The colours of new marks, for the whole program (not saved between runs).
struct AnnotationColours
{
    int highlighter = 65535;
    int rectangle = 255;
    int pen = 16711680;
};

// Colours are stored as the document's integers: red in the lowest byte, then green, then blue; a
// value with FF in the top byte names a system colour by its lowest byte (8: the window text).
QColor colourFromCode(qint64 code);
// The system colour of that index (the lowest byte of a code whose highest byte is FF), from this
// desktop's palette; an unknown index is the window text.
QColor systemColour(int index);
int codeFromColour(const QColor &colour);
inline constexpr int kWindowTextColour = -16777208;
inline constexpr int kNoteItemColour = 374470;

// A number of an item, written as an integer or a real; 0 when absent or not a number.
double numberOf(const Json &holder, const char *key);

// Page-space values of the document, from device positions on the page on display.
Json pagePoint(const PageGeometry &where, QPointF device);
// "left", "top", "right", "bottom" of two device corners, kept in the order given.
Json pageCorners(const PageGeometry &where, QPointF first, QPointF second);

// The device rectangle of an item's box ("point"), with its corners sorted.
QRectF deviceBox(const Json &item, const PageGeometry &where);

// Whether any item of the document is on `page`.
bool hasItemsOn(const Json &document, int page);

// Line widths of the marks drawn with a pen, in device pixels.
inline constexpr qreal kRectanglePenWidth = 2.0;
inline constexpr qreal kInkPenWidth = 3.0;

// Where a click finds an item: its box on whole device pixels, widened by the line of a pen-drawn mark.
QRectF hitBox(const Json &item, const PageGeometry &where);

// The first item of `page` whose hit box holds `device` (left and top edges excluded), or -1.
int hitItem(const Json &document, int page, QPointF device, const PageGeometry &where);

// Draws the items of one page. A mark just made may be drawn the way it looked when it was made:
// a highlight slightly more transparent, a rectangle cut at the page edge.
struct FreshMark
{
    int index = -1;
};
void paintAnnotations(QPainter &painter, const PageGeometry &where, const Json &document, int page,
                      const QImage &noteIcon, FreshMark fresh = {});

} // namespace enarvi
