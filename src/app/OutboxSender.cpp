#include "OutboxSender.h"

#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"
#include "service/Outbox.h"
#include "service/ServiceReply.h"

namespace enarvi {
namespace {

constexpr int kPassEvery = 60 * 1000;

struct PassOutcome
{
    QStringList done;
    bool refused = false;
};

Json resend(const TOrveloLib &lib, const OutboxItem &item, bool &undelivered)
{
    switch (item.kind) {
    case OutboxItem::Kind::BookReturn:
        return lib.BookReturnRequest(item.idBaca, item.contentId, item.pageIndex, &undelivered);
    case OutboxItem::Kind::Annotations:
        return lib.SaveAnnotationRequest(item.body, &undelivered);
    case OutboxItem::Kind::CopyText:
        return lib.SaveCopyText(item.body, &undelivered);
    }
    return {};
}

} // namespace

OutboxSender::OutboxSender(std::shared_ptr<TOrveloLib> lib, QObject *parent)
    : QObject(parent)
    , m_lib(std::move(lib))
{
    m_timer.setInterval(kPassEvery);
    connect(&m_timer, &QTimer::timeout, this, &OutboxSender::startPass);
}

void OutboxSender::signedIn()
{
    m_timer.start();
    startPass();
}

void OutboxSender::signedOut()
{
    m_timer.stop();
}

void OutboxSender::startPass()
{
    const QString path = m_lib->outboxPath();
    if (m_pass || path.isEmpty()) {
        return;
    }
    std::vector<OutboxItem> items = Outbox(path).load();
    if (items.empty()) {
        return;
    }
    auto outcome = std::make_shared<PassOutcome>();
    auto *task = new BackgroundTask(
        QStringLiteral("outboxPass"), {},
        [lib = m_lib, items = std::move(items), outcome](const TaskContext &context) {
            for (const OutboxItem &item : items) {
                if (context.stopRequested()) {
                    return;
                }
                bool undelivered = false;
                const Json reply = resend(*lib, item, undelivered);
                if (undelivered) {
                    return;
                }
                outcome->refused = outcome->refused || !isSuccess(reply);
                outcome->done.append(item.id);
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, path, outcome] {
        task->deleteLater();
        // By id: an item that a newer document replaced meanwhile stays for the next pass.
        Outbox(path).remove(outcome->done);
        if (outcome->refused) {
            showBox(BoxKind::Warning, kOutboxRefusedText);
        }
        Q_EMIT passFinished();
    });
    m_pass = task;
    task->start();
}

} // namespace enarvi
