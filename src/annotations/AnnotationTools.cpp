/*
 * Turns the reader toolbar's annotation buttons and each PdfView's mouse and paint signals into
 * edits of a tab's annotation document. A tab's state, a TReaderSettings found through the view's
 * parent widget name, holds the armed-tool flags, the marks-shown flag and the document; each
 * handler looks it up again and does nothing when it is gone. A press starts a gesture, moves grow
 * the dragged rectangle or ink stroke, and a left release turns it into an item for whichever tool
 * is armed, after which that tool is put down. Stored marks are drawn through the view's page
 * overlay, which must be invalidated with overlayChanged after any edit, while the gesture preview
 * and the dotted frame around a clicked mark are drawn after each paint. Notes take two steps: the
 * release records a PendingNote and opens the editor, and the editor's save request builds the
 * item.
 */
#include "AnnotationTools.h"

#include "AnnotSettings.h"
#include "Notes.h"
#include "StickyNotes.h"
#include "core/MessageBoxes.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "reader/ReaderToolbar.h"

#include <QCheckBox>
#include <QDate>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace enarvi {
namespace {

// Joins the fixed prefix to the exception's message for the error box.
QString failureText(const char *prefix, const std::exception &failure)
{
    return QString::fromLatin1(prefix) + QString::fromUtf8(failure.what());
}

bool sameGeometry(const PageGeometry &a, const PageGeometry &b)
{
    // Used to tell whether the framed mark's view has been scrolled or zoomed since the click.
    return a.pagePoints == b.pagePoints && qFuzzyCompare(a.scale, b.scale) && a.origin == b.origin;
}

QRectF pageArea(const PageGeometry &where)
{
    // The page's device rectangle: the origin plus the page size in points times the scale.
    return QRectF(where.origin, where.pagePoints * where.scale);
}

// A device rectangle's page coordinates, its right and bottom edges included.
Json sideBox(const PageGeometry &where, const QRect &device)
{
    // QRect's right() and bottom() name the last pixel, so one is added: a rect at x 10 with width
    // 5 has right() 14 and is stored as ending at 15.
    return pageCorners(where, device.topLeft(), QPointF(device.right() + 1, device.bottom() + 1));
}

// Where a remembered item stands now: at its old position if it is still there, else wherever it moved
// to; -1 when it is gone. Never another item, even one equal in place.
int positionOf(const Json &items, int remembered, const Json &item)
{
    if (!items.is_array()) {
        return -1;
    }
    // Items are compared by their whole JSON value, so an item whose value has changed no longer
    // matches.
    if (remembered >= 0 && size_t(remembered) < items.size() && items[size_t(remembered)] == item) {
        return remembered;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

AnnotationTools::AnnotationTools(TReaderPanel &reader, TFormSticky &editor, TFormNotes &viewer,
                                 TFormAnnotSettings &colourWindow, AnnotationColours &colours, QObject *parent)
    : QObject(parent)
    , m_reader(reader)
    , m_editor(editor)
    , m_viewer(viewer)
    , m_colourWindow(colourWindow)
    , m_colours(colours)
    , m_noteIcon(QStringLiteral(":/notes"))
{
    // Every button funnels into ButtonAnnotClick, which tells them apart by the captured pointer.
    ReaderToolbar &bar = reader.toolbar();
    for (QToolButton *button : {bar.btnAnnotHighlight, bar.btnAnnotRect, bar.btnAnnotPen, bar.btnAnnotText,
                                bar.btnAnnotDelete, bar.btnAnnotSettings, bar.btnTextSelect}) {
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonAnnotClick(button); });
    }
    connect(bar.AnnotView, &QCheckBox::clicked, this, &AnnotationTools::AnnotViewClick);
    // Mouse handlers are hooked as each view is created, each lambda bound to that one view.
    connect(&reader, &TReaderPanel::viewCreated, this, [this](PdfView &view) {
        PdfView *target = &view;
        connect(target, &PdfView::mousePressed, this, [this, target](QMouseEvent *e) { PDFViewMouseDown(*target, e); });
        connect(target, &PdfView::mouseMoved, this, [this, target](QMouseEvent *e) { PDFViewMouseMove(*target, e); });
        connect(target, &PdfView::mouseReleased, this, [this, target](QMouseEvent *e) { PDFViewMouseUp(*target, e); });
        connect(target, &PdfView::clicked, this, [this, target](QMouseEvent *) { PDFViewClick(*target); });
        connect(target, &PdfView::doubleClicked, this, [this, target](QMouseEvent *) { PDFViewDblClick(*target); });
        // Turning the page takes the frame away only in the view that shows it.
        connect(target, &PdfView::pageChanged, this, [this, target] {
            if (m_framedView == target) {
                dropFrame();
            }
        });
    });
    // The painter is hooked once the tab's document exists.
    connect(&reader, &TReaderPanel::bookOpened, this, [this](PdfView &view, TReaderSettings &) {
        PdfView *target = &view;
        // The marks are drawn onto the page and kept with it; what a gesture shows is drawn over it.
        target->setPageOverlay([this, target](QPainter &painter, const PageGeometry &where,
                                              int page) { paintMarks(*target, painter, where, page); },
                               [this, target](int page) {
                                   const TReaderSettings *state = stateOf(*target);
                                   return state && state->CurrentAnnotViewState &&
                                          hasItemsOn(state->AnnotationObject, page);
                               });
        // afterPaint draws the gesture preview and the frame over the page each time the view
        // paints.
        connect(target, &PdfView::afterPaint, this,
                [this, target](QPainter &painter, int page) { PDFViewPaint(*target, painter, page); });
    });
    connect(&editor, &TFormSticky::saveRequested, this, &AnnotationTools::btnSaveNotesClick);
    connect(&viewer, &TFormNotes::deleteRequested, this, &AnnotationTools::deleteViewedNote);
}

TReaderSettings *AnnotationTools::stateOf(const PdfView &view) const
{
    // States are keyed by the object name of the view's parent widget; a view with no parent, or a
    // name with no entry, has no state and the handlers then return early.
    const QWidget *sheet = view.parentWidget();
    if (!sheet) {
        return nullptr;
    }
    const auto found = m_reader.ReaderStates.find(sheet->objectName());
    return found == m_reader.ReaderStates.end() ? nullptr : found->second.get();
}

QToolButton *AnnotationTools::buttonOf(Tool tool) const
{
    ReaderToolbar &bar = m_reader.toolbar();
    switch (tool) {
    case Tool::TextSelect:
        return bar.btnTextSelect;
    case Tool::Highlighter:
        return bar.btnAnnotHighlight;
    case Tool::Rectangle:
        return bar.btnAnnotRect;
    case Tool::Pen:
        return bar.btnAnnotPen;
    case Tool::Note:
        return bar.btnAnnotText;
    case Tool::Eraser:
        return bar.btnAnnotDelete;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

bool &AnnotationTools::flagOf(TReaderSettings &state, Tool tool)
{
    switch (tool) {
    case Tool::TextSelect:
        return state.CurrentTextSelectState;
    case Tool::Highlighter:
        return state.CurrentHighlightAnnotState;
    case Tool::Rectangle:
        return state.CurrentRectAnnotState;
    case Tool::Pen:
        return state.CurrentPenAnnotState;
    case Tool::Note:
        return state.CurrentTextAnnotState;
    case Tool::Eraser:
        break;
    }
    // The eraser, and any value outside the enum, map to the delete flag.
    return state.CurrentAnnotDeleteState;
}

void AnnotationTools::showViewOn(TReaderSettings &state, PdfView &view)
{
    // Picking up a tool that draws turns the marks on and ticks the checkbox, so the mark about to
    // be made can be seen.
    state.CurrentAnnotViewState = true;
    m_reader.toolbar().AnnotView->setChecked(true);
    view.overlayChanged();
}

void AnnotationTools::disarm(TReaderSettings &state, PdfView &view, Tool tool)
{
    flagOf(state, tool) = false;
    ReaderToolbar::showToolState(buttonOf(tool), false);
    // Only these three turn text selection off when put down; pen, note and eraser leave it as it
    // was.
    if (tool == Tool::TextSelect || tool == Tool::Highlighter || tool == Tool::Rectangle) {
        view.setTextSelectionEnabled(false);
    }
}

void AnnotationTools::arm(TReaderSettings &state, PdfView &view, Tool tool)
{
    // Which tools a tool puts down when it is picked up; the eraser is put down by its own button only.
    static const std::map<Tool, std::vector<Tool>> kDisarms = {
        {Tool::TextSelect, {Tool::Note, Tool::Rectangle, Tool::Pen, Tool::Highlighter}},
        {Tool::Highlighter, {Tool::Note, Tool::TextSelect, Tool::Rectangle, Tool::Pen}},
        {Tool::Rectangle, {Tool::Note, Tool::Highlighter, Tool::Pen, Tool::TextSelect}},
        {Tool::Pen, {Tool::Note, Tool::Highlighter, Tool::Rectangle, Tool::TextSelect}},
        {Tool::Note, {Tool::Pen, Tool::Highlighter, Tool::TextSelect, Tool::Rectangle}},
        {Tool::Eraser, {Tool::Pen, Tool::Highlighter, Tool::Rectangle, Tool::TextSelect, Tool::Note}},
    };
    // at() throws for a tool missing from the table, and ButtonAnnotClick's catch reports it. No
    // list but the eraser's own names the eraser, so it stays armed alongside any tool picked up
    // after it.
    for (const Tool other : kDisarms.at(tool)) {
        flagOf(state, other) = false;
        ReaderToolbar::showToolState(buttonOf(other), false);
    }
    flagOf(state, tool) = true;
    ReaderToolbar::showToolState(buttonOf(tool), true);
    // Text selection is on for the tools that work on text and off for those that drag on the
    // page; the note tool leaves it unchanged.
    switch (tool) {
    case Tool::TextSelect:
        view.setTextSelectionEnabled(true);
        break;
    case Tool::Highlighter:
        view.setTextSelectionEnabled(true);
        showViewOn(state, view);
        break;
    case Tool::Rectangle:
    case Tool::Pen:
    case Tool::Eraser:
        view.setTextSelectionEnabled(false);
        showViewOn(state, view);
        break;
    case Tool::Note:
        showViewOn(state, view);
        break;
    }
}

void AnnotationTools::ButtonAnnotClick(QToolButton *sender)
{
    try {
        // Acts on the active slot's view only; with no view or no state the click is ignored.
        PdfView *view = m_reader.viewOf(m_reader.activeSlot());
        TReaderSettings *state = view ? stateOf(*view) : nullptr;
        if (!view || !state) {
            return;
        }
        ReaderToolbar &bar = m_reader.toolbar();
        // The colour button opens the colour window and arms nothing.
        if (sender == bar.btnAnnotSettings) {
            m_colourWindow.show();
            m_colourWindow.raise();
            return;
        }
        for (const Tool tool :
             {Tool::TextSelect, Tool::Highlighter, Tool::Rectangle, Tool::Pen, Tool::Note, Tool::Eraser}) {
            if (buttonOf(tool) == sender) {
                // Clicking an armed tool's button puts it down; otherwise the tool is picked up
                // and puts down the others.
                if (flagOf(*state, tool)) {
                    disarm(*state, *view, tool);
                } else {
                    arm(*state, *view, tool);
                }
                return;
            }
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #1355 : ", failure));
    }
}

void AnnotationTools::AnnotViewClick()
{
    PdfView *view = m_reader.viewOf(m_reader.activeSlot());
    TReaderSettings *state = view ? stateOf(*view) : nullptr;
    if (!view || !state) {
        return;
    }
    // The checkbox's new state becomes the tab's, then the frame is dropped and the page overlay
    // redrawn with or without marks.
    state->CurrentAnnotViewState = m_reader.toolbar().AnnotView->isChecked();
    dropFrame();
    view->overlayChanged();
}

int AnnotationTools::framedMark(const PdfView &view) const
{
    // -1 for any view other than the framed one.
    return m_framedView == &view ? m_framedIndex : -1;
}

void AnnotationTools::dropFrame()
{
    if (m_framedView) {
        // The old view is asked to repaint before the pointers are cleared, so its dotted frame
        // gets erased.
        m_framedView->viewport()->update();
    }
    m_framedView = nullptr;
    m_framedIndex = -1;
    m_framedItem = Json();
}

bool AnnotationTools::outsideHorizontally(const PdfView &view, qreal x)
{
    const QRectF page = pageArea(view.geometry());
    // The page's left and right edges count as inside.
    return x < page.left() || x > page.right();
}

QPoint AnnotationTools::keptOnPage(const PdfView &view, const TReaderSettings *state, QPoint at)
{
    // A rectangle or a stroke that ran into the desk above or below the page would be cut at the page's
    // edge on every repaint: what is drawn stays on the page. (Across the page, a point beside it is
    // ignored instead.)
    if (!state || !(state->CurrentRectAnnotState || state->CurrentPenAnnotState)) {
        return at;
    }
    const QRect page = pageArea(view.geometry()).toAlignedRect();
    // Only the vertical coordinate is clamped, to the rows of the page's whole-pixel rectangle:
    // with the page on rows 40 to 839, a drag at y 900 is held at 839.
    at.setY(std::clamp(at.y(), page.top(), page.bottom()));
    return at;
}

void AnnotationTools::PDFViewMouseDown(PdfView &view, QMouseEvent *event)
{
    try {
        TReaderSettings *state = stateOf(view);
        const QPoint at = keptOnPage(view, state, event->position().toPoint());
        // A press beside the page starts no gesture at all.
        if (outsideHorizontally(view, at.x())) {
            return;
        }
        // A gesture starts for any button and with any tool or none; only a left release ends it.
        m_gesture = true;
        m_gestureView = &view;
        // The rectangle collapses onto the press point, and the anchor becomes the drag's start.
        m_rect = QRect(at, at);
        m_anchor = at;
        m_stroke.reset();
        // An ink stroke starts only with the pen armed and the left button; its "point" holds the
        // start as "x" and "y" in page space.
        if (state && state->CurrentPenAnnotState && event->button() == Qt::LeftButton) {
            Json stroke = Json::object();
            stroke["page"] = view.pageIndex();
            stroke["type"] = "INK";
            stroke["color"] = m_colours.pen;
            stroke["point"] = pagePoint(view.geometry(), at);
            m_stroke = std::move(stroke);
        }
        view.viewport()->update();
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #1479 : ", failure));
    }
}

void AnnotationTools::PDFViewMouseMove(PdfView &view, QMouseEvent *event)
{
    TReaderSettings *state = stateOf(view);
    const QPoint at = m_gesture ? keptOnPage(view, state, event->position().toPoint()) : event->position().toPoint();
    // Outside a gesture, or beside the page, the anchor follows the pointer, so a later click or
    // double-click hit-tests at this point.
    if (!m_gesture || outsideHorizontally(view, at.x())) {
        m_anchor = at;
        return;
    }
    if (!state) {
        return;
    }
    if (state->CurrentRectAnnotState) {
        // Dragging sets the opposite corner; the rectangle stays unsorted until it is drawn.
        m_rect.setBottomRight(at);
        view.viewport()->update();
    }
    if (state->CurrentPenAnnotState) {
        // Points are added only while the left button is held, and in page space, so the stroke
        // survives a zoom.
        if (event->buttons().testFlag(Qt::LeftButton) && m_stroke) {
            (*m_stroke)["draw_data"].push_back(pagePoint(view.geometry(), at));
            view.viewport()->update();
        }
        m_rect.setBottomRight(at);
    }
}

void AnnotationTools::PDFViewMouseUp(PdfView &view, QMouseEvent *event)
{
    TReaderSettings *state = stateOf(view);
    const QPoint at = keptOnPage(view, state, event->position().toPoint());
    // Any other button, or a release beside the page, leaves the gesture going.
    if (!m_gesture || event->button() != Qt::LeftButton || outsideHorizontally(view, at.x())) {
        return;
    }
    m_gesture = false;
    if (!state) {
        return;
    }
    const PageGeometry where = view.geometry();
    // The document gets an empty "data" array if it has none, so every branch below can append.
    Json &items = state->AnnotationObject["data"];
    if (!items.is_array()) {
        items = Json::array();
    }
    // Each armed tool adds its own item; picking up one of the drawing tools puts the others down,
    // so at most one of these branches normally runs.
    if (state->CurrentHighlightAnnotState) {
        finishHighlight(view, *state, at);
    }
    if (state->CurrentRectAnnotState) {
        // The rectangle runs from the drag's start to the release point.
        m_rect = QRect(m_anchor, at);
        Json item = Json::object();
        item["page"] = view.pageIndex();
        item["type"] = "RECTANGLE";
        item["color"] = m_colours.rectangle;
        // Corners in drag order, unsorted.
        item["point"] = pageCorners(where, m_anchor, at);
        items.push_back(std::move(item));
        // The rectangle tool is put down after one mark; showFresh then paints the new mark once
        // clipped to the page.
        disarm(*state, view, Tool::Rectangle);
        showFresh(view, int(items.size()) - 1);
    }
    if (state->CurrentPenAnnotState) {
        // With no stroke started, nothing is stored and the pen is still put down.
        const Json *points = m_stroke ? &(*m_stroke)["draw_data"] : nullptr;
        // A press and release without movement drew nothing: nothing is stored.
        if (points && points->is_array() && !points->empty()) {
            QPolygonF device;
            for (const Json &point : *points) {
                // The stored page points are mapped back to device pixels to find the stroke's
                // bounding box.
                device.append(where.pageToDevice(QPointF(numberOf(point, "x"), numberOf(point, "y"))));
            }
            const QRectF box = device.boundingRect();
            const Json corners = pageCorners(where, box.topLeft(), box.bottomRight());
            // The box keys are merged into "point", which keeps its "x" and "y" start for drawing.
            for (const auto &[key, value] : corners.items()) {
                (*m_stroke)["point"][key] = value;
            }
            // "draw_data" goes after "point".
            Json stroke = Json::object();
            for (const char *key : {"page", "type", "color", "point", "draw_data"}) {
                stroke[key] = (*m_stroke)[key];
            }
            items.push_back(std::move(stroke));
        }
        m_stroke.reset();
        // The pen is also put down after one stroke; the new stroke gets no fresh pass.
        disarm(*state, view, Tool::Pen);
        view.overlayChanged();
    }
    if (state->CurrentTextAnnotState) {
        // The note's square is kept on the page: its icon is drawn into the page, and a note placed in the
        // desk above or below it would be stored but never seen.
        constexpr int kNoteSide = 50;
        const QRect page = pageArea(where).toAlignedRect();
        QPoint corner = m_anchor;
        // The corner is held so the whole 50-pixel square fits on the page: with the page on
        // columns 0 to 599, a press at x 580 gives x 550.
        corner.setX(std::max(page.left(), std::min(corner.x(), page.right() + 1 - kNoteSide)));
        corner.setY(std::max(page.top(), std::min(corner.y(), page.bottom() + 1 - kNoteSide)));
        m_rect = QRect(corner, QSize(kNoteSide, kNoteSide));
        m_pendingNote =
            PendingNote{&view, view.parentWidget()->objectName(), state->IdBaca, m_rect, where, view.pageIndex()};
        m_editor.clearAndShow();
        disarm(*state, view, Tool::Note);
    }
}

void AnnotationTools::finishHighlight(PdfView &view, TReaderSettings &state, QPoint release)
{
    const PageGeometry where = view.geometry();
    // A negative selection start means no selection, and the range asked for is then empty.
    const int start = std::max(0, view.selectionStart());
    const int length = view.selectionStart() < 0 ? 0 : view.selectionLength();
    const QList<QRectF> rects = view.textRects(view.pageIndex(), start, length);
    // Edges as the stored rectangles have them (right and bottom just past the last pixel), so a click on
    // a highlight's last row or column still finds it.
    int left = m_anchor.x();
    // The box starts as the drag's corners and is widened below to take in every text rectangle.
    int top = m_anchor.y();
    int right = release.x();
    int bottom = release.y();
    Json item = Json::object();
    item["page"] = view.pageIndex();
    item["type"] = "HIGHLIGHT";
    item["color"] = m_colours.highlighter;
    Json drawData = Json::array();
    Json pointData = Json::array();
    for (const QRectF &rect : rects) {
        const QRect device = where.pageToDevice(rect).toAlignedRect();
        right = std::max(right, device.right() + 1);
        left = std::min(left, device.left());
        top = std::min(top, device.top());
        bottom = std::max(bottom, device.bottom() + 1);
        // With a single text line, the box's height is that line's, whatever the drag did
        // vertically.
        if (rects.size() == 1) {
            top = device.top();
            bottom = device.bottom() + 1;
        }
        // draw_data keeps device pixels of the view as it stood; point_data holds the same
        // rectangles in page space, which is what painting reads.
        drawData.push_back({{"left", device.left()},
                            {"top", device.top()},
                            {"right", device.right() + 1},
                            {"bottom", device.bottom() + 1}});
        pointData.push_back(sideBox(where, device));
    }
    // With nothing selected, the highlight is stored with its drag box only and draws nothing.
    if (!rects.isEmpty()) {
        item["draw_data"] = std::move(drawData);
        item["point_data"] = std::move(pointData);
    }
    item["point"] = pageCorners(where, QPointF(left, top), QPointF(right, bottom));
    Json &items = state.AnnotationObject["data"];
    // PDFViewMouseUp made "data" an array before calling this.
    items.push_back(std::move(item));
    disarm(state, view, Tool::Highlighter);
    // The selection is cleared so only the highlight remains on screen.
    view.clearSelection();
    showFresh(view, int(items.size()) - 1);
}

void AnnotationTools::showFresh(PdfView &view, int index)
{
    // The fresh index lives for one synchronous repaint only: overlayChanged invalidates the
    // cached page and repaint paints at once, so paintMarks sees the index; a deferred update
    // would paint after it had been cleared.
    m_freshView = &view;
    m_freshIndex = index;
    view.overlayChanged();
    view.viewport()->repaint();
    m_freshView = nullptr;
    m_freshIndex = -1;
    // The next paint draws the mark as every later one will.
    view.overlayChanged();
}

void AnnotationTools::PDFViewPaint(PdfView &view, QPainter &painter, int page)
{
    try {
        TReaderSettings *state = stateOf(view);
        if (!state) {
            return;
        }
        const PageGeometry where = view.geometry();
        (void)page;
        // What a gesture under way shows: the rectangle being dragged, the stroke being drawn.
        if (m_gesture && m_gestureView == &view) {
            // Normalised because a drag up or left leaves the corners reversed.
            if (state->CurrentRectAnnotState) {
                painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(m_rect.normalized());
            }
            if (state->CurrentPenAnnotState && m_stroke) {
                QPolygonF stroke;
                stroke.append(where.pageToDevice(
                    QPointF(numberOf((*m_stroke)["point"], "x"), numberOf((*m_stroke)["point"], "y"))));
                for (const Json &point : (*m_stroke)["draw_data"]) {
                    stroke.append(where.pageToDevice(QPointF(numberOf(point, "x"), numberOf(point, "y"))));
                }
                // The preview uses the current pen colour in m_colours.
                painter.setPen(QPen(colourFromCode(m_colours.pen), kInkPenWidth));
                painter.drawPolyline(stroke);
            }
        }
        if (m_framedView == &view) {
            // The frame belongs to the view as it was clicked: a scroll, a zoom, hidden marks or a mark
            // removed or moved in the list take it away rather than leave it on another place or item.
            const Json &items = state->AnnotationObject["data"];
            const bool stillThere = state->CurrentAnnotViewState && items.is_array() && m_framedIndex >= 0 &&
                                    size_t(m_framedIndex) < items.size() &&
                                    items[size_t(m_framedIndex)] == m_framedItem && sameGeometry(where, m_framedAt);
            if (stillThere) {
                painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(deviceBox(m_framedItem, where));
            } else {
                // Dropping asks this viewport for another repaint, which then draws no frame.
                dropFrame();
            }
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #1706 : ", failure));
    }
}

void AnnotationTools::paintMarks(PdfView &view, QPainter &painter, const PageGeometry &where, int page)
{
    try {
        TReaderSettings *state = stateOf(view);
        // Marks are drawn only while shown; the fresh index counts only in the view showFresh is
        // painting.
        if (state && state->CurrentAnnotViewState) {
            paintAnnotations(painter, where, state->AnnotationObject, page, m_noteIcon,
                             FreshMark{m_freshView == &view ? m_freshIndex : -1});
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #1706 : ", failure));
    }
}

// m_anchor is the last pointer position known here: the press point, or where the pointer last
// moved outside a gesture.
int AnnotationTools::markUnderAnchor(const PdfView &view, const TReaderSettings &state) const
{
    // Hidden marks cannot be hit.
    return state.CurrentAnnotViewState ? hitItem(state.AnnotationObject, view.pageIndex(), m_anchor, view.geometry())
                                       : -1;
}

void AnnotationTools::PDFViewClick(PdfView &view)
{
    try {
        TReaderSettings *state = stateOf(view);
        const int hit = state ? markUnderAnchor(view, *state) : -1;
        if (hit < 0) {
            return;
        }
        // A click on the framed mark takes the frame away; a click on any other mark moves the
        // frame there.
        const bool sameFrame = m_framedView == &view && m_framedIndex == hit;
        dropFrame();
        if (!sameFrame) {
            m_framedView = &view;
            m_framedIndex = hit;
            // The item and the view's geometry are copied so a later paint can tell whether the
            // frame still fits.
            m_framedItem = state->AnnotationObject["data"][size_t(hit)];
            m_framedAt = view.geometry();
        }
        view.viewport()->update();
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #2032 : ", failure));
    }
}

void AnnotationTools::PDFViewDblClick(PdfView &view)
{
    try {
        TReaderSettings *state = stateOf(view);
        const int hit = state ? markUnderAnchor(view, *state) : -1;
        if (hit < 0) {
            return;
        }
        Json &items = state->AnnotationObject["data"];
        // A copy, since the list may change while a box below is open.
        const Json item = items[size_t(hit)];
        const std::string type = item.value("type", std::string());
        // A note opens in the viewer with a record of where it stood; deleting it goes through
        // deleteViewedNote, never the eraser.
        if (type == "NOTES") {
            m_viewedNote = ViewedNote{&view, view.parentWidget()->objectName(), state->IdBaca, hit, item};
            m_viewer.showNote(item);
            return;
        }
        // Only with the eraser armed, and only for drawn marks.
        if (state->CurrentAnnotDeleteState && (type == "RECTANGLE" || type == "HIGHLIGHT" || type == "INK")) {
            // While the box is open the book may be returned and its view and state freed, or the mark
            // moved by another edit: everything is looked up again once the member has answered.
            const QPointer<PdfView> asked(&view);
            const QString idBaca = state->IdBaca;
            const bool erase =
                showBox(BoxKind::Confirmation, QStringLiteral("Hapus Anotasi?"), BoxButtons::OkCancel) == BoxAnswer::Ok;
            TReaderSettings *current = asked ? stateOf(*asked) : nullptr;
            if (!current || current->IdBaca != idBaca) {
                return;
            }
            Json &now = current->AnnotationObject["data"];
            // A cancelled box leaves the position at -1, so nothing is erased; the overlay is
            // redrawn either way.
            const int position = erase ? positionOf(now, hit, item) : -1;
            if (position >= 0) {
                now.erase(now.begin() + position);
                // The frame is dropped because its index may now name another item.
                dropFrame();
            }
            asked->overlayChanged();
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Error Exception #2036 : ", failure));
    }
}

void AnnotationTools::btnSaveNotesClick()
{
    try {
        // The book may have been returned while the editor was open: then the note has nowhere to go.
        const auto found =
            m_pendingNote ? m_reader.ReaderStates.find(m_pendingNote->sheet) : m_reader.ReaderStates.end();
        // Saving is refused when the recorded view is gone or the tab now holds another book.
        if (!m_pendingNote || !m_pendingNote->view || found == m_reader.ReaderStates.end() ||
            found->second->IdBaca != m_pendingNote->idBaca) {
            showBox(BoxKind::Warning, QStringLiteral("Catatan tidak dapat disimpan: buku ini sudah dikembalikan."));
            m_pendingNote.reset();
            m_editor.close();
            return;
        }
        PdfView &view = *m_pendingNote->view;
        // Where the note was placed, not where the view stands now: the member may have scrolled, zoomed
        // or turned the page while writing it.
        const PageGeometry where = m_pendingNote->geometry;
        const QRect placement = m_pendingNote->placement;
        Json item = Json::object();
        item["page"] = m_pendingNote->page;
        item["type"] = "NOTES";
        item["note_id"] = "";
        item["color"] = kNoteItemColour;
        item["font"] = m_editor.noteFont().family().toStdString();
        item["size"] = m_editor.notePointSize();
        item["font_color"] = m_editor.noteColour();
        // Today's date in the system locale's short format, so its text depends on the machine.
        item["date"] = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
        item["text"] = m_editor.noteText().toStdString();
        // The stored box is 50 pixels square at the recorded geometry, the size the release kept
        // on the page.
        item["point"] = pageCorners(where, placement.topLeft(), QPointF(placement.left() + 50, placement.top() + 50));
        Json &items = found->second->AnnotationObject["data"];
        // Made an array if absent, so the append cannot fail.
        if (!items.is_array()) {
            items = Json::array();
        }
        items.push_back(std::move(item));
        // The recorded view's overlay is invalidated so the note's icon is drawn.
        view.overlayChanged();
        m_editor.close();
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, failureText("Adding Sticky Notes Error : ", failure));
    }
}

void AnnotationTools::deleteViewedNote()
{
    if (!m_viewedNote) {
        return;
    }
    // The record is checked again once the box has closed, in case it was cleared while the box
    // was open.
    if (showBox(BoxKind::Confirmation, QStringLiteral("Hapus Catatan Ini?"), BoxButtons::OkCancel) != BoxAnswer::Ok ||
        !m_viewedNote) {
        return;
    }
    // The viewer keeps to its own note: found where it was, or else where it moved; never another item.
    const auto found = m_reader.ReaderStates.find(m_viewedNote->sheet);
    // The tab must still hold the same book; the note is then found by value, its old position
    // tried first.
    const int position =
        found != m_reader.ReaderStates.end() && found->second->IdBaca == m_viewedNote->idBaca
            ? positionOf(found->second->AnnotationObject["data"], m_viewedNote->position, m_viewedNote->item)
            : -1;
    if (position < 0) {
        showBox(BoxKind::Warning, QStringLiteral("Catatan ini sudah tidak ada."));
        m_viewedNote.reset();
        m_viewer.close();
        return;
    }
    Json &items = found->second->AnnotationObject["data"];
    items.erase(items.begin() + position);
    // Erasing shifts the later items, so a frame held by index is dropped.
    dropFrame();
    // The view may have been freed; the document is changed either way.
    if (m_viewedNote->view) {
        m_viewedNote->view->overlayChanged();
    }
    m_viewedNote.reset();
    m_viewer.close();
}

} // namespace enarvi
