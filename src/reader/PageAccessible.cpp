#include "PageAccessible.h"

#include "PdfView.h"

#include <QAccessibleEvent>

#include <algorithm>

namespace enarvi {
namespace {

// What was last announced (the view's accessible name) and where the screen reader's caret stands are kept
// on the view itself, so they live and go with it.
constexpr char kAnnouncement[] = "enarviAnnouncement";
constexpr char kCaret[] = "enarviScreenReaderCaret";
constexpr char kAnnouncer[] = "enarviPageAnnouncer";

// A notification that says the page just turned to, read by the screen reader when it is shown.
class PageTurnNotice final : public QAccessibleObject
{
public:
    explicit PageTurnNotice(QObject *announcer)
        : QAccessibleObject(announcer)
    {
    }

    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
    [[nodiscard]] QAccessible::State state() const override { return {}; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? object()->parent()->property(kAnnouncement).toString() : QString();
    }
};

QAccessibleInterface *pageAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("enarvi::PdfView")) {
        if (auto *view = qobject_cast<PdfView *>(object)) {
            return new PageAccessible(view);
        }
    }
    if (className == QLatin1String("QObject") && object->objectName() == QLatin1String(kAnnouncer) &&
        qobject_cast<PdfView *>(object->parent())) {
        return new PageTurnNotice(object);
    }
    return nullptr;
}

QObject &announcerOf(PdfView &view)
{
    auto *announcer = view.findChild<QObject *>(QLatin1String(kAnnouncer), Qt::FindDirectChildrenOnly);
    if (!announcer) {
        announcer = new QObject(&view);
        announcer->setObjectName(QLatin1String(kAnnouncer));
    }
    return *announcer;
}

// The view's accessible name becomes what is told, and the screen reader's caret goes to the page's start.
void keepAnnouncement(PdfView &view, const QString &announcement)
{
    view.setProperty(kAnnouncement, announcement);
    view.setProperty(kCaret, 0);
}

} // namespace

PageAccessible::PageAccessible(PdfView *view)
    : QAccessibleWidget(view, QAccessible::Document)
{
}

PdfView *PageAccessible::view() const
{
    return static_cast<PdfView *>(widget());
}

QString PageAccessible::pageText() const
{
    const PdfView *shown = view();
    return shown && shown->pageCount() > 0 ? shown->pageText(shown->pageIndex()) : QString();
}

QString PageAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name: {
        const PdfView *shown = view();
        const QString announced = shown ? shown->property(kAnnouncement).toString() : QString();
        if (!announced.isEmpty()) {
            return announced;
        }
        return shown && shown->pageCount() > 0 ? pageAnnouncement(shown->pageIndex(), shown->pageCount())
                                               : QAccessibleWidget::text(kind);
    }
    case QAccessible::Value:
        return QString();
    default:
        return QAccessibleWidget::text(kind);
    }
}

void *PageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface *>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

void PageAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int PageAccessible::cursorPosition() const
{
    return std::min(view() ? view()->property(kCaret).toInt() : 0, characterCount());
}

void PageAccessible::setCursorPosition(int position)
{
    if (!view()) {
        return;
    }
    view()->setProperty(kCaret, std::clamp(position, 0, characterCount()));
    QAccessibleTextCursorEvent moved(view(), cursorPosition());
    QAccessible::updateAccessibility(&moved);
}

QString PageAccessible::text(int startOffset, int endOffset) const
{
    const QString page = pageText();
    const int start = std::clamp(startOffset, 0, int(page.size()));
    const int end = endOffset < 0 ? int(page.size()) : std::clamp(endOffset, start, int(page.size()));
    return page.mid(start, end - start);
}

int PageAccessible::characterCount() const
{
    return int(pageText().size());
}

QRect PageAccessible::characterRect(int offset) const
{
    const PdfView *shown = view();
    if (!shown || offset < 0 || offset >= characterCount()) {
        return {};
    }
    const QList<QRectF> rects = shown->textRects(shown->pageIndex(), offset, 1);
    if (rects.isEmpty()) {
        return {};
    }
    const QRect onView = shown->geometry().pageToDevice(rects.first()).toAlignedRect();
    return QRect(shown->viewport()->mapToGlobal(onView.topLeft()), onView.size());
}

int PageAccessible::offsetAtPoint(const QPoint &) const
{
    // Screen readers move through the text by its offsets; a point on the page names no offset here.
    return -1;
}

QString PageAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return QString();
}

void installPageAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(pageAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void announceToScreenReaders(PdfView &view, const QString &announcement)
{
    keepAnnouncement(view, announcement);
    QAccessibleEvent named(&view, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void announcePageToScreenReaders(PdfView &view)
{
    const QString announcement = pageAnnouncement(view.pageIndex(), view.pageCount());
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    announceToScreenReaders(view, announcement);
#else
    // Qt's AT-SPI bridge sends a name change without the new name, so a screen reader there cannot say
    // it (Orca stops on it). A notification that shows is said everywhere, and the name is not announced
    // as well, or newer screen readers would say the page twice.
    keepAnnouncement(view, announcement);
    QAccessibleEvent shown(&announcerOf(view), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

QString pageAnnouncement(int pageIndex, int pageCount)
{
    return QStringLiteral("Halaman %1 dari %2").arg(pageIndex + 1).arg(pageCount);
}

} // namespace enarvi
