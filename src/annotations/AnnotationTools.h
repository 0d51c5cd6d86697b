#pragma once

#include "AnnotationDocument.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QMouseEvent;
class QPainter;
class QToolButton;

namespace enarvi {

class PdfView;
class TFormAnnotSettings;
class TFormNotes;
class TFormSticky;
class TReaderPanel;
struct TReaderSettings;

// The annotation tools of the reader: arming from the toolbar, the mouse gestures that make marks,
// drawing the marks of the page on display, framing and erasing them, and placing and opening notes.
class AnnotationTools final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnnotationTools)

public:
    AnnotationTools(TReaderPanel &reader, TFormSticky &editor, TFormNotes &viewer, TFormAnnotSettings &colourWindow,
                    AnnotationColours &colours, QObject *parent = nullptr);

    void ButtonAnnotClick(QToolButton *sender);
    void AnnotViewClick();
    void PDFViewMouseDown(PdfView &view, QMouseEvent *event);
    void PDFViewMouseMove(PdfView &view, QMouseEvent *event);
    void PDFViewMouseUp(PdfView &view, QMouseEvent *event);
    void PDFViewClick(PdfView &view);
    void PDFViewDblClick(PdfView &view);
    void PDFViewPaint(PdfView &view, QPainter &painter, int page);
    void btnSaveNotesClick();
    void deleteViewedNote();

    [[nodiscard]] bool gestureUnderway() const { return m_gesture; }
    // The mark framed on `view` by a click, or -1.
    [[nodiscard]] int framedMark(const PdfView &view) const;

private:
    enum class Tool { TextSelect, Highlighter, Rectangle, Pen, Note, Eraser };
    void arm(TReaderSettings &state, PdfView &view, Tool tool);
    void disarm(TReaderSettings &state, PdfView &view, Tool tool);
    void showViewOn(TReaderSettings &state, PdfView &view);
    [[nodiscard]] TReaderSettings *stateOf(const PdfView &view) const;
    [[nodiscard]] QToolButton *buttonOf(Tool tool) const;
    static bool &flagOf(TReaderSettings &state, Tool tool);
    static bool outsideHorizontally(const PdfView &view, qreal x);
    static QPoint keptOnPage(const PdfView &view, const TReaderSettings *state, QPoint at);
    void finishHighlight(PdfView &view, TReaderSettings &state, QPoint release);
    void showFresh(PdfView &view, int index);
    // The first mark of the page on display under the anchor point, or -1.
    [[nodiscard]] int markUnderAnchor(const PdfView &view, const TReaderSettings &state) const;
    void paintMarks(PdfView &view, QPainter &painter, const PageGeometry &where, int page);

    TReaderPanel &m_reader;
    TFormSticky &m_editor;
    TFormNotes &m_viewer;
    TFormAnnotSettings &m_colourWindow;
    AnnotationColours &m_colours;
    QImage m_noteIcon;

    // The gesture under way (one for the whole program: one view has the mouse at a time).
    bool m_gesture = false;
    QRect m_rect;
    QPoint m_anchor;
    std::optional<Json> m_stroke;
    QPointer<PdfView> m_gestureView;

    // A mark just made, drawn once the way it looked when made.
    QPointer<PdfView> m_freshView;
    int m_freshIndex = -1;
    // The frame a click draws around a mark: until the next click on it, or the view or the marks change.
    void dropFrame();
    QPointer<PdfView> m_framedView;
    int m_framedIndex = -1;
    Json m_framedItem;
    PageGeometry m_framedAt;

    struct PendingNote
    {
        QPointer<PdfView> view;
        QString sheet;
        QString idBaca;
        QRect placement;
        PageGeometry geometry;
        int page = 0;
    };
    std::optional<PendingNote> m_pendingNote;
    struct ViewedNote
    {
        QPointer<PdfView> view;
        QString sheet;
        QString idBaca;
        int position = -1;
        Json item;
    };
    std::optional<ViewedNote> m_viewedNote;
};

} // namespace enarvi
