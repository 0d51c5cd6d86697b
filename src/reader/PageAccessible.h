#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QString>

namespace enarvi {

class PdfView;

// The page on display as screen readers meet it: a read-only document whose text is the page's text in
// reading order, read by line, word and character with the screen reader's own keys, with a caret the
// screen reader moves. Nothing here selects or copies: copying stays the reader's own, with its citation.
class PageAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PageAccessible(PdfView *view);

    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    [[nodiscard]] PdfView *view() const;
    [[nodiscard]] QString pageText() const;
};

// Makes the reader's page views known to the accessibility layer (once per program).
void installPageAccessibility();

// Tells screen readers, once and politely, what the member should hear now: "Halaman 12 dari 1208" on a
// page turn, the book's title when a book opens or its tab is chosen. The view's accessible name becomes
// that text, and its caret goes back to the page's start.
void announceToScreenReaders(PdfView &view, const QString &announcement);

// Tells screen readers the page now shown, "Halaman 12 dari 1208", in the form the platform's screen
// readers say (a notification where the name change cannot carry it).
void announcePageToScreenReaders(PdfView &view);

// "Halaman 12 dari 1208".
QString pageAnnouncement(int pageIndex, int pageCount);

} // namespace enarvi
