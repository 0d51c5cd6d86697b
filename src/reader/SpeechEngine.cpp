#include "SpeechEngine.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace enarvi {
namespace {

// How long going away waits for an engine call under way; one that hangs is left to the end of the
// process rather than hang the program's exit.
constexpr unsigned long kQuitWaitMs = 2000;

} // namespace

SpeechEngine::SpeechEngine(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_home(new QObject)
{
    m_thread->setObjectName(QStringLiteral("speech"));
    m_home->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_home, &QObject::deleteLater);
    m_thread->start();
}

SpeechEngine::~SpeechEngine()
{
    m_alive->store(false);
    m_thread->quit();
    if (m_thread->wait(kQuitWaitMs)) {
        delete m_thread;
        return;
    }
    // The thread is inside the engine, waiting on the speech service: it is left to finish on its own
    // (and is freed then) so that closing a reader never waits on that service.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

template<typename Work>
void SpeechEngine::onEngineThread(Work work)
{
    QMetaObject::invokeMethod(m_home, std::move(work), Qt::QueuedConnection);
}

void SpeechEngine::open()
{
    if (m_opening) {
        return;
    }
    m_opening = true;
    const auto alive = m_alive;
    QObject *home = m_home;
    // Word from the engine's thread is handed to the application object (it outlives this one) and
    // checked against `alive` there, on this object's thread.
    const auto tell = [alive, this](auto deliver) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, deliver] {
                if (alive->load()) {
                    deliver();
                }
            },
            Qt::QueuedConnection);
    };
    onEngineThread([this, home, tell] {
        auto *engine = new QTextToSpeech(home);
        const QList<QLocale> locales =
            engine->state() == QTextToSpeech::Error ? QList<QLocale>() : engine->availableLocales();
        const auto indonesian = std::find_if(locales.begin(), locales.end(),
                                             [](const QLocale &l) { return l.language() == QLocale::Indonesian; });
        const bool found = indonesian != locales.end();
        if (found) {
            engine->setLocale(*indonesian);
            connect(engine, &QTextToSpeech::stateChanged, engine, [this, tell](QTextToSpeech::State state) {
                tell([this, state] {
                    m_state = state;
                    Q_EMIT stateChanged(state);
                });
            });
        }
        tell([this, engine, found] {
            m_engine = found ? engine : nullptr;
            Q_EMIT opened(found);
        });
    });
}

void SpeechEngine::say(const QString &text)
{
    if (QTextToSpeech *engine = m_engine) {
        onEngineThread([engine, text] { engine->say(text); });
    }
}

void SpeechEngine::stop()
{
    if (QTextToSpeech *engine = m_engine) {
        onEngineThread([engine] { engine->stop(); });
    }
}

void SpeechEngine::setRate(double rate)
{
    if (QTextToSpeech *engine = m_engine) {
        onEngineThread([engine, rate] { engine->setRate(rate); });
    }
}

} // namespace enarvi
