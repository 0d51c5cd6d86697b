// The in-book word search: page by page from the page on display, in a background task, one search
// of either kind (in-book or catalogue) at a time.
#include "PageTextStore.h"
#include "PdfView.h"
#include "ReaderPanel.h"
#include "ReaderToolbar.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"

#include <QLineEdit>
#include <QLocale>

#include <exception>

namespace enarvi {
namespace {

enum SearchMessage { Found = 1, NotFound = 3, Failed = 13 };

} // namespace

void TReaderPanel::btnSearchNextClick()
{
    startSearch(1);
}

void TReaderPanel::btnSearchPreviousClick()
{
    startSearch(0);
}

void TReaderPanel::edSearchKeyPress()
{
    if (!m_toolbar->edSearch->text().isEmpty()) {
        btnSearchNextClick();
    }
}

void TReaderPanel::edSearchChange(const QString &text)
{
    if (text.isEmpty()) {
        if (PdfView *view = viewOf(activeSlot())) {
            view->clearHighlight();
        }
    }
}

void TReaderPanel::startSearch(int direction)
{
    const int slot = activeSlot();
    PdfView *view = viewOf(slot);
    TReaderSettings *state = stateOf(slot);
    const QString keyword = m_toolbar->edSearch->text();
    if (!view || !state || keyword.isEmpty() || m_searchRunning->load()) {
        return;
    }
    state->CurrentSearchKeyWord = keyword;
    m_searchRunning->store(true);

    // The worker gets what it reads now: the texts outlive the view if the book is returned meanwhile.
    const std::shared_ptr<PageTextStore> texts = view->textStore();
    const int from = view->pageIndex();
    const QString wanted = QLocale::system().toUpper(keyword);
    auto *task = new BackgroundTask(
        QStringLiteral("searchWorker"),
        {{QStringLiteral("keyword"), keyword}, {QStringLiteral("direction"), direction}},
        [texts, from, wanted, direction](const TaskContext &context) {
            try {
                if (!texts) {
                    return;
                }
                const int last = texts->pageCount() - 1;
                const int step = direction == 1 ? 1 : -1;
                const int end = direction == 1 ? last : 0;
                for (int index = from + step; index >= 0 && index <= last; index += step) {
                    const auto page = texts->page(index);
                    // The book was closed: nobody waits for an answer about it.
                    if (!page || context.stopRequested()) {
                        return;
                    }
                    if (page->upper.contains(wanted)) {
                        context.postMessage(Found, index);
                        return;
                    }
                    if (index == end) {
                        context.postMessage(NotFound, QStringLiteral("Tidak Ditemukan"));
                    }
                }
            } catch (const std::exception &failure) {
                context.postMessage(Failed,
                                    QStringLiteral("Error Exception #1338 : ") + QString::fromUtf8(failure.what()));
            }
        },
        this);
    connect(task, &BackgroundTask::message, this, [this, keyword](int id, const QVariant &value) {
        switch (id) {
        case Found:
            // The book of the tab active now, which a tab switch during the scan may have changed.
            if (PdfView *active = viewOf(activeSlot())) {
                active->setPageIndex(value.toInt());
                active->highlight(keyword, false, true);
            }
            break;
        case NotFound:
            showBox(BoxKind::Information, value.toString(), BoxButtons::Yes);
            break;
        case Failed:
            showBox(BoxKind::Error, value.toString(), BoxButtons::Yes);
            break;
        default:
            break;
        }
    });
    connect(task, &BackgroundTask::finished, this, [this, task] {
        task->deleteLater();
        m_searchRunning->store(false);
        Q_EMIT taskCompleted(QStringLiteral("searchWorker"));
    });
    task->start();
}

} // namespace enarvi
