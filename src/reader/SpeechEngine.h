#pragma once

#include <QObject>
#include <QString>
#include <QTextToSpeech>

#include <atomic>
#include <memory>

class QThread;

namespace enarvi {

// The system's speech engine, kept on a thread of its own. Talking to it may wait on the system's speech
// service (starting it, or one that has stopped answering, as one does after its sound output failed),
// and the window must never wait with it. Every call returns at once; what the engine says comes back
// as signals on the thread that made this object.
class SpeechEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpeechEngine)

public:
    explicit SpeechEngine(QObject *parent = nullptr);
    ~SpeechEngine() override;

    // Connects to the engine and looks for an Indonesian voice; opened() tells what was found. Once.
    void open();
    [[nodiscard]] bool isOpen() const { return m_engine != nullptr; }
    void say(const QString &text);
    void stop();
    void setRate(double rate);
    // The engine's state as it last reported it.
    [[nodiscard]] QTextToSpeech::State state() const { return m_state; }

Q_SIGNALS:
    void opened(bool indonesian);
    void stateChanged(QTextToSpeech::State state);

private:
    // Runs work on the engine's thread.
    template<typename Work>
    void onEngineThread(Work work);

    QThread *m_thread = nullptr;
    QObject *m_home = nullptr;         // lives on m_thread; the engine is its child
    QTextToSpeech *m_engine = nullptr; // touched on m_thread only
    // Cleared when this object goes: word from the engine's thread that comes later is dropped.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    bool m_opening = false;
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
};

} // namespace enarvi
