#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace enarvi {

class BackgroundTask;
class TOrveloLib;

// Sends the signed-in member's outbox again, in its order, after each sign-in and about once a minute
// while the member stays signed in. An item the service takes or refuses leaves the outbox; the first
// one that still does not get through ends the pass, keeping it and everything after it for the next.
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
    [[nodiscard]] bool passRunning() const { return !m_pass.isNull(); }

Q_SIGNALS:
    void passFinished();

private:
    void startPass();

    std::shared_ptr<TOrveloLib> m_lib;
    QTimer m_timer;
    QPointer<BackgroundTask> m_pass;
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
