#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QLockFile;

namespace enarvi {

// One program per member session. The first start holds a lock named after the member's data folder for
// as long as it runs, and listens on a local socket beside it (both in the user's runtime folder, readable
// by the user alone); a later start hands its arguments over to it and ends. A lock left by a program that
// crashed is stale and taken over, so a start after a crash is never refused.
class SingleProgram final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleProgram)

public:
    enum class Role {
        First,      // this start is the program: it holds the lock and listens
        HandedOver, // a running program took the arguments: this start ends (exit code 0)
        Unanswered, // a running program holds the lock but neither answered nor ended in time
    };

    // `key` names the session: the member's data folder.
    explicit SingleProgram(const QString &key, QObject *parent = nullptr);
    ~SingleProgram() override;

    // Blocks briefly before anything else runs: a program that is ending (its window closed, its last sends
    // still out) is waited for, up to `patience`, so the new start becomes the program.
    Role claim(const QStringList &arguments, std::chrono::milliseconds patience = std::chrono::seconds(30));
    // What a later start asks of this program; false while this program is ending (the later start then
    // waits for it to end).
    void setActivation(std::function<bool(const QStringList &arguments)> activate) { m_activate = std::move(activate); }

    [[nodiscard]] QString lockPath() const { return m_lockPath; }
    [[nodiscard]] QString serverName() const { return m_serverName; }

private:
    enum class Answer { Taken, Ending, None };
    Answer handOver(const QStringList &arguments) const;
    void answer(QLocalSocket *socket);

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    std::function<bool(const QStringList &)> m_activate;
};

} // namespace enarvi
