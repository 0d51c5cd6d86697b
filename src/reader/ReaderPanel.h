#pragma once

#include "DetailBook.h"
#include "DocumentDelivery.h"
#include "ReaderSettings.h"
#include "service/Json.h"
#include "service/OutsideRequests.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTabWidget;
class QTimer;

namespace enarvi {

class BackgroundTask;
class PdfView;
class ReadAloud;
class ReaderToolbar;
class TOrveloLib;

// A book's document as the service keeps it: indented JSON.
QString documentText(const Json &document);

// A granted loan on its way into a tab.
struct BookOpening
{
    QByteArray bytes;
    int savedPageIndex = 0;
    QString idBaca;
    // Page asked for by a sentence-search result (0: none) and the keyword to mark on it.
    int sentencePageIndex = 0;
    QString sentenceKeyword;
    // The member's marks as the service keeps them. When they could not be had just now the opening is
    // refused rather than start the loan without them (they would be overwritten on return).
    SavedAnnotations saved;
    // A newer document of this book that still waits in the member's outbox: the loan starts from it.
    std::optional<QString> waitingAnnotations;
    // Set by the opening: what the member should be told once the book is open (empty: nothing).
    QString notice;
};

// The reader view: the shared toolbar over three tab slots, the open books and their states, paging,
// zoom, scroll mode and tab switching, the per-book timers and both ways of returning a book.
class TReaderPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReaderPanel)

public:
    explicit TReaderPanel(std::shared_ptr<TOrveloLib> lib, QWidget *parent = nullptr);
    ~TReaderPanel() override;

    [[nodiscard]] ReaderToolbar &toolbar() const { return *m_toolbar; }
    [[nodiscard]] ReadAloud &readAloud() const { return *m_readAloud; }
    [[nodiscard]] QTabWidget *pageControl() const { return m_bookTabs; }
    [[nodiscard]] QWidget *tabSheet(int slot) const { return m_tabSheets.at(size_t(slot)); }

    // Open books by content id, and their states by tab sheet name.
    std::map<QString, std::unique_ptr<TDetailBook>> OpenBooks;
    std::map<QString, std::unique_ptr<TReaderSettings>> ReaderStates;
    int OpenBookCount = 0;

    [[nodiscard]] bool isOpen(const QString &contentId) const { return OpenBooks.count(contentId) != 0; }
    [[nodiscard]] bool hasOpenBook() const;
    // The first slot holding no book, or -1.
    [[nodiscard]] int firstFreeSlot() const;
    [[nodiscard]] PdfView *viewOf(int slot) const;
    [[nodiscard]] TReaderSettings *stateOf(int slot) const;
    [[nodiscard]] TDetailBook *bookOf(const QWidget *sheet) const;
    [[nodiscard]] int activeSlot() const;

    // Places a granted loan in the first free slot. On any failure the member is told, everything of
    // this opening is taken back and the loan is returned to the service. True when the book is open.
    bool openGrantedBook(const Json &detail, const Json &permission, BookOpening &opening);

    // Ticks of the per-book timers; one second unless a test makes time run faster.
    void setTickInterval(int milliseconds) { m_tickInterval = milliseconds; }

    // One search of either kind at a time: the flag is shared with the catalogue search.
    void setSearchRunningFlag(std::shared_ptr<std::atomic_bool> flag) { m_searchRunning = std::move(flag); }
    // Where copied passages go: the system clipboard unless a test puts its own here.
    void setClipboard(std::function<void(const QString &)> setText) { m_setClipboardText = std::move(setText); }

    // True while a return or a save is still sending a book's documents.
    [[nodiscard]] bool uploadsPending() const;

    // Handlers of the toolbar and the views.
    void btnNextClick();
    void btnPreviousClick();
    void PDFViewPageChange(int pageIndex);
    void cmbZoomChange(int index);
    void PageControl1Change(int index);
    void CheckAutoPageClick();
    void TimerTick(QTimer *timer);
    void btnReturnClick();
    void btnSearchNextClick();
    void btnSearchPreviousClick();
    void edSearchKeyPress();
    void edSearchChange(const QString &text);
    void PDFViewKeyUp(PdfView &view, int key, Qt::KeyboardModifiers modifiers);

    // The reader at the keyboard (wherever the focus is inside the reader).
    void goToPage(int pageIndex);
    void goToLastPage();
    void stepZoom(int step);
    void resetZoom();
    void switchBook(int step);
    void focusSearch();
    void leaveTools();

Q_SIGNALS:
    // A book's view was made (its tools and search attach here) and the book is open in it.
    void viewCreated(PdfView &view);
    void bookOpened(PdfView &view, TReaderSettings &state);
    void infoRequested(const TDetailBook &book);
    // A book left its tab (returned by hand, automatically, or an opening taken back).
    void bookClosed(const QString &contentId);
    // A background task of the reader has finished its completion (tests wait for it).
    void taskCompleted(const QString &name);
    void uploadsFinished();

private:
    enum class UploadKind { Return, TakeBack, SaveOnly };

    std::optional<QString> streamProcess(int slot, const Json &detail, BookOpening &opening);
    PdfView *createView(int slot);
    void takeBack(int slot, const QString &contentId, const TDetailBook &book);
    void takeApart(int slot, const QString &contentId);
    void startTimers(int slot, PdfView &view, TReaderSettings &state);
    void startStatusReport(const QString &key, TReaderSettings &state);
    void onStatusReported(const QString &key, const QString &idBaca, const QString &reportedStatus);
    void returnAutomatically(const QString &key);
    void startUpload(const QString &name, const QVariantMap &parameters, UploadKind kind);
    [[nodiscard]] LoanDocuments loanDocuments(const QString &contentId, const QString &annotations,
                                              const QString &copies) const;
    // The member is reading: a pointer movement over the book, or a key the reader handles.
    void noteActivity();
    // Reading aloud: the toolbar's button, its menu and keys, the pace kept for the member.
    void installReadAloud();
    void toggleReadAloud(bool on);
    void pauseOrResumeReading();
    [[nodiscard]] QString readingPaceKey() const;
    void startSearch(int direction);
    [[nodiscard]] int slotOf(const QString &sheetName) const;
    // The page box: the page number, "/" and the book's total as text (at opening, the service's value as
    // it came, which may be empty).
    [[nodiscard]] QString showPageBox(int pageIndex, const QString &total) const;
    void applyZoom(PdfView &view, int index);
    void installKeys();
    void sendKeyToView(Qt::Key key);

    std::shared_ptr<TOrveloLib> m_lib;
    ReaderToolbar *m_toolbar = nullptr;
    ReadAloud *m_readAloud = nullptr;
    QTabWidget *m_bookTabs = nullptr;
    std::array<QWidget *, 3> m_tabSheets{};
    int m_tickInterval = 1000;
    QList<QPointer<BackgroundTask>> m_uploads;
    std::shared_ptr<std::atomic_bool> m_searchRunning = std::make_shared<std::atomic_bool>(false);
    std::function<void(const QString &)> m_setClipboardText;
    // Runs a moment after a book leaves its tab, once its render and text threads have let go of it.
    QTimer *m_giveBackMemory = nullptr;
};

} // namespace enarvi
