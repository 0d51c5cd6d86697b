/*
 * Keeps one running program per key. claim takes a lock file in the runtime folder, and the holder
 * listens on a local socket named after the same hashed key. A later start that finds the lock
 * held sends its arguments over that socket and waits for "taken" or "ending". It tries again
 * until its patience runs out. On the running side, answer reads the framed message, passes the
 * arguments to the activation callback and replies.
 */
#include "SingleProgram.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

namespace enarvi {
namespace {

Q_LOGGING_CATEGORY(lcSingle, "enarvi.instance")

constexpr quint32 kMagic = 0x656e7631; // "env1"
// The two replies, compared byte for byte; "taken" is one byte shorter than "ending".
const QByteArray kTaken = QByteArrayLiteral("taken");
const QByteArray kEnding = QByteArrayLiteral("ending");

QString runtimeFolder()
{
    // Falls back to the temp folder where the platform has no runtime location.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    }
    QDir().mkpath(folder);
    return folder;
}

} // namespace

SingleProgram::SingleProgram(const QString &key, QObject *parent)
    : QObject(parent)
{
    // A key of any length gives a fixed name: the first 24 hex digits of its SHA-256.
    const QString name =
        QStringLiteral("enarvi-") +
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    const QString folder = runtimeFolder();
    m_lockPath = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
#ifdef Q_OS_WIN
    // On Windows the bare name serves as the server name; elsewhere it is a socket file path
    // beside the lock.
    m_serverName = name;
#else
    m_serverName = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
#endif
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a dead owner makes a lock stale, never its age: a program may run for days.
    m_lock->setStaleLockTime(0);
    // Limits the socket to the same user account.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // answer may run several times for one socket as the bytes arrive.
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

SingleProgram::~SingleProgram()
{
    // The lock itself is released when the QLockFile is destroyed.
    m_server.close();
}

SingleProgram::Role SingleProgram::claim(const QStringList &arguments, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Zero wait: the lock is either free now or held.
        if (m_lock->tryLock(0)) {
            // A socket left by a program that crashed would stand in the way.
            QLocalServer::removeServer(m_serverName);
            if (!m_server.listen(m_serverName)) {
                qCWarning(lcSingle, "Cannot listen for later starts: %s", qPrintable(m_server.errorString()));
            }
            return Role::First;
        }
        // LockFailedError means another process holds the lock; any other error means no lock can
        // be taken at all.
        if (m_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here at all (a runtime folder that cannot be written): the program runs,
            // it is never refused for that.
            qCWarning(lcSingle, "Cannot lock %s: the program runs without checking for another",
                      qPrintable(m_lockPath));
            return Role::First;
        }
        const Answer answer = handOver(arguments);
        if (answer == Answer::Taken) {
            qCInfo(lcSingle, "Handed over to the running program");
            return Role::HandedOver;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Role::Unanswered;
        }
        // Starting (not listening yet) or ending (window closed, last sends out): ask again shortly.
        QThread::msleep(answer == Answer::Ending ? 200 : 100);
    }
}

SingleProgram::Answer SingleProgram::handOver(const QStringList &arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // Nobody listening, as with a holder still starting, counts as no answer.
    if (!socket.waitForConnected(1000)) {
        return Answer::None;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(1000)) {
        return Answer::None;
    }
    QByteArray reply;
    // Reads until the reply is as long as "ending" or no data comes for 3 s, stopping early on
    // "taken" because it is shorter.
    while (reply.size() < kEnding.size() && socket.waitForReadyRead(3000)) {
        reply += socket.readAll();
        if (reply == kTaken) {
            break;
        }
    }
    // Anything else, including a partial or closed reply, is no answer.
    return reply == kTaken ? Answer::Taken : reply == kEnding ? Answer::Ending : Answer::None;
}

void SingleProgram::answer(QLocalSocket *socket)
{
    QDataStream in(socket);
    // The transaction rolls back if the whole message has not arrived, so a later readyRead reads
    // it again from the start.
    in.startTransaction();
    quint32 magic = 0;
    QStringList arguments;
    in >> magic >> arguments;
    if (!in.commitTransaction()) {
        return; // more to come
    }
    // A wrong magic number gets no reply; the sender then sees no answer.
    if (magic != kMagic) {
        socket->disconnectFromServer();
        return;
    }
    // With no activation callback set, the arguments count as taken; a callback returning false
    // makes the reply "ending".
    const bool taken = !m_activate || m_activate(arguments);
    socket->write(taken ? kTaken : kEnding);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace enarvi
