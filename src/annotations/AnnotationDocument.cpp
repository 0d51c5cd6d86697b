/*
 * Reads, hit-tests and draws an annotation document: a JSON object whose "data" array holds items,
 * each with a "page", a "type", a "color" code and a "point" box, plus per-type arrays
 * ("point_data" rectangles for a highlight, "draw_data" points for ink). Every value is read
 * through member and numberOf, so a missing key or a value of the wrong kind reads as null or 0
 * instead of throwing. Positions are stored in page space and mapped to device pixels through
 * PageGeometry each time they are drawn or hit, so one document serves every zoom and scroll.
 * Colour codes are decoded on each paint, so system colours follow the current palette.
 */
#include "AnnotationDocument.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <map>

namespace enarvi {
namespace {

// Reads two named coordinates of a stored point, each 0 when absent, and maps them from page space
// to device pixels.
QPointF devicePoint(const PageGeometry &where, const Json &point, const char *x, const char *y)
{
    return where.pageToDevice(QPointF(numberOf(point, x), numberOf(point, y)));
}

// Returns a reference, so callers can chain lookups without copying; the shared static null stands
// in for a non-object holder or a missing key and lives for the whole run.
const Json &member(const Json &holder, const char *key)
{
    static const Json none;
    if (!holder.is_object()) {
        return none;
    }
    const auto found = holder.find(key);
    return found == holder.end() ? none : *found;
}

// The page number is truncated to an int, so a stored 2.0 matches page 2; an item with no numeric
// "page" is on no page.
bool isOnPage(const Json &item, int page)
{
    const Json &value = member(item, "page");
    return value.is_number() && int(value.get<double>()) == page;
}

// An item without a string "type" gets an empty type, which every type test below rejects.
std::string typeOf(const Json &item)
{
    const Json &value = member(item, "type");
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The device pixels of the line a mark is drawn with; 0 for filled marks and notes.
qreal penWidthOf(const std::string &type)
{
    if (type == "RECTANGLE") {
        return kRectanglePenWidth;
    }
    return type == "INK" ? kInkPenWidth : 0.0;
}

} // namespace

QColor systemColour(int index)
{
    // The system colour indexes of the documents' colour encoding, as this desktop's palette has them.
    struct Entry
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static const std::map<int, Entry> roles = {
        {0, {QPalette::Active, QPalette::Button}},           // scroll bar
        {1, {QPalette::Active, QPalette::Dark}},             // desktop
        {2, {QPalette::Active, QPalette::Highlight}},        // active caption
        {3, {QPalette::Inactive, QPalette::Highlight}},      // inactive caption
        {4, {QPalette::Active, QPalette::Window}},           // menu
        {5, {QPalette::Active, QPalette::Base}},             // window
        {6, {QPalette::Active, QPalette::Shadow}},           // window frame
        {7, {QPalette::Active, QPalette::WindowText}},       // menu text
        {8, {QPalette::Active, QPalette::WindowText}},       // window text
        {9, {QPalette::Active, QPalette::HighlightedText}},  // caption text
        {10, {QPalette::Active, QPalette::Button}},          // active border
        {11, {QPalette::Inactive, QPalette::Button}},        // inactive border
        {12, {QPalette::Active, QPalette::Mid}},             // application workspace
        {13, {QPalette::Active, QPalette::Highlight}},       // highlight
        {14, {QPalette::Active, QPalette::HighlightedText}}, // highlighted text
        {15, {QPalette::Active, QPalette::Button}},          // button face
        {16, {QPalette::Active, QPalette::Mid}},             // button shadow
        {17, {QPalette::Disabled, QPalette::Text}},          // grey text
        {18, {QPalette::Active, QPalette::ButtonText}},      // button text
        {19, {QPalette::Inactive, QPalette::WindowText}},    // inactive caption text
        {20, {QPalette::Active, QPalette::Light}},           // button highlight
        {21, {QPalette::Active, QPalette::Shadow}},          // 3D dark shadow
        {22, {QPalette::Active, QPalette::Midlight}},        // 3D light
        {23, {QPalette::Active, QPalette::ToolTipText}},     // info text
        {24, {QPalette::Active, QPalette::ToolTipBase}},     // info background
        {26, {QPalette::Active, QPalette::Link}},            // hot light
        {27, {QPalette::Active, QPalette::Highlight}},       // gradient active caption
        {28, {QPalette::Inactive, QPalette::Highlight}},     // gradient inactive caption
        {29, {QPalette::Active, QPalette::Highlight}},       // menu highlight
        {30, {QPalette::Active, QPalette::Window}},          // menu bar
    };
    // Index 25 and any index outside 0 to 30 have no entry and fall back to the active window
    // text.
    const auto found = roles.find(index);
    const Entry entry = found != roles.end() ? found->second : Entry{QPalette::Active, QPalette::WindowText};
    return QGuiApplication::palette().color(entry.group, entry.role);
}

QColor colourFromCode(qint64 code)
{
    // Only the low 32 bits of the code count, so a negative code read this way can carry FF in its
    // top byte.
    const auto value = quint32(code);
    if ((value >> 24) == 0xFF) {
        return systemColour(int(value & 0xFF));
    }
    // For example, 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Alpha is dropped and the top byte is always 0, so a system colour picked in a dialog is stored
// as its current RGB and no longer follows the palette.
int codeFromColour(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

double numberOf(const Json &holder, const char *key)
{
    // Integers and reals both come back as double.
    const Json &value = member(holder, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

Json pagePoint(const PageGeometry &where, QPointF device)
{
    const QPointF page = where.deviceToPage(device);
    Json point = Json::object();
    point["x"] = page.x();
    point["y"] = page.y();
    return point;
}

Json pageCorners(const PageGeometry &where, QPointF first, QPointF second)
{
    // No sorting here: a box dragged up or left keeps left greater than right, and readers must
    // normalise it.
    const QPointF a = where.deviceToPage(first);
    const QPointF b = where.deviceToPage(second);
    Json box = Json::object();
    box["left"] = a.x();
    box["top"] = a.y();
    box["right"] = b.x();
    box["bottom"] = b.y();
    return box;
}

QRectF deviceBox(const Json &item, const PageGeometry &where)
{
    const Json &point = member(item, "point");
    // Sorting the corners makes a box stored in drag order usable for containment tests and
    // drawing.
    return QRectF(devicePoint(where, point, "left", "top"), devicePoint(where, point, "right", "bottom")).normalized();
}

QRectF hitBox(const Json &item, const PageGeometry &where)
{
    // Corners come back from page space a hair off the whole pixels the view drew them on: a click on a
    // mark's last column or row must still find it.
    const QRectF box = deviceBox(item, where);
    // For example, a right edge of 99.98 becomes 100.
    QRectF whole(QPointF(std::round(box.left()), std::round(box.top())),
                 QPointF(std::round(box.right()), std::round(box.bottom())));
    // A pen line is as wide as it is drawn: a straight stroke or a flat rectangle has an empty box but
    // still shows, and must still be found.
    const qreal pen = penWidthOf(typeOf(item));
    if (pen > 0) {
        // At least 2 pixels each way: a rectangle (pen 2) grows by 2 and an ink stroke (pen 3) by
        // 3.
        const qreal grow = std::max<qreal>(pen, 2.0);
        whole.adjust(-grow, -grow, grow, grow);
    }
    return whole;
}

int hitItem(const Json &document, int page, QPointF device, const PageGeometry &where)
{
    const Json &items = member(document, "data");
    if (!items.is_array()) {
        return -1;
    }
    // Items are tried in list order, so where marks overlap the one stored earliest wins.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!isOnPage(items[i], page)) {
            continue;
        }
        const QRectF box = hitBox(items[i], where);
        // Left and top edges are excluded and right and bottom included, to match boxes whose
        // right and bottom lie just past the last pixel.
        if (box.left() < device.x() && device.x() <= box.right() && box.top() < device.y() &&
            device.y() <= box.bottom()) {
            return int(i);
        }
    }
    return -1;
}

bool hasItemsOn(const Json &document, int page)
{
    const Json &items = member(document, "data");
    return items.is_array() &&
           std::any_of(items.begin(), items.end(), [page](const Json &item) { return isOnPage(item, page); });
}

void paintAnnotations(QPainter &painter, const PageGeometry &where, const Json &document, int page,
                      const QImage &noteIcon, FreshMark fresh)
{
    const Json &items = member(document, "data");
    if (!items.is_array()) {
        return;
    }
    // The pen, brush and clip changes below stay inside this save and restore, so the caller's
    // painter state comes back unchanged.
    painter.save();
    // The page's device rectangle, used only to clip a fresh rectangle.
    const QRectF pageRect(where.origin, where.pagePoints * where.scale);
    for (size_t i = 0; i < items.size(); ++i) {
        const Json &item = items[i];
        if (!isOnPage(item, page)) {
            continue;
        }
        const bool isFresh = int(i) == fresh.index;
        const std::string type = typeOf(item);
        // The stored code is read as a double and cut to an integer before it is decoded.
        const QColor colour = colourFromCode(qint64(numberOf(item, "color")));
        if (type == "RECTANGLE") {
            const Json &point = member(item, "point");
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, kRectanglePenWidth));
            // Only a fresh rectangle is clipped to the page; older ones are drawn unclipped.
            if (isFresh) {
                painter.setClipRect(pageRect);
            }
            painter.drawRect(
                QRectF(devicePoint(where, point, "left", "top"), devicePoint(where, point, "right", "bottom")));
            // Clipping is switched off after every rectangle so it never carries over to the next
            // item.
            painter.setClipping(false);
        } else if (type == "NOTES") {
            // The note icon is drawn at its own size with its top-left on the box's top-left; the
            // rest of the box is not used for drawing.
            painter.drawImage(devicePoint(where, member(item, "point"), "left", "top"), noteIcon);
        } else if (type == "HIGHLIGHT") {
            QColor fill = colour;
            // Fresh highlights use alpha 127, all others 130; their rectangles are filled with no
            // outline.
            fill.setAlpha(isFresh ? 127 : 130);
            const Json &rects = member(item, "point_data");
            for (size_t r = 0; rects.is_array() && r < rects.size(); ++r) {
                painter.fillRect(
                    QRectF(devicePoint(where, rects[r], "left", "top"), devicePoint(where, rects[r], "right", "bottom"))
                        .normalized(),
                    fill);
            }
        } else if (type == "INK") {
            const Json &points = member(item, "draw_data");
            QPolygonF stroke;
            stroke.reserve(qsizetype(points.is_array() ? points.size() + 1 : 1));
            // The stroke starts at the "x" and "y" of "point" and runs through "draw_data"; the
            // box keys a finished stroke also keeps in "point" are ignored here.
            stroke.append(devicePoint(where, member(item, "point"), "x", "y"));
            for (size_t p = 0; points.is_array() && p < points.size(); ++p) {
                stroke.append(devicePoint(where, points[p], "x", "y"));
            }
            painter.setPen(QPen(colour, kInkPenWidth));
            painter.drawPolyline(stroke);
        }
    }
    painter.restore();
}

} // namespace enarvi
