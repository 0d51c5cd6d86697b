#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace enarvi::test {

// Points the speech library at another speech service for its lifetime (never starting the system's
// own), and puts the previous address back after.
class SpeechServiceOverride
{
public:
    explicit SpeechServiceOverride(const QByteArray &address)
        : m_previous(qgetenv("SPEECHD_ADDRESS"))
    {
        qputenv("SPEECHD_ADDRESS", address);
        qputenv("SPEECHD_NO_AUTOSPAWN", "1");
    }
    ~SpeechServiceOverride()
    {
        qunsetenv("SPEECHD_NO_AUTOSPAWN");
        qputenv("SPEECHD_ADDRESS", m_previous);
    }
    SpeechServiceOverride(const SpeechServiceOverride &) = delete;
    SpeechServiceOverride &operator=(const SpeechServiceOverride &) = delete;

private:
    QByteArray m_previous;
};

// A speech service that takes the connection and never answers, as one does once its sound output has
// failed; the speech library is pointed at it while this lives.
class SilentSpeechService
{
public:
    SilentSpeechService()
        : m_server(std::make_unique<QLocalServer>())
    {
        m_listening = m_server->listen(m_folder.path() + QStringLiteral("/speechd.sock"));
        m_address =
            std::make_unique<SpeechServiceOverride>("unix_socket:" + QFile::encodeName(m_server->fullServerName()));
    }

    [[nodiscard]] bool isListening() const { return m_listening; }
    // Whether the speech library connected within the time.
    bool wasAsked(int timeoutMs = 10000) { return m_server && m_server->waitForNewConnection(timeoutMs); }
    // The service goes away: whoever waits on it is freed.
    void goAway() { m_server.reset(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QLocalServer> m_server;
    bool m_listening = false;
    std::unique_ptr<SpeechServiceOverride> m_address;
};

} // namespace enarvi::test
