#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextToSpeech>
#include <QTimer>

#include <chrono>

namespace enarvi {

class PdfView;
class SpeechEngine;

// One sentence of a page's text: where it starts in the page text, how long it is, and what is said.
struct SpokenSentence
{
    int start = 0;
    int length = 0;
    QString text;

    friend bool operator==(const SpokenSentence &, const SpokenSentence &) = default;
};

// A page's text cut into sentences as the language's rules cut them, blank ones left out.
QList<SpokenSentence> sentencesOf(const QString &pageText);

// Reading a book aloud in the system's Indonesian voice: sentence by sentence from the page on display,
// marking the sentence being read on the page, and on to the next page at the end of one.
class ReadAloud final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadAloud)

public:
    explicit ReadAloud(QObject *parent = nullptr);
    ~ReadAloud() override;

    // Whether speech can be used here: an engine with an Indonesian voice. Until the engine is reached (on
    // first use: connecting to it may start the system's speech service, which no start of the program
    // should wait for) only the installed engines are known. When not, why, and what to install.
    [[nodiscard]] bool isAvailable() const { return m_unavailable.isEmpty(); }
    [[nodiscard]] QString unavailableReason() const { return m_unavailable; }
    // Starts reaching the engine if that has not begun; false when speech is known not to be usable.
    // What is found comes as availabilityChanged(); a start() made meanwhile reads once it is reached.
    bool prepareEngine();
    [[nodiscard]] bool isEngineReady() const;
    // How long the engine may take to answer at first, and to say a sentence (this long, and so much for
    // each of its characters), before the member is told it does not.
    void setAnswerLimit(std::chrono::milliseconds limit, std::chrono::milliseconds perCharacter);

    void start(PdfView &view);
    void stop();
    void pause();
    void resume();
    [[nodiscard]] bool isReading() const { return m_view != nullptr; }
    [[nodiscard]] bool isPaused() const { return m_paused; }
    [[nodiscard]] PdfView *view() const { return m_view; }
    // Whether reading aloud itself has just turned `view` to `page` (at the end of the page before).
    [[nodiscard]] bool turnedTo(const PdfView &view, int page) const { return m_view == &view && m_page == page; }

    // From -1 (slow) through 0 (the voice's own pace) to 1 (the fastest the engine speaks).
    void setRate(double rate);
    [[nodiscard]] double rate() const { return m_rate; }
    void setMarking(bool marking);
    [[nodiscard]] bool marking() const { return m_marking; }

    // The engine as it stands, once reaching it has begun (tests and the benchmark wait on it).
    [[nodiscard]] SpeechEngine *engine() const { return m_engine; }

Q_SIGNALS:
    // A sentence was handed to the engine: on which page, and where in its text.
    void sentenceStarted(int page, int start, int length);
    // Reading stopped: asked to, the book was closed, the book's last sentence was read, or speech
    // turned out not to be usable.
    void stopped();
    // Whether speech can be used changed: the engine was reached and had no Indonesian voice, or it did
    // not answer in time (or answered after all).
    void availabilityChanged();

private:
    void loadPage(int page);
    void speakCurrent();
    void engineStateChanged(QTextToSpeech::State state);
    void pageTurnedByMember(int page);
    void engineOpened(bool indonesian);
    void engineDidNotAnswer();
    void setSentenceOut(bool out, int length = 0);

    SpeechEngine *m_engine = nullptr;
    QTimer m_answerLimit;
    QTimer m_sentenceLimit;
    std::chrono::milliseconds m_perCharacter{};
    QString m_unavailable;
    double m_rate = 0.0;
    QPointer<PdfView> m_view;
    int m_page = 0;
    QList<SpokenSentence> m_sentences;
    int m_index = 0;
    bool m_paused = false;
    bool m_marking = true;
    // The engine was given a sentence and has not yet finished it.
    bool m_sentenceOut = false;
    bool m_heardSpeaking = false;
};

} // namespace enarvi
