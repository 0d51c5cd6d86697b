#include "PdfView.h"

#include "PageAccessible.h"
#include "PageRenderQueue.h"
#include "PageTextStore.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

namespace enarvi {
namespace {

constexpr int kMargin = 10;
constexpr qreal kPointsPerInch = 72.0;
// How long the member stays on a page before the book's text is read on in the background.
constexpr std::chrono::milliseconds kTextReadPause{300};

// Larger pages are rendered in the part on display: a whole page at a high zoom would take gigabytes.
constexpr qint64 kWholePagePixels = 8 * 1024 * 1024;
// The rendered images kept: at least this, and room for four images of the size on display (the page,
// its neighbours, and a part of it shown first). Keeping little lets the memory of a dropped page serve
// the next one while still warm, rather than every page touching fresh memory.
constexpr qint64 kCacheBytes = 16 * 1024 * 1024;

QString cacheKey(int page, QSize size, QRect part = {})
{
    QString key = QStringLiteral("%1/%2x%3").arg(page).arg(size.width()).arg(size.height());
    if (!part.isNull()) {
        key += QStringLiteral("@%1,%2,%3x%4").arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height());
    }
    return key;
}

qint64 pixelCount(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Where a rendered image (a whole page or a part of it, offset within the page) goes on the view.
QRect imageTarget(const QRect &pageRect, const QImage &image, qreal devicePixelRatio)
{
    return {pageRect.topLeft() + (QPointF(image.offset()) / devicePixelRatio).toPoint(),
            (QSizeF(image.size()) / devicePixelRatio).toSize()};
}

} // namespace

PdfView::PdfView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(std::make_unique<QPdfDocument>())
    , m_renderer(new PageRenderQueue(this))
{
    setObjectName(QStringLiteral("PDFView"));
    // Screen readers read the page's text, not a picture of it.
    installPageAccessibility();
    m_cache.setMaxCost(int(kCacheBytes));
    // Every pixel is painted here: the desk around the page, the page over it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_renderer->setDocument(m_document.get());
    connect(m_renderer, &PageRenderQueue::rendered, this, &PdfView::onPageRendered);
    // Neighbours are rendered once the member stays on a page: while pages are turned quickly, every
    // render goes to the page asked for.
    m_readAhead.setSingleShot(true);
    m_readAhead.setInterval(150);
    connect(&m_readAhead, &QTimer::timeout, this, [this] {
        requestRender(m_page, false);
        requestRender(m_page + 1, false);
        requestRender(m_page - 1, false);
    });
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

PdfView::~PdfView()
{
    m_renderer->setDocument(nullptr);
    // A search may still hold the texts: they must no longer reach for this document.
    if (m_texts) {
        m_texts->detach();
    }
}

QString PdfView::loadFromMemory(const QByteArray &bytes)
{
    close();
    m_bytes = bytes;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer.get());
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() <= 0) {
        const QPdfDocument::Error error = m_document->error();
        close();
        switch (error) {
        case QPdfDocument::Error::IncorrectPassword:
            return QStringLiteral("The book is protected by a password");
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QStringLiteral("The book uses an unsupported protection");
        default:
            return QStringLiteral("The book file is not a readable PDF document");
        }
    }
    m_page = 0;
    // Each page's size is asked of the engine once: painting and every conversion need it, and must
    // not queue for the engine behind a text read or a render on another thread each time.
    m_pointSizes = QList<QSizeF>(m_document->pageCount());
    m_texts = std::make_shared<PageTextStore>(m_document.get(), m_document->pageCount(),
                                              [queue = m_renderer] { return queue->isBusy(); });
    // The first page is drawn before any text is read.
    m_texts->holdOff(kTextReadPause);
    m_texts->shareWithHelper(m_bytes);
    updateScrollBars();
    viewport()->update();
    return {};
}

void PdfView::close()
{
    // Waits for a render or a text read under way: the engine must not read a document being closed.
    m_renderer->setDocument(m_document.get());
    if (m_texts) {
        m_texts->detach();
        m_texts.reset();
    }
    m_document->close();
    m_pointSizes.clear();
    m_buffer.reset();
    m_bytes.clear();
    m_cache.clear();
    m_partKey.clear();
    m_failedKey.clear();
    m_highlights.clear();
    m_selectionRects.clear();
    m_selectionStart = -1;
    m_selectionLength = 0;
    m_page = 0;
}

int PdfView::pageCount() const
{
    return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

void PdfView::setPageIndex(int index)
{
    if (pageCount() == 0) {
        return;
    }
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == m_page) {
        return;
    }
    m_readAhead.stop();
    if (m_texts) {
        m_texts->holdOff(kTextReadPause);
    }
    const QRect before = shownPageRect();
    m_page = index;
    m_selectionRects.clear();
    m_selectionStart = -1;
    m_selectionLength = 0;
    m_spoken.clear();
    updateScrollBars();
    renderShownPageNow();
    updateHighlights();
    // A page of the same size in the same place leaves the desk around it as it was.
    const QRect after = shownPageRect();
    viewport()->update(after == before ? after : viewport()->rect());
    Q_EMIT pageChanged(m_page);
}

void PdfView::setScaleMode(ScaleMode mode)
{
    m_scaleMode = mode;
    updateScrollBars();
    renderShownPageNow();
    updateHighlights();
    viewport()->update();
}

void PdfView::setZoomPercent(qreal percent)
{
    m_zoomPercent = std::clamp(percent, 1.0, 10000.0);
    setScaleMode(ScaleMode::Zoom);
}

qreal PdfView::scale() const
{
    if (pageCount() == 0) {
        return 1.0;
    }
    const QSizeF points = pointSize(m_page);
    const QSizeF area = QSizeF(viewport()->size()) - QSizeF(2 * kMargin, 2 * kMargin);
    const qreal dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    switch (m_scaleMode) {
    case ScaleMode::FitPage:
        return std::max(0.01, std::min(area.width() / points.width(), area.height() / points.height()));
    case ScaleMode::FitWidth:
        return std::max(0.01, area.width() / points.width());
    case ScaleMode::Zoom:
        break;
    }
    return m_zoomPercent / 100.0 * dpi / kPointsPerInch;
}

QSizeF PdfView::pointSize(int page) const
{
    if (page < 0 || page >= m_pointSizes.size()) {
        return {};
    }
    QSizeF &size = m_pointSizes[page];
    if (!size.isValid()) {
        size = m_document->pagePointSize(page);
    }
    return size;
}

QSize PdfView::pagePixels(int page) const
{
    return (pointSize(page) * scale()).toSize();
}

PageGeometry PdfView::geometry() const
{
    PageGeometry geometry;
    if (pageCount() == 0) {
        return geometry;
    }
    geometry.pagePoints = pointSize(m_page);
    geometry.scale = scale();
    const QSize pixels = pagePixels(m_page);
    // Centred when narrower than the view, otherwise scrolled.
    // Whole pixels: the rendered page is then copied, never resampled.
    const int x = pixels.width() + 2 * kMargin <= viewport()->width() ? (viewport()->width() - pixels.width()) / 2
                                                                      : kMargin - horizontalScrollBar()->value();
    const int y = pixels.height() + 2 * kMargin <= viewport()->height() ? (viewport()->height() - pixels.height()) / 2
                                                                        : kMargin - verticalScrollBar()->value();
    geometry.origin = QPointF(x, y);
    return geometry;
}

QRect PdfView::shownPageRect() const
{
    if (pageCount() == 0) {
        return {};
    }
    return {geometry().origin.toPoint(), pagePixels(m_page)};
}

void PdfView::updateScrollBars()
{
    if (pageCount() == 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSize pixels = pagePixels(m_page);
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, pixels.width() + 2 * kMargin - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, pixels.height() + 2 * kMargin - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

bool PdfView::isRendered(int page) const
{
    if (pageCount() == 0) {
        return false;
    }
    if (page == m_page) {
        return shownImage() != nullptr;
    }
    const QSize size = pagePixels(page) * devicePixelRatioF();
    return m_cache.contains(cacheKey(page, size));
}

QRect PdfView::partInView(QSize physical) const
{
    const qreal ratio = devicePixelRatioF();
    const QRectF visible = QRectF(viewport()->rect()).translated(-geometry().origin);
    return QRectF(visible.topLeft() * ratio, visible.size() * ratio).toAlignedRect() & QRect(QPoint(0, 0), physical);
}

std::optional<QRect> PdfView::partToRender(QSize physical) const
{
    if (pixelCount(physical) <= kWholePagePixels) {
        return std::nullopt;
    }
    const QRect shown = partInView(physical);
    // Some room around the view, so scrolling a little needs no new render.
    const int room = std::min(shown.width(), shown.height()) / 4;
    const QRect roomy = shown.adjusted(-room, -room, room, room) & QRect(QPoint(0, 0), physical);
    return shown.isEmpty() || pixelCount(roomy.size()) > kWholePagePixels ? shown : roomy;
}

const QImage *PdfView::shownImage(QString *key) const
{
    const QSize physical = pagePixels(m_page) * devicePixelRatioF();
    const QString whole = cacheKey(m_page, physical);
    QString found = whole;
    const QImage *image = m_cache.object(whole);
    // Until the whole page is in (or when it never will be), the part that arrived last; one that no
    // longer covers the view is still drawn until the next one arrives.
    if (!image && m_partKey.startsWith(whole + QLatin1Char('@'))) {
        found = m_partKey;
        image = m_cache.object(m_partKey);
    }
    if (image && key) {
        *key = found;
    }
    return image;
}

void PdfView::renderShownPageNow()
{
    // The engine starts on the page at once, while the view paints its placeholder; a view out of sight
    // waits for its first paint.
    if (isVisible()) {
        requestRender(m_page, true);
    }
}

void PdfView::requestRender(int page, bool urgent)
{
    if (page < 0 || page >= pageCount()) {
        return;
    }
    const QSize size = pagePixels(page) * devicePixelRatioF();
    if (size.isEmpty()) {
        return;
    }
    const std::optional<QRect> part = partToRender(size);
    // A page too large to render whole is rendered in the part in view, once it is the page shown.
    if (part && (page != m_page || part->isEmpty())) {
        return;
    }
    const QString key = cacheKey(page, size, part.value_or(QRect()));
    if (key == m_failedKey || m_cache.contains(key)) {
        return;
    }
    if (!urgent) {
        // Ahead of need only whole pages: a part is rendered for the view it is wanted for.
        if (!part) {
            m_renderer->renderAhead(page, size);
        }
        return;
    }
    const QSize imageSize = part ? part->size() : size;
    // Room for the page, its neighbours and a part of it shown first.
    m_cache.setMaxCost(
        int(std::min<qint64>(std::max(kCacheBytes, 4 * 4 * pixelCount(imageSize)), std::numeric_limits<int>::max())));
    const QRect inView = page == m_page && !part ? partInView(size) : QRect();
    if (!inView.isEmpty() && 4 * pixelCount(inView.size()) <= 3 * pixelCount(size) && !shownImage()) {
        // A quarter or more of the page is out of view: what the member sees comes first; the whole
        // page comes with the neighbours, once the member stays on it.
        m_renderer->renderNow(page, size, inView);
        return;
    }
    m_renderer->renderNow(page, size, part.value_or(QRect()));
}

void PdfView::onPageRendered(int page, QSize size, QRect part, const QImage &image, quint64 generation)
{
    if (generation != m_renderer->generation() || pageCount() == 0) {
        return;
    }
    const QString key = cacheKey(page, size, part);
    if (image.isNull()) {
        // Out of memory or refused by the engine: shown as bare paper, and not asked for again at once.
        m_failedKey = key;
        return;
    }
    auto *paper = new QImage(image);
    paper->setOffset(part.topLeft());
    const qsizetype bytes = paper->sizeInBytes();
    if (!m_cache.insert(key, paper, int(std::min<qsizetype>(bytes, std::numeric_limits<int>::max())))) {
        return;
    }
    const QString whole = cacheKey(page, size);
    if (!part.isNull()) {
        m_partKey = key;
    } else if (m_partKey.startsWith(whole + QLatin1Char('@'))) {
        // The whole page replaces the part shown while it was on its way.
        m_cache.remove(std::exchange(m_partKey, {}));
    }
    if (page == m_page) {
        viewport()->update(shownPageRect());
    }
}

void PdfView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QColor desk = palette().color(QPalette::Dark);
    if (pageCount() == 0) {
        painter.fillRect(viewport()->rect(), desk);
        return;
    }
    const PageGeometry where = geometry();
    const QSize pixels = pagePixels(m_page);
    // As shownPageRect(), from the geometry already at hand.
    const QRect pageRect(where.origin.toPoint(), pixels);
    // The desk around the page only: the page itself is covered by its image.
    for (const QRect &part : QRegion(viewport()->rect()).subtracted(pageRect)) {
        painter.fillRect(part, desk);
    }
    QString key;
    if (const QImage *rendered = shownImage(&key)) {
        const bool marked = m_overlay && (!m_overlayDrawsOn || m_overlayDrawsOn(m_page));
        const QImage &image = marked ? withOverlay(*rendered, key) : *rendered;
        const QRect target = imageTarget(pageRect, image, devicePixelRatioF());
        const QRect pageInView = pageRect & viewport()->rect();
        if (!target.contains(pageInView)) {
            // A part scrolled away from: bare paper shows until the part for the view arrives.
            for (const QRect &paper : QRegion(pageInView).subtracted(target)) {
                painter.fillRect(paper, Qt::white);
            }
            requestRender(m_page, true);
        }
        if (image.size() == target.size()) {
            painter.drawImage(target.topLeft(), image);
        } else {
            painter.drawImage(target, image);
        }
        if (!m_readAhead.isActive()) {
            m_readAhead.start();
        }
    } else {
        painter.fillRect(pageRect, Qt::white);
        requestRender(m_page, true);
    }

    if (!m_selectionRects.isEmpty()) {
        for (const QRectF &rect : m_selectionRects) {
            painter.fillRect(where.pageToDevice(rect), QColor(51, 153, 255, 90));
        }
    }
    if (!m_highlights.isEmpty() || !m_spoken.isEmpty()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        for (const QList<QRectF> *marks : {&m_highlights, &m_spoken}) {
            for (const QRectF &rect : *marks) {
                painter.fillRect(where.pageToDevice(rect), QColor(255, 235, 59));
            }
        }
        painter.restore();
    }
    Q_EMIT afterPaint(painter, m_page);
}

void PdfView::setPageOverlay(PageOverlay overlay, OverlayOnPage drawsOn)
{
    m_overlay = std::move(overlay);
    m_overlayDrawsOn = std::move(drawsOn);
    overlayChanged();
}

void PdfView::overlayChanged()
{
    ++m_overlayRevision;
    viewport()->update();
}

const QImage &PdfView::withOverlay(const QImage &page, const QString &key)
{
    const QString composedKey = key + QLatin1Char('#') + QString::number(m_overlayRevision);
    if (composedKey != m_composedKey) {
        m_composed = page.copy();
        QPainter painter(&m_composed);
        painter.scale(devicePixelRatioF(), devicePixelRatioF());
        PageGeometry where = geometry();
        // Marks drawn in the image's own pixels: a part starts inside the page.
        where.origin = -QPointF(page.offset()) / devicePixelRatioF();
        m_overlay(painter, where, m_page);
        m_composedKey = composedKey;
    }
    return m_composed;
}

void PdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateHighlights();
}

void PdfView::scrollContentsBy(int, int)
{
    viewport()->update();
}

bool PdfView::turnPageOnScroll(int direction)
{
    QScrollBar *bar = verticalScrollBar();
    if (!AutoPageChange || bar->maximum() == 0) {
        return false;
    }
    if (direction > 0 && bar->value() == bar->maximum() && m_page + 1 < pageCount()) {
        setPageIndex(m_page + 1);
        bar->setValue(bar->minimum());
        return true;
    }
    if (direction < 0 && bar->value() == bar->minimum() && m_page > 0) {
        setPageIndex(m_page - 1);
        bar->setValue(bar->maximum());
        return true;
    }
    return false;
}

void PdfView::wheelEvent(QWheelEvent *event)
{
    const int direction = event->angleDelta().y() < 0 ? 1 : (event->angleDelta().y() > 0 ? -1 : 0);
    if (direction != 0 && event->modifiers().testFlag(Qt::ControlModifier)) {
        Q_EMIT zoomStepRequested(-direction, event->position());
        event->accept();
        return;
    }
    if (direction != 0 && turnPageOnScroll(direction)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfView::keepPagePointAt(QPointF page, QPointF at)
{
    const QPointF now = geometry().pageToDevice(page);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(now.x() - at.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(now.y() - at.y()));
}

void PdfView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int direction =
        key == Qt::Key_Down || key == Qt::Key_PageDown ? 1 : (key == Qt::Key_Up || key == Qt::Key_PageUp ? -1 : 0);
    if (direction != 0 && turnPageOnScroll(direction)) {
        event->accept();
        return;
    }
    // Ctrl+C and the other keys are the reader's: the view copies nothing itself.
    QAbstractScrollArea::keyPressEvent(event);
}

void PdfView::keyReleaseEvent(QKeyEvent *event)
{
    Q_EMIT keyReleased(event);
}

void PdfView::setTextSelectionEnabled(bool enabled)
{
    m_selecting = enabled;
    if (!enabled) {
        clearSelection();
    }
}

void PdfView::clearSelection()
{
    const bool had = m_selectionLength > 0;
    m_selectionStart = -1;
    m_selectionLength = 0;
    m_selectionRects.clear();
    viewport()->update();
    if (had) {
        Q_EMIT selectionChanged();
    }
}

void PdfView::selectBetween(QPointF from, QPointF to)
{
    const PageGeometry where = geometry();
    const QPdfSelection selection = m_document->getSelection(m_page, where.pageToEngine(where.deviceToPage(from)),
                                                             where.pageToEngine(where.deviceToPage(to)));
    m_selectionStart = selection.startIndex();
    m_selectionLength = selection.text().isEmpty() ? 0 : selection.endIndex() - selection.startIndex();
    m_selectionRects = m_selectionLength > 0 ? textRects(m_page, m_selectionStart, m_selectionLength) : QList<QRectF>();
    viewport()->update();
    Q_EMIT selectionChanged();
}

void PdfView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
    if (m_selecting && event->button() == Qt::LeftButton) {
        clearSelection();
    }
    Q_EMIT mousePressed(event);
}

void PdfView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && m_pressed && pageCount() > 0) {
        selectBetween(m_pressPosition, event->position());
    }
    Q_EMIT mouseMoved(event);
}

void PdfView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_EMIT mouseReleased(event);
    if (m_pressed && (event->position().toPoint() - m_pressPosition).manhattanLength() < 4) {
        Q_EMIT clicked(event);
    }
    m_pressed = false;
}

void PdfView::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_EMIT doubleClicked(event);
}

QString PdfView::pageText(int page) const
{
    if (!m_texts) {
        return {};
    }
    const auto read = m_texts->page(page);
    return read ? read->text : QString();
}

int PdfView::characterCount(int page) const
{
    return int(pageText(page).size());
}

QList<QRectF> PdfView::textRects(int page, int start, int length) const
{
    if (page < 0 || page >= pageCount() || length <= 0) {
        return {};
    }
    const QPdfSelection selection = m_document->getSelectionAtIndex(page, start, length);
    QList<QRectF> runs;
    for (const QPolygonF &polygon : selection.bounds()) {
        runs.append(polygon.boundingRect());
    }
    PageGeometry page_ = geometry();
    page_.pagePoints = pointSize(page);
    QList<QRectF> lines;
    for (const QRectF &line : mergeRunsPerLine(runs)) {
        lines.append(page_.engineToPage(line));
    }
    return lines;
}

QString PdfView::textInDeviceRect(const QRectF &rect) const
{
    if (pageCount() == 0) {
        return {};
    }
    const PageGeometry where = geometry();
    const QRectF page = where.deviceToPage(rect);
    return m_document->getSelection(m_page, where.pageToEngine(page.bottomLeft()), where.pageToEngine(page.topRight()))
        .text();
}

void PdfView::highlight(const QString &text, bool matchCase, bool wholeWords)
{
    m_highlightText = text;
    m_highlightCase = matchCase;
    m_highlightWords = wholeWords;
    updateHighlights();
    viewport()->update();
}

void PdfView::clearHighlight()
{
    m_highlightText.clear();
    m_highlights.clear();
    viewport()->update();
}

void PdfView::markSpokenRange(int start, int length)
{
    m_spoken = start < 0 || length <= 0 || pageCount() == 0 ? QList<QRectF>() : textRects(m_page, start, length);
    viewport()->update();
}

void PdfView::updateHighlights()
{
    m_highlights.clear();
    if (m_highlightText.isEmpty() || pageCount() == 0) {
        return;
    }
    const QString text = pageText(m_page);
    QString pattern = QRegularExpression::escape(m_highlightText);
    if (m_highlightWords) {
        pattern = QStringLiteral("(?<![\\w])") + pattern + QStringLiteral("(?![\\w])");
    }
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption |
                                               (m_highlightCase ? QRegularExpression::NoPatternOption
                                                                : QRegularExpression::CaseInsensitiveOption));
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        m_highlights.append(textRects(m_page, int(match.capturedStart()), int(match.capturedLength())));
    }
}

} // namespace enarvi
