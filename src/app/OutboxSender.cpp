/*
 * Runs passes over the signed-in member's outbox file. startPass fixes the member and the file
 * path for the pass. sendNext reads the file again, picks the first eligible item and sends it on
 * a background task. When the task finishes, settle removes the item or sets its next wait, and
 * sendNext runs again. A pass ends when nothing is eligible, the session has changed or the
 * service refuses the session. m_tried, m_heldLoans and m_refused start afresh with each pass.
 * m_backoff lasts across passes until signedIn clears it, and a pass asked for during another
 * starts after endPass.
 */
#include "OutboxSender.h"

#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/DocumentOrder.h"
#include "service/Outbox.h"
#include "service/ServiceReply.h"

#include <algorithm>
#include <utility>

namespace enarvi {
namespace {

// The default timer interval, one pass a minute; setInterval can change it, and the backoff waits
// are worked out from whatever interval is current.
constexpr int kPassEvery = 60 * 1000;
// The longest wait between two tries of one item, in passes.
constexpr int kLongestWait = 30;

// Sends with the session fixed for the pass, not the current one; sendNext reads the undelivered
// flag as "send again later" rather than as a refusal.
Json resend(const TOrveloLib &lib, const OutboxItem &item, const MemberSession &member, bool &undelivered)
{
    switch (item.kind) {
    case OutboxItem::Kind::BookReturn:
        return lib.BookReturnRequest(item.idBaca, item.contentId, item.pageIndex, &undelivered, &member);
    case OutboxItem::Kind::Annotations:
        return lib.SaveAnnotationRequest(item.body, &undelivered, &member);
    case OutboxItem::Kind::CopyText:
        return lib.SaveCopyText(item.body, &undelivered, &member);
    case OutboxItem::Kind::ReadStatus:
        return lib.UpdateReadStatusRequest(item.idBaca, item.status, &undelivered, &member);
    }
    // An unmatched kind gives an empty reply, which sendNext then judges like any other reply.
    return {};
}

// The items of one loan go in their order; a copied-passage record that names no book stands alone.
QString loanOf(const OutboxItem &item)
{
    // Example: two items whose contentId is "B" share the key "B", so while the first waits the
    // second is skipped; a copied-text item with no contentId is keyed by its own id and holds
    // nothing else back.
    return item.contentId.isEmpty() ? item.id : item.contentId;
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
    m_signedIn = true;
    // A new session: whatever waited for the last one may go at once.
    m_backoff.clear();
    if (const QString path = m_lib->outboxPath(); !path.isEmpty()) {
        // What an earlier version kept under the address exactly as written joins the member's file.
        Outbox(path).adopt(Outbox::legacyFileFor(QString::fromStdString(m_lib->baseUrl()), m_lib->session().userId));
    }
    m_timer.start();
    // The first pass runs at once rather than waiting a full interval for the first tick.
    startPass();
}

void OutboxSender::signedOut()
{
    m_signedIn = false;
    m_timer.stop();
}

bool OutboxSender::stillTheMember() const
{
    const MemberSession now = m_lib->session();
    // Both user id and token must match the pass's session, so signing in again with a new token
    // also counts as someone else and stops the pass.
    return m_signedIn && now.userId == m_member.userId && now.token == m_member.token;
}

void OutboxSender::startPass()
{
    // Only one pass runs at a time; the request is remembered and endPass starts it later.
    if (m_passUnderWay) {
        m_passWanted = true;
        return;
    }
    if (!m_signedIn) {
        return;
    }
    // An empty path means there is no outbox to send, and no pass begins.
    m_path = m_lib->outboxPath();
    if (m_path.isEmpty()) {
        return;
    }
    m_member = m_lib->session();
    m_tried.clear();
    m_heldLoans.clear();
    m_refused = false;
    m_passUnderWay = true;
    sendNext();
}

void OutboxSender::sendNext()
{
    if (!stillTheMember()) {
        endPass();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The file is read again for every item, so items added or removed while the last one was on
    // the wire are seen.
    const std::vector<OutboxItem> items = Outbox(m_path).load();
    const OutboxItem *next = nullptr;
    for (const OutboxItem &item : items) {
        // An item tried once this pass is skipped even though it stays in the file after
        // SendAgain, so a pass cannot loop on one item.
        if (m_tried.contains(item.id) || m_heldLoans.contains(loanOf(item))) {
            continue;
        }
        if (const auto waiting = m_backoff.constFind(item.id);
            waiting != m_backoff.constEnd() && waiting->notBefore > now) {
            // Holding the loan stops later items of the same book from overtaking one that is
            // still waiting.
            m_heldLoans.insert(loanOf(item));
            continue;
        }
        next = &item;
        break;
    }
    if (!next) {
        endPass();
        return;
    }
    // Copied, because the loaded vector is gone once this function returns.
    const OutboxItem item = *next;
    m_tried.insert(item.id);
    // Stays SendAgain unless the worker sets another outcome.
    auto outcome = std::make_shared<Outcome>(Outcome::SendAgain);
    auto *task = new BackgroundTask(
        QStringLiteral("outboxItem"), {{QStringLiteral("id"), item.id}},
        [lib = m_lib, item, member = m_member, path = m_path, outcome](const TaskContext &) {
            bool undelivered = false;
            Json reply;
            const auto send = [&] { reply = resend(*lib, item, member, undelivered); };
            // Annotations go through the document order, keyed by file and book, with the item's
            // version; when that call returns false the item counts as superseded and leaves the
            // file.
            if (item.kind == OutboxItem::Kind::Annotations &&
                !lib->documentOrder().sendInOrder(documentKey(path, item.contentId), item.version, send)) {
                *outcome = Outcome::Superseded;
                return;
            }
            if (item.kind != OutboxItem::Kind::Annotations) {
                send();
            }
            // Order matters: a refused session wins over undelivered, and only a reply that
            // reached the service is judged as success or refusal.
            if (isAuthFailed(reply)) {
                *outcome = Outcome::SessionRefused;
            } else if (undelivered) {
                *outcome = Outcome::SendAgain;
            } else {
                *outcome = isSuccess(reply) ? Outcome::Taken : Outcome::Refused;
            }
        },
        this);
    connect(task, &BackgroundTask::finished, this, [this, task, item, outcome] {
        task->deleteLater();
        m_sending = nullptr;
        settle(item, *outcome);
        Q_EMIT itemSettled();
        if (*outcome == Outcome::SessionRefused) {
            // The service does not take this session now: nothing else would get through either.
            endPass();
            return;
        }
        // The next item goes only after this one's outcome is in the file.
        sendNext();
    });
    m_sending = task;
    task->start();
}

void OutboxSender::settle(const OutboxItem &item, Outcome outcome)
{
    const Outbox outbox(m_path);
    switch (outcome) {
    case Outcome::Taken:
    case Outcome::Superseded:
        m_backoff.remove(item.id);
        outbox.remove({item.id});
        break;
    case Outcome::Refused:
        m_refused = true;
        m_backoff.remove(item.id);
        // A refused return is handed to dropRefusedReturn instead of the plain removal used for
        // the other kinds.
        if (item.kind == OutboxItem::Kind::BookReturn) {
            outbox.dropRefusedReturn(item.id);
        } else {
            outbox.remove({item.id});
        }
        break;
    case Outcome::SendAgain:
    case Outcome::SessionRefused: {
        // Its loan waits with it; a longer wait after each failure, up to half an hour at the usual pace.
        m_heldLoans.insert(loanOf(item));
        Backoff &backoff = m_backoff[item.id];
        // The failure count is capped at 16 so the shift below stays small.
        backoff.failures = std::min(backoff.failures + 1, 16);
        const int passes = std::min(1 << (backoff.failures - 1), kLongestWait);
        // Worked at a 60000 ms interval: the first failure gives 1 pass, 60000 − 30000 = 30000 ms,
        // so the item is eligible again by the next tick; the third gives 4 passes, 210000 ms;
        // from the sixth on, 30 passes. Taking half an interval off lets the wait end before the
        // tick that falls that many passes later, and qint64 keeps the product from overflowing.
        const auto wait = std::chrono::milliseconds(qint64(m_timer.interval()) * passes - m_timer.interval() / 2);
        backoff.notBefore = std::chrono::steady_clock::now() + wait;
        break;
    }
    }
}

void OutboxSender::endPass()
{
    if (!m_passUnderWay) {
        return;
    }
    m_passUnderWay = false;
    // Worked out before m_refused is reset; the warning goes out only if the session is still the
    // pass's member.
    const bool tell = m_refused && stillTheMember();
    m_refused = false;
    if (tell) {
        // Only the member whose items these were hears of them.
        showBox(BoxKind::Warning, kOutboxRefusedText);
    }
    Q_EMIT passFinished();
    // Reads and clears the flag in one step; the zero-delay timer starts the new pass from the
    // event loop, after the passFinished handlers have run.
    if (std::exchange(m_passWanted, false)) {
        QTimer::singleShot(0, this, &OutboxSender::startPass);
    }
}

} // namespace enarvi
