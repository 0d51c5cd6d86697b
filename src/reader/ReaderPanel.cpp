// The reader view's layout and the toolbar commands that act on the book of the active tab.
#include "ReaderPanel.h"

#include "PageAccessible.h"
#include "PdfView.h"
#include "ReadAloud.h"
#include "ReaderToolbar.h"
#include "core/BackgroundTask.h"
#include "core/FreedMemory.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace enarvi {

TReaderPanel::TReaderPanel(std::shared_ptr<TOrveloLib> lib, QWidget *parent)
    : QWidget(parent)
    , m_lib(std::move(lib))
{
    setObjectName(QStringLiteral("PanelReader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new ReaderToolbar(this);
    column->addWidget(m_toolbar);
    m_bookTabs = new QTabWidget(this);
    m_bookTabs->setObjectName(QStringLiteral("PageControl1"));
    m_bookTabs->setDocumentMode(true);
    // Each of the three slots gets a sheet named TabSheet1 to TabSheet3 (i + 1). That name is the
    // key that stateOf and slotOf look up in ReaderStates, so it must stay unique. Every tab
    // starts hidden; btnNextClick, btnPreviousClick and switchBook ignore hidden tabs.
    for (size_t i = 0; i < m_tabSheets.size(); ++i) {
        const QString name = QStringLiteral("TabSheet%1").arg(i + 1);
        m_tabSheets[i] = new QWidget(m_bookTabs);
        m_tabSheets[i]->setObjectName(name);
        // The zero-margin layout lets whatever is laid into the sheet fill the whole tab.
        auto *fill = new QVBoxLayout(m_tabSheets[i]);
        fill->setContentsMargins(0, 0, 0, 0);
        m_bookTabs->addTab(m_tabSheets[i], name);
        m_bookTabs->setTabVisible(int(i), false);
    }
    column->addWidget(m_bookTabs, 1);

    const ReaderToolbar &bar = *m_toolbar;
    connect(bar.btnNext, &QToolButton::clicked, this, &TReaderPanel::btnNextClick);
    connect(bar.btnPrevious, &QToolButton::clicked, this, &TReaderPanel::btnPreviousClick);
    // activated fires only when the member picks an entry. So the setCurrentIndex that
    // PageControl1Change and the zoom keys make does not run cmbZoomChange a second time.
    connect(bar.cmbZoom, &QComboBox::activated, this, &TReaderPanel::cmbZoomChange);
    connect(bar.CheckAutoPage, &QCheckBox::clicked, this, &TReaderPanel::CheckAutoPageClick);
    connect(bar.btnReturn, &QToolButton::clicked, this, &TReaderPanel::btnReturnClick);
    // Does nothing when the active sheet holds no book.
    connect(bar.btnInfo, &QToolButton::clicked, this, [this] {
        if (const TDetailBook *book = bookOf(tabSheet(activeSlot()))) {
            Q_EMIT infoRequested(*book);
        }
    });
    // Connected only after the sheets exist, so the index change that the first addTab causes is
    // not handled.
    connect(m_bookTabs, &QTabWidget::currentChanged, this, &TReaderPanel::PageControl1Change);
    connect(bar.btnSearchNext, &QToolButton::clicked, this, &TReaderPanel::btnSearchNextClick);
    connect(bar.btnSearchPrevious, &QToolButton::clicked, this, &TReaderPanel::btnSearchPreviousClick);
    connect(bar.edSearch, &QLineEdit::returnPressed, this, &TReaderPanel::edSearchKeyPress);
    connect(bar.edSearch, &QLineEdit::textChanged, this, &TReaderPanel::edSearchChange);
    // The system clipboard by default; setClipboard replaces it.
    m_setClipboardText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    // Both come after the toolbar and the tabs exist, because they use m_toolbar. installReadAloud
    // creates m_readAloud, which PDFViewPageChange and PageControl1Change use without a null
    // check.
    installKeys();
    installReadAloud();
    m_toolbar->setBookShown(false);
    // Single-shot: each start() within the 1.5 s pushes the timeout later, so several books
    // leaving close together lead to one giveBackFreedMemory call.
    m_giveBackMemory = new QTimer(this);
    m_giveBackMemory->setSingleShot(true);
    m_giveBackMemory->setInterval(1500);
    connect(m_giveBackMemory, &QTimer::timeout, this, [] { giveBackFreedMemory(); });
}

TReaderPanel::~TReaderPanel() = default;

// A slot counts as soon as it has a view, even while its opening is still under way and it has no
// state yet.
bool TReaderPanel::hasOpenBook() const
{
    for (int slot = 0; slot < int(m_tabSheets.size()); ++slot) {
        if (viewOf(slot)) {
            return true;
        }
    }
    return false;
}

// Gives the lowest index without a view. For example, with books in slots 0 and 2 the result is 1;
// with all three full it is -1.
int TReaderPanel::firstFreeSlot() const
{
    for (int slot = 0; slot < int(m_tabSheets.size()); ++slot) {
        if (!viewOf(slot)) {
            return slot;
        }
    }
    return -1;
}

// Any out-of-range slot gives nullptr, including the -1 that an empty tab widget reports. Only a
// PdfView that is a direct child of the sheet is found.
PdfView *TReaderPanel::viewOf(int slot) const
{
    if (slot < 0 || slot >= int(m_tabSheets.size())) {
        return nullptr;
    }
    return tabSheet(slot)->findChild<PdfView *>(QString(), Qt::FindDirectChildrenOnly);
}

// States are keyed by the sheet's object name, not by slot number, so a slot whose state is not
// yet stored gives nullptr.
TReaderSettings *TReaderPanel::stateOf(int slot) const
{
    if (slot < 0 || slot >= int(m_tabSheets.size())) {
        return nullptr;
    }
    const auto found = ReaderStates.find(tabSheet(slot)->objectName());
    return found == ReaderStates.end() ? nullptr : found->second.get();
}

// A linear search of OpenBooks, matching on the sheet pointer each book keeps; nullptr when no
// book claims the sheet.
TDetailBook *TReaderPanel::bookOf(const QWidget *sheet) const
{
    for (const auto &[id, book] : OpenBooks) {
        if (book->TabSheet == sheet) {
            return book.get();
        }
    }
    return nullptr;
}

// The tab index is the slot index only because the sheets were added in slot order.
int TReaderPanel::activeSlot() const
{
    return m_bookTabs->currentIndex();
}

int TReaderPanel::slotOf(const QString &sheetName) const
{
    for (int slot = 0; slot < int(m_tabSheets.size()); ++slot) {
        if (tabSheet(slot)->objectName() == sheetName) {
            return slot;
        }
    }
    return -1;
}

// For example, pageIndex 4 with total "120" shows and returns "5/120"; an empty total gives "5/".
QString TReaderPanel::showPageBox(int pageIndex, const QString &total) const
{
    const QString text = QString::number(pageIndex + 1) + QLatin1Char('/') + total;
    m_toolbar->setPageBoxText(text);
    return text;
}

// A hidden tab or a missing view does nothing. On the last page nothing changes. An exception from
// the view is shown in an error box instead of passing on.
void TReaderPanel::btnNextClick()
{
    const int slot = activeSlot();
    PdfView *view = viewOf(slot);
    if (!view || !m_bookTabs->isTabVisible(slot)) {
        return;
    }
    try {
        if (view->pageIndex() < view->pageCount() - 1) {
            view->setPageIndex(view->pageIndex() + 1);
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, QStringLiteral("Failed Going Next Page : ") + QString::fromUtf8(failure.what()));
    }
}

// Mirrors btnNextClick: nothing happens on the first page.
void TReaderPanel::btnPreviousClick()
{
    const int slot = activeSlot();
    PdfView *view = viewOf(slot);
    if (!view || !m_bookTabs->isTabVisible(slot)) {
        return;
    }
    try {
        if (view->pageIndex() > 0) {
            view->setPageIndex(view->pageIndex() - 1);
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, QStringLiteral("Failed Going Previous Page : ") + QString::fromUtf8(failure.what()));
    }
}

// Uses the active slot's book and state. The page text is stored so that PageControl1Change can
// put it back on the page box when this tab is chosen again.
void TReaderPanel::PDFViewPageChange(int pageIndex)
{
    const int slot = activeSlot();
    const TDetailBook *book = bookOf(tabSheet(slot));
    if (!book) {
        return;
    }
    const QString text = showPageBox(pageIndex, QString::number(book->halaman_total));
    if (TReaderSettings *state = stateOf(slot)) {
        state->CurrentPage = text;
    }
    // A turn made by reading aloud is not told: the screen reader would cut the sentence being read.
    PdfView *view = viewOf(slot);
    if (view && !m_readAloud->turnedTo(*view, pageIndex)) {
        announcePageToScreenReaders(*view);
    }
}

// Index 0 fits the page, 1 fits the width, 2 is 100% and 3 is 200%; any other index leaves the
// view as it is. resetZoom's value 2 depends on this order.
void TReaderPanel::applyZoom(PdfView &view, int index)
{
    switch (index) {
    case 0:
        view.setScaleMode(PdfView::ScaleMode::FitPage);
        break;
    case 1:
        view.setScaleMode(PdfView::ScaleMode::FitWidth);
        break;
    case 2:
        view.setZoomPercent(100);
        break;
    case 3:
        view.setZoomPercent(200);
        break;
    default:
        break;
    }
}

// Records the index in the tab's state, so switching back to this tab restores the same zoom.
void TReaderPanel::cmbZoomChange(int index)
{
    const int slot = activeSlot();
    PdfView *view = viewOf(slot);
    if (!view) {
        return;
    }
    applyZoom(*view, index);
    if (TReaderSettings *state = stateOf(slot)) {
        state->CurrentZoomIndex = index;
    }
}

// Sets the flag on both the view and the stored state; the view alone would lose it on a tab
// change.
void TReaderPanel::CheckAutoPageClick()
{
    const int slot = activeSlot();
    PdfView *view = viewOf(slot);
    if (!view) {
        return;
    }
    const bool on = m_toolbar->CheckAutoPage->isChecked();
    view->AutoPageChange = on;
    if (TReaderSettings *state = stateOf(slot)) {
        state->AutoPageChange = on;
    }
}

// Copies the chosen tab's stored settings back onto the shared toolbar and the view, because the
// one toolbar serves all three tabs.
void TReaderPanel::PageControl1Change(int index)
{
    PdfView *view = viewOf(index);
    TReaderSettings *state = stateOf(index);
    // A tab whose opening is still under way has a view but no state yet.
    if (!view || !state) {
        return;
    }
    try {
        ReaderToolbar &bar = *m_toolbar;
        bar.setPageBoxText(state->CurrentPage);
        bar.cmbZoom->setCurrentIndex(state->CurrentZoomIndex);
        bar.edSearch->setText(state->CurrentSearchKeyWord);
        bar.AnnotView->setChecked(state->CurrentAnnotViewState);
        ReaderToolbar::showToolState(bar.btnAnnotText, state->CurrentTextAnnotState);
        ReaderToolbar::showToolState(bar.btnAnnotRect, state->CurrentRectAnnotState);
        ReaderToolbar::showToolState(bar.btnAnnotHighlight, state->CurrentHighlightAnnotState);
        ReaderToolbar::showToolState(bar.btnAnnotPen, state->CurrentPenAnnotState);
        ReaderToolbar::showToolState(bar.btnTextSelect, state->CurrentTextSelectState);
        ReaderToolbar::showToolState(bar.btnAnnotDelete, state->CurrentAnnotDeleteState);
        // Text can be selected while either the highlight tool or the text-selection tool is on.
        view->setTextSelectionEnabled(state->CurrentHighlightAnnotState || state->CurrentTextSelectState);
        view->AutoPageChange = state->AutoPageChange;
        bar.CheckAutoPage->setChecked(state->AutoPageChange);
        // Repaints the page so that the restored tool state shows at once.
        view->viewport()->update();
        if (const TDetailBook *book = bookOf(tabSheet(index))) {
            announceToScreenReaders(*view, book->judul);
        }
        // Reading aloud stays with its own book.
        if (m_readAloud->view() && m_readAloud->view() != view) {
            m_readAloud->stop();
        }
    } catch (const std::exception &failure) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #1336 : ") + QString::fromUtf8(failure.what()));
    }
}

} // namespace enarvi
