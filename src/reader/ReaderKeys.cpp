// The reader at the keyboard: the keys readers people already use, wherever the focus is inside the
// reader. Each key takes the path its button or list takes, so every rule of that path holds (one
// search at a time, per-tab settings restored on a tab change).
#include "PdfView.h"
#include "ReaderPanel.h"
#include "ReaderToolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

#include <type_traits>

namespace enarvi {

// Shown on the toolbar (and read by screen readers) so the keys can be found.
const QString kReaderKeysHelp = QStringLiteral(
    "Tombol papan ketik: Home / End halaman pertama / terakhir; Spasi / Shift+Spasi halaman berikutnya / "
    "sebelumnya; Ctrl+F kotak pencarian; F3 / Shift+F3 hasil berikutnya / sebelumnya; Ctrl+Plus / Ctrl+Minus / "
    "Ctrl+0 (atau Ctrl+roda tetikus) perbesaran; Ctrl+Tab / Ctrl+Shift+Tab buku berikutnya / sebelumnya; Esc keluar "
    "dari alat anotasi; F8 Baca Nyaring mulai / berhenti, Shift+F8 jeda / lanjutkan.");

void TReaderPanel::installKeys()
{
    const auto bind = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        // Only while the focus is inside the reader; a text field that uses the key for typing (the search
        // box's Home, End and Space) keeps it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            // A member who reads with the keyboard is reading: the idle return waits as for the pointer.
            noteActivity();
            if constexpr (std::is_member_function_pointer_v<decltype(action)>) {
                (this->*action)();
            } else {
                action();
            }
        });
    };
    bind(QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(0); });
    bind(QKeySequence(Qt::Key_End), &TReaderPanel::goToLastPage);
    bind(QKeySequence(Qt::CTRL | Qt::Key_End), &TReaderPanel::goToLastPage);
    // Space presses a focused button or check box, as everywhere on the desktop (the shortcut would
    // otherwise take it first); anywhere else in the reader it turns the page.
    bind(QKeySequence(Qt::Key_Space), [this] {
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (button && isAncestorOf(button)) {
            button->click();
            return;
        }
        sendKeyToView(Qt::Key_PageDown);
    });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_Space), [this] { sendKeyToView(Qt::Key_PageUp); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), &TReaderPanel::focusSearch);
    bind(QKeySequence(Qt::Key_F3), &TReaderPanel::btnSearchNextClick);
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F3), &TReaderPanel::btnSearchPreviousClick);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { stepZoom(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { stepZoom(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { stepZoom(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), &TReaderPanel::resetZoom);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { switchBook(1); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { switchBook(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { switchBook(-1); });
    bind(QKeySequence(Qt::Key_Escape), &TReaderPanel::leaveTools);
    m_toolbar->setToolTip(kReaderKeysHelp);
    m_toolbar->setAccessibleDescription(kReaderKeysHelp);
}

void TReaderPanel::sendKeyToView(Qt::Key key)
{
    if (PdfView *view = viewOf(activeSlot())) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
    }
}

void TReaderPanel::goToPage(int pageIndex)
{
    PdfView *view = viewOf(activeSlot());
    if (view && pageIndex >= 0 && pageIndex < view->pageCount()) {
        view->setPageIndex(pageIndex);
    }
}

void TReaderPanel::goToLastPage()
{
    if (PdfView *view = viewOf(activeSlot())) {
        goToPage(view->pageCount() - 1);
    }
}

void TReaderPanel::stepZoom(int step)
{
    QComboBox &zoom = *m_toolbar->cmbZoom;
    const int index = std::clamp(zoom.currentIndex() + step, 0, zoom.count() - 1);
    if (index != zoom.currentIndex() && viewOf(activeSlot())) {
        zoom.setCurrentIndex(index);
        cmbZoomChange(index);
    }
}

void TReaderPanel::resetZoom()
{
    // The list's "100%".
    constexpr int kActualSize = 2;
    if (viewOf(activeSlot())) {
        m_toolbar->cmbZoom->setCurrentIndex(kActualSize);
        cmbZoomChange(kActualSize);
    }
}

void TReaderPanel::switchBook(int step)
{
    const int count = m_bookTabs->count();
    for (int offset = 1; offset < count; ++offset) {
        const int slot = ((activeSlot() + step * offset) % count + count) % count;
        if (viewOf(slot) && stateOf(slot) && m_bookTabs->isTabVisible(slot)) {
            // As a click on the tab: its change handler restores the book's own settings.
            m_bookTabs->setCurrentIndex(slot);
            return;
        }
    }
}

void TReaderPanel::focusSearch()
{
    m_toolbar->edSearch->setFocus(Qt::ShortcutFocusReason);
    m_toolbar->edSearch->selectAll();
}

void TReaderPanel::leaveTools()
{
    ReaderToolbar &bar = *m_toolbar;
    // The tool's own button takes it down, as a click would; a click may change the others, so each flag
    // is read afresh.
    const std::pair<bool TReaderSettings::*, QToolButton *> tools[] = {
        {&TReaderSettings::CurrentHighlightAnnotState, bar.btnAnnotHighlight},
        {&TReaderSettings::CurrentRectAnnotState, bar.btnAnnotRect},
        {&TReaderSettings::CurrentPenAnnotState, bar.btnAnnotPen},
        {&TReaderSettings::CurrentTextAnnotState, bar.btnAnnotText},
        {&TReaderSettings::CurrentAnnotDeleteState, bar.btnAnnotDelete},
        {&TReaderSettings::CurrentTextSelectState, bar.btnTextSelect},
    };
    for (const auto &[flag, button] : tools) {
        const TReaderSettings *state = stateOf(activeSlot());
        if (state && state->*flag) {
            button->click();
        }
    }
}

} // namespace enarvi
