#pragma once

#include "PageGeometry.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCache>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;

namespace enarvi {

class PageRenderQueue;
class PageTextStore;

// One PDF page at a time in a scrolling area, on Qt's PDFium document. Pages are rendered off the main
// thread and kept in a small cache keyed by page and pixel size; neighbours are rendered ahead, so
// turning to them is a blit. The view never copies to the clipboard by itself.
class PdfView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfView)

public:
    enum class ScaleMode { FitPage, FitWidth, Zoom };

    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    // Loads a document from memory, without a password. Returns an empty text or why it failed.
    QString loadFromMemory(const QByteArray &bytes);
    void close();
    [[nodiscard]] QPdfDocument *document() const { return m_document.get(); }

    [[nodiscard]] int pageCount() const;
    [[nodiscard]] int pageIndex() const { return m_page; }
    void setPageIndex(int index);

    [[nodiscard]] ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode mode);
    [[nodiscard]] qreal zoomPercent() const { return m_zoomPercent; }
    // 1 to 10000 percent; switches to the zoom mode.
    void setZoomPercent(qreal percent);

    // Turning the page when a vertical scroll request cannot move the content any further.
    bool AutoPageChange = false;

    // Where the page on display lies now (scrolling included), for conversions in view coordinates.
    [[nodiscard]] PageGeometry geometry() const;

    // Text of a page, read once and kept; reading starts in the background when the document loads.
    [[nodiscard]] QString pageText(int page) const;
    // The kept page texts, for readers on other threads; they outlive the document's closing.
    [[nodiscard]] std::shared_ptr<PageTextStore> textStore() const { return m_texts; }
    [[nodiscard]] int characterCount(int page) const;
    // The rectangles of a character range, one per line, in page space.
    [[nodiscard]] QList<QRectF> textRects(int page, int start, int length) const;
    // The text inside a rectangle of the view, on the page on display.
    [[nodiscard]] QString textInDeviceRect(const QRectF &rect) const;

    // Marks every occurrence of `text` on the page on display, and on any page shown after, until cleared.
    void highlight(const QString &text, bool matchCase, bool wholeWords);
    void clearHighlight();
    [[nodiscard]] QList<QRectF> highlightRects() const { return m_highlights; }
    // Marks one character range of the page on display the way search hits are marked (the sentence
    // being read aloud); a page turn or a negative start takes the mark away.
    void markSpokenRange(int start, int length);
    [[nodiscard]] QList<QRectF> spokenRects() const { return m_spoken; }

    // Text selection by dragging the mouse (off by default). The selection is on the page on display.
    void setTextSelectionEnabled(bool enabled);
    [[nodiscard]] bool textSelectionEnabled() const { return m_selecting; }
    [[nodiscard]] int selectionStart() const { return m_selectionStart; }
    [[nodiscard]] int selectionLength() const { return m_selectionLength; }
    void clearSelection();

    // Marks drawn onto the page itself, in page-relative geometry (origin at the page's corner). The page
    // with its marks is kept and blitted until overlayChanged() says the marks changed.
    using PageOverlay = std::function<void(QPainter &painter, const PageGeometry &where, int page)>;
    // Whether the overlay draws anything on a page: a page without marks is blitted as rendered, with
    // no copy of it made for marks. Without it, every page gets the overlay.
    using OverlayOnPage = std::function<bool(int page)>;
    void setPageOverlay(PageOverlay overlay, OverlayOnPage drawsOn = {});
    void overlayChanged();

    // Rendered images held for reuse (tests and benchmarks look at it).
    [[nodiscard]] bool isRendered(int page) const;

Q_SIGNALS:
    void pageChanged(int index);
    void selectionChanged();
    void afterPaint(QPainter &painter, int page);
    void mousePressed(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void clicked(QMouseEvent *event);
    void doubleClicked(QMouseEvent *event);
    void keyReleased(QKeyEvent *event);
    // Ctrl+wheel: one zoom step in (+1) or out (-1), the pointer at `at` in viewport pixels.
    void zoomStepRequested(int step, QPointF at);

public:
    // Scrolls so that the page point `page` (page space) sits at `at` in the viewport, as far as the
    // scroll range allows: a zoom keeps what was under the pointer under it.
    void keepPagePointAt(QPointF page, QPointF at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    [[nodiscard]] qreal scale() const;
    [[nodiscard]] QSize pagePixels(int page) const;
    [[nodiscard]] QSizeF pointSize(int page) const;
    void updateScrollBars();
    // Where the page on display lies in the viewport.
    [[nodiscard]] QRect shownPageRect() const;
    void renderShownPageNow();
    void requestRender(int page, bool urgent);
    void onPageRendered(int page, QSize size, QRect part, const QImage &image, quint64 generation);
    // The rectangle of the shown page in view, in its device pixels at `physical`.
    [[nodiscard]] QRect partInView(QSize physical) const;
    // Nothing when a page at `physical` device pixels can be rendered whole; when it is too large, the
    // rectangle of the shown page to render (empty when none of it is in view).
    [[nodiscard]] std::optional<QRect> partToRender(QSize physical) const;
    // The shown page's image (whole, or else the part last rendered) with its cache key, if there is one.
    [[nodiscard]] const QImage *shownImage(QString *key = nullptr) const;
    void updateHighlights();
    bool turnPageOnScroll(int direction);

    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_bytes;
    std::unique_ptr<QPdfDocument> m_document;
    PageRenderQueue *m_renderer = nullptr;
    std::shared_ptr<PageTextStore> m_texts;
    PageOverlay m_overlay;
    OverlayOnPage m_overlayDrawsOn;
    quint64 m_overlayRevision = 0;
    QString m_composedKey;
    QImage m_composed;
    const QImage &withOverlay(const QImage &page, const QString &key);
    mutable QList<QSizeF> m_pointSizes;
    QTimer m_readAhead;
    int m_page = 0;
    ScaleMode m_scaleMode = ScaleMode::Zoom;
    qreal m_zoomPercent = 100;
    // Rendered pages by (page, physical size, part); bounded by bytes, sized to the page on display.
    QCache<QString, QImage> m_cache;
    // The part of the shown page that arrived last (of a page too large to render whole, or shown while
    // the whole page is on its way), and a render the engine refused.
    QString m_partKey;
    QString m_failedKey;
    QString m_highlightText;
    bool m_highlightCase = false;
    bool m_highlightWords = false;
    QList<QRectF> m_highlights;
    QList<QRectF> m_spoken;
    bool m_pressed = false;
    QPoint m_pressPosition;
    bool m_selecting = false;
    int m_selectionStart = -1;
    int m_selectionLength = 0;
    QList<QRectF> m_selectionRects;
    void selectBetween(QPointF from, QPointF to);
};

} // namespace enarvi
