// Placing a granted loan in a tab, and taking a failed opening back whole.
#include "PageAccessible.h"
#include "PdfView.h"
#include "ReaderPanel.h"
#include "ReaderToolbar.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>

namespace enarvi {
namespace {

const QString kUnreadableAnnotations =
    QStringLiteral("Catatan tersimpan untuk buku ini tidak dapat dibaca, sehingga buku dibuka tanpa catatan "
                   "tersebut. Catatan yang Anda buat sekarang akan disimpan seperti biasa.");

// A document the reader can keep and send back: anything but an object with an item list would be sent
// back on return in place of the member's marks.
std::optional<Json> annotationDocument(const QByteArray &bytes)
{
    Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    const auto items = document.is_object() ? document.find("data") : document.end();
    if (!document.is_object() || items == document.end() || !items->is_array()) {
        return std::nullopt;
    }
    return document;
}

} // namespace

bool TReaderPanel::openGrantedBook(const Json &detail, const Json &permission, BookOpening &opening)
{
    auto record = std::make_unique<TDetailBook>(TDetailBook::fromReplies(detail, permission));
    const QString contentId = record->id;
    if (isOpen(contentId)) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #1098 : Buku ini sedang dibaca"));
        return false;
    }
    TDetailBook *book = record.get();
    // What goes back to the service if the opening fails, kept apart from the record: a box below runs the
    // whole program, and nothing should depend on the record still being where it was.
    const TDetailBook loan = *book;
    OpenBooks.emplace(contentId, std::move(record));
    ++OpenBookCount;

    const int slot = firstFreeSlot();
    if (slot < 0) {
        showBox(BoxKind::Warning, QStringLiteral("Anda melebihi batas baca sebanyak 3 Buku"));
        takeBack(slot, contentId, loan);
        return false;
    }
    // A loan the service cannot be told about again (no loan number) is not started.
    if (book->id_baca.isEmpty()) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #1287 : The loan reply names no loan"));
        takeBack(slot, contentId, loan);
        return false;
    }
    if (const auto failure = streamProcess(slot, detail, opening)) {
        showBox(BoxKind::Error, QStringLiteral("Error Exception #1287 : ") + *failure);
        takeBack(slot, contentId, loan);
        return false;
    }
    book->TabSheet = tabSheet(slot);
    return true;
}

PdfView *TReaderPanel::createView(int slot)
{
    QWidget *sheet = tabSheet(slot);
    auto *view = new PdfView(sheet);
    view->setObjectName(sheet->objectName() + QStringLiteral("_PDFView"));
    sheet->layout()->addWidget(view);
    connect(view, &PdfView::pageChanged, this, &TReaderPanel::PDFViewPageChange);
    connect(view, &PdfView::mouseMoved, this, &TReaderPanel::noteActivity);
    connect(view, &PdfView::zoomStepRequested, this, [this, view](int step, QPointF at) {
        const QPointF underPointer = view->geometry().deviceToPage(at);
        stepZoom(step);
        view->keepPagePointAt(underPointer, at);
    });
    connect(view, &PdfView::keyReleased, this, [this, view](QKeyEvent *event) {
        // Arrows and page keys the view turns pages with are reading too.
        noteActivity();
        PDFViewKeyUp(*view, event->key(), event->modifiers());
    });
    Q_EMIT viewCreated(*view);
    return view;
}

std::optional<QString> TReaderPanel::streamProcess(int slot, const Json &detail, BookOpening &opening)
{
    ReaderToolbar &bar = *m_toolbar;
    const QString sheetName = tabSheet(slot)->objectName();
    const TDetailBook book = TDetailBook::fromReplies(detail, Json::object());

    bar.setBookShown(true);
    PdfView *view = createView(slot);
    // Nothing should free the view while the member answers the resume question, but a box runs the
    // whole program underneath.
    const QPointer<PdfView> asked(view);
    m_bookTabs->setTabVisible(slot, true);
    // A title's "&" is text, not a keyboard mnemonic.
    m_bookTabs->setTabText(slot, QString(book.judul).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_bookTabs->setCurrentIndex(slot);

    if (const QString failure = view->loadFromMemory(opening.bytes); !failure.isEmpty()) {
        return failure;
    }
    view->setZoomPercent(100);
    view->setTextSelectionEnabled(false);
    bar.cmbZoom->setCurrentIndex(2);

    // At opening the total is the service's "halaman_total" as it came: absent, it shows as nothing.
    const QString total = detailDataText(detail, "halaman_total");
    QString pageBox;
    if (opening.sentencePageIndex != 0) {
        view->setPageIndex(opening.sentencePageIndex);
        pageBox = showPageBox(opening.sentencePageIndex, total);
        bar.edSearch->setText(opening.sentenceKeyword);
        view->highlight(opening.sentenceKeyword, false, true);
    } else if (opening.savedPageIndex == 0) {
        pageBox = showPageBox(0, total);
    } else if (showBox(BoxKind::Confirmation, QStringLiteral("Lanjut ke halaman terakhir yang anda baca?"),
                       BoxButtons::YesNo) == BoxAnswer::Yes) {
        if (!asked) {
            return QStringLiteral("The book was closed while it opened");
        }
        view->setPageIndex(opening.savedPageIndex);
        pageBox = showPageBox(opening.savedPageIndex, total);
    } else {
        pageBox = showPageBox(0, total);
    }
    if (!asked) {
        return QStringLiteral("The book was closed while it opened");
    }

    auto owned = std::make_unique<TReaderSettings>();
    TReaderSettings &state = *owned;
    state.CurrentPage = pageBox;
    state.CurrentAnnotViewState = bar.AnnotView->isChecked();
    ReaderStates[sheetName] = std::move(owned);
    startTimers(slot, *view, state);
    state.TextCopyObject = emptyBookDocument(book.id);
    bar.CheckAutoPage->setChecked(true);
    view->AutoPageChange = true;
    state.AutoPageChange = true;
    state.IdBaca = opening.idBaca;
    announceToScreenReaders(*view, book.judul);
    // The keyword put in the search box stays with the tab, like any word searched in it.
    if (opening.sentencePageIndex != 0) {
        state.CurrentSearchKeyWord = opening.sentenceKeyword;
    }

    // What the service keeps is what was last sent; a document still waiting in the outbox is newer, and
    // the loan's first save sends it in place of the waiting one.
    Json kept = emptyBookDocument(book.id);
    switch (opening.saved.state) {
    case SavedAnnotations::State::None:
        break;
    case SavedAnnotations::State::Unavailable:
        return QStringLiteral("The saved annotations could not be fetched: ") + opening.saved.reason;
    case SavedAnnotations::State::Unreadable:
        opening.notice = kUnreadableAnnotations;
        break;
    case SavedAnnotations::State::Fetched:
        if (std::optional<Json> saved = annotationDocument(opening.saved.bytes)) {
            kept = std::move(*saved);
        } else {
            opening.notice = kUnreadableAnnotations;
        }
        break;
    }
    state.SentAnnotationDocument = documentText(kept);
    std::optional<Json> waiting;
    if (opening.waitingAnnotations) {
        waiting = annotationDocument(opening.waitingAnnotations->toUtf8());
    }
    state.AnnotationObject = waiting ? std::move(*waiting) : std::move(kept);
    Q_EMIT bookOpened(*view, state);
    opening.bytes.clear();
    return std::nullopt;
}

void TReaderPanel::takeBack(int slot, const QString &contentId, const TDetailBook &book)
{
    // The loan was granted: it goes back to the service with the page the member had reached before.
    startUpload(QStringLiteral("bookReturn"),
                {{QStringLiteral("id_baca"), book.id_baca},
                 {QStringLiteral("id_konten"), book.id},
                 {QStringLiteral("page_index"), book.page_index}},
                UploadKind::TakeBack);
    if (slot >= 0 && viewOf(slot)) {
        takeApart(slot, contentId);
        return;
    }
    OpenBooks.erase(contentId);
    --OpenBookCount;
}

} // namespace enarvi
