// Ctrl+C over a book: the selected passage with its citation on the clipboard, and in the book's
// copy-text document.
#include "CopyCitation.h"
#include "PdfView.h"
#include "ReaderPanel.h"
#include "core/MessageBoxes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <exception>

namespace enarvi {

void TReaderPanel::PDFViewKeyUp(PdfView &view, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_C || !modifiers.testFlag(Qt::ControlModifier)) {
        return;
    }
    try {
        const int start = std::max(0, view.selectionStart());
        const int length = view.selectionStart() < 0 ? 0 : view.selectionLength();
        const PageGeometry where = view.geometry();
        // The page text as the engine gives it, unchanged: Indonesian and other non-ASCII text survives.
        QString passage;
        for (const QRectF &line : view.textRects(view.pageIndex(), start, length)) {
            passage += view.textInDeviceRect(where.pageToDevice(line));
        }
        const TDetailBook *book = bookOf(tabSheet(activeSlot()));
        TReaderSettings *state = stateOf(activeSlot());
        if (!book || !state) {
            return;
        }
        const QString label = pageLabel(view.pageIndex(), book->halaman_romawi);
        if (book->dept != QLatin1String("JURNAL")) {
            m_setClipboardText(citationText(*book, label, passage));
        }
        recordCopy(state->TextCopyObject, label, passage);
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #2350 : ") + QString::fromUtf8(failure.what()));
    }
}

} // namespace enarvi
