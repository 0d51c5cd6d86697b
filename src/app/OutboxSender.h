#pragma once

#include "service/OrveloLib.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>

namespace enarvi {

class BackgroundTask;
struct OutboxItem;

// Sends the signed-in member's outbox again after each sign-in and about once a minute while the member
// stays signed in, one item at a time and only under that member's session. Each item is read afresh from
// the file just before it goes (a newer document that replaced one meanwhile goes in its place) and leaves
// the file as soon as the service has taken it or refused it for good. An item that does not get through
// holds back only the items of its own loan, and waits longer after each failure. Signing out ends a pass
// before its next item.
class OutboxSender final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutboxSender)

public:
    explicit OutboxSender(std::shared_ptr<TOrveloLib> lib, QObject *parent = nullptr);

    // A member signed in: a pass now, then one every interval until signedOut().
    void signedIn();
    void signedOut();
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    [[nodiscard]] bool passRunning() const { return m_passUnderWay; }
    // An item is on the wire: its outcome must still be written to the file.
    [[nodiscard]] bool itemInFlight() const { return !m_sending.isNull(); }

Q_SIGNALS:
    void passFinished();
    void itemSettled();

private:
    enum class Outcome { Taken, Refused, SendAgain, SessionRefused, Superseded };
    struct Backoff
    {
        int failures = 0;
        std::chrono::steady_clock::time_point notBefore;
    };

    void startPass();
    void sendNext();
    void settle(const OutboxItem &item, Outcome outcome);
    void endPass();
    [[nodiscard]] bool stillTheMember() const;

    std::shared_ptr<TOrveloLib> m_lib;
    QTimer m_timer;
    bool m_signedIn = false;
    bool m_passUnderWay = false;
    // A pass was asked for while one was under way (a member signed in while another's pass ended).
    bool m_passWanted = false;
    QPointer<BackgroundTask> m_sending;
    // The pass's member and file, fixed when the pass began.
    MemberSession m_member;
    QString m_path;
    QSet<QString> m_tried;
    QSet<QString> m_heldLoans;
    bool m_refused = false;
    QHash<QString, Backoff> m_backoff;
};

// Said once per pass in which the service refused something it had been sent again.
inline const QString kOutboxRefusedText =
    QStringLiteral("Sebagian data yang tertunda (pengembalian buku, catatan, atau kutipan) ditolak oleh layanan "
                   "perpustakaan, sehingga tidak dikirim lagi.");

// Said when the program closes with something still waiting in the member's outbox.
inline const QString kOutboxKeptText =
    QStringLiteral("Ada data yang belum terkirim ke layanan perpustakaan (pengembalian buku, catatan, atau kutipan). "
                   "Data itu tersimpan di komputer ini dan akan dikirim lagi saat Anda masuk berikutnya.");

} // namespace enarvi
