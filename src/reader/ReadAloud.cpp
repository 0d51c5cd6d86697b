#include "ReadAloud.h"

#include "PdfView.h"
#include "SpeechEngine.h"

#include <QTextBoundaryFinder>
#include <QTextToSpeech>
#include <QTimer>

#include <algorithm>

namespace enarvi {
namespace {

const QString kInstallHint = QStringLiteral(
    "Baca Nyaring memerlukan mesin suara dengan suara bahasa Indonesia. Di Linux pasang speech-dispatcher dan "
    "speech-dispatcher-espeak-ng; di Windows tambahkan suara bahasa Indonesia di pengaturan Ucapan.");

const QString kNoAnswer = QStringLiteral(
    "Mesin suara tidak menjawab. Periksa keluaran suara komputer ini, lalu buka kembali program untuk memakai "
    "Baca Nyaring.");

// A speech service that is started on first use answers within seconds even on a busy machine.
constexpr std::chrono::milliseconds kAnswerLimit(20000);
// A sentence takes longer the longer it is; this leaves the slowest pace more than twice its time. An
// engine still "speaking" past that has gone silent (its sound output failed).
constexpr std::chrono::milliseconds kPerCharacter(400);

// Where a line of its own ends what is said: a title or a heading ("Bab 1") has no closing mark, so
// without this it would run on into the sentence under it. Such a line is short beside the page's long
// lines and the next line starts anew (a capital or a figure); a sentence that only wraps goes on in
// small letters, and a paragraph's short last line ends with its own mark.
QList<qsizetype> headingEnds(const QString &pageText)
{
    const QStringList lines = pageText.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString &line : lines) {
        longest = std::max(longest, line.trimmed().size());
    }
    QList<qsizetype> ends;
    qsizetype offset = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const QString next = lines.at(i + 1).trimmed();
        offset += lines.at(i).size() + 1;
        const bool shortLine = !line.isEmpty() && line.size() * 5 < longest * 3;
        const bool closed = !line.isEmpty() && QStringLiteral(".!?;:,\u2026").contains(line.back());
        const bool nextStartsAnew = !next.isEmpty() && (next.front().isUpper() || next.front().isDigit());
        if (shortLine && !closed && nextStartsAnew) {
            ends.append(offset);
        }
    }
    return ends;
}

} // namespace

QList<SpokenSentence> sentencesOf(const QString &pageText)
{
    QList<SpokenSentence> sentences;
    // A page's text breaks at the end of every printed line, which the language's rules would take for
    // the end of a sentence: lines are joined (offsets unchanged) and only punctuation, or a heading's
    // line of its own, ends a sentence.
    QString joined = pageText;
    joined.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, joined);
    const QList<qsizetype> headings = headingEnds(pageText);
    auto nextHeading = headings.begin();
    qsizetype start = 0;
    qsizetype boundary = finder.toNextBoundary();
    while (start < pageText.size()) {
        while (boundary >= 0 && boundary <= start) {
            boundary = finder.toNextBoundary();
        }
        while (nextHeading != headings.end() && *nextHeading <= start) {
            ++nextHeading;
        }
        qsizetype end = boundary < 0 ? pageText.size() : boundary;
        if (nextHeading != headings.end() && *nextHeading < end) {
            end = *nextHeading;
        }
        // A sentence is said without the blanks around it, and marked where its words are.
        qsizetype first = start;
        qsizetype last = end;
        while (first < last && pageText.at(first).isSpace()) {
            ++first;
        }
        while (last > first && pageText.at(last - 1).isSpace()) {
            --last;
        }
        if (last > first) {
            const QString said = pageText.mid(first, last - first).simplified();
            if (std::any_of(said.begin(), said.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
                sentences.append({int(first), int(last - first), said});
            }
        }
        start = end;
    }
    return sentences;
}

ReadAloud::ReadAloud(QObject *parent)
    : QObject(parent)
{
    if (QTextToSpeech::availableEngines().isEmpty()) {
        m_unavailable = kInstallHint;
    }
    setAnswerLimit(kAnswerLimit, kPerCharacter);
    m_answerLimit.setSingleShot(true);
    connect(&m_answerLimit, &QTimer::timeout, this, &ReadAloud::engineDidNotAnswer);
    m_sentenceLimit.setSingleShot(true);
    connect(&m_sentenceLimit, &QTimer::timeout, this, &ReadAloud::engineDidNotAnswer);
}

ReadAloud::~ReadAloud() = default;

bool ReadAloud::prepareEngine()
{
    if (m_engine || !isAvailable()) {
        return isAvailable();
    }
    m_engine = new SpeechEngine(this);
    connect(m_engine, &SpeechEngine::opened, this, &ReadAloud::engineOpened);
    connect(m_engine, &SpeechEngine::stateChanged, this, &ReadAloud::engineStateChanged);
    m_answerLimit.start();
    m_engine->open();
    return true;
}

bool ReadAloud::isEngineReady() const
{
    return m_engine && m_engine->isOpen() && isAvailable();
}

void ReadAloud::engineOpened(bool indonesian)
{
    const bool wasAvailable = isAvailable();
    m_answerLimit.stop();
    m_unavailable = indonesian ? QString() : kInstallHint;
    if (indonesian) {
        m_engine->setRate(m_rate);
        if (m_view && !m_paused) {
            speakCurrent();
        }
    } else {
        stop();
    }
    if (wasAvailable != isAvailable()) {
        Q_EMIT availabilityChanged();
    }
}

void ReadAloud::engineDidNotAnswer()
{
    m_unavailable = kNoAnswer;
    stop();
    Q_EMIT availabilityChanged();
}

void ReadAloud::start(PdfView &view)
{
    if (!prepareEngine()) {
        return;
    }
    stop();
    m_view = &view;
    connect(&view, &PdfView::pageChanged, this, &ReadAloud::pageTurnedByMember);
    loadPage(view.pageIndex());
    // Until the engine is reached the page waits; reading starts when it answers.
    if (isEngineReady()) {
        speakCurrent();
    }
}

void ReadAloud::stop()
{
    if (!m_view) {
        return;
    }
    PdfView *view = m_view;
    m_view = nullptr;
    m_paused = false;
    setSentenceOut(false);
    disconnect(view, &PdfView::pageChanged, this, &ReadAloud::pageTurnedByMember);
    view->markSpokenRange(-1, 0);
    if (m_engine) {
        m_engine->stop();
    }
    Q_EMIT stopped();
}

void ReadAloud::pause()
{
    if (!m_view || m_paused || !isEngineReady()) {
        return;
    }
    // The sentence under way is stopped and said again from its start on resuming: engines differ in
    // whether a paused sentence can be resumed, and one paused at its very end may never finish.
    m_paused = true;
    setSentenceOut(false);
    m_engine->stop();
}

void ReadAloud::resume()
{
    if (!m_view || !m_paused || !isEngineReady()) {
        return;
    }
    m_paused = false;
    speakCurrent();
}

void ReadAloud::setRate(double rate)
{
    m_rate = std::clamp(rate, -1.0, 1.0);
    if (m_engine) {
        m_engine->setRate(m_rate);
    }
}

void ReadAloud::setMarking(bool marking)
{
    m_marking = marking;
    if (m_view && !marking) {
        m_view->markSpokenRange(-1, 0);
    }
}

void ReadAloud::loadPage(int page)
{
    m_page = page;
    m_sentences = sentencesOf(m_view->pageText(page));
    m_index = 0;
}

void ReadAloud::speakCurrent()
{
    if (!m_view || m_paused || !isEngineReady()) {
        return;
    }
    // Past the page's last sentence (or a page without text): the next page, until the book ends.
    while (m_index >= m_sentences.size()) {
        if (m_page + 1 >= m_view->pageCount()) {
            stop();
            return;
        }
        const int next = m_page + 1;
        m_page = next; // before the turn, so that it is not taken for the member's own
        m_view->setPageIndex(next);
        loadPage(next);
    }
    const SpokenSentence &sentence = m_sentences.at(m_index);
    if (m_marking) {
        m_view->markSpokenRange(sentence.start, sentence.length);
    }
    setSentenceOut(true, sentence.length);
    m_heardSpeaking = false;
    Q_EMIT sentenceStarted(m_page, sentence.start, sentence.length);
    m_engine->say(sentence.text);
}

void ReadAloud::setAnswerLimit(std::chrono::milliseconds limit, std::chrono::milliseconds perCharacter)
{
    m_answerLimit.setInterval(limit);
    m_perCharacter = perCharacter;
}

void ReadAloud::setSentenceOut(bool out, int length)
{
    m_sentenceOut = out;
    if (out) {
        m_sentenceLimit.start(m_answerLimit.intervalAsDuration() + m_perCharacter * length);
    } else {
        m_sentenceLimit.stop();
    }
}

void ReadAloud::engineStateChanged(QTextToSpeech::State state)
{
    // The state each change reports, not the engine's state by the time the change arrives: a short
    // sentence may be over already.
    if (state == QTextToSpeech::Speaking) {
        m_heardSpeaking = true;
        return;
    }
    // A "ready" that belongs to a stop, not to the end of the sentence given, is not the sentence's end.
    if (!m_view || state != QTextToSpeech::Ready || !m_sentenceOut || !m_heardSpeaking) {
        return;
    }
    // The sentence has been said; the next one comes after the engine has settled.
    setSentenceOut(false);
    ++m_index;
    QTimer::singleShot(0, this, &ReadAloud::speakCurrent);
}

void ReadAloud::pageTurnedByMember(int page)
{
    if (!m_view || page == m_page) {
        return;
    }
    // The member turned the page while it was being read: reading goes on from the top of that page.
    setSentenceOut(false);
    m_engine->stop();
    loadPage(page);
    QTimer::singleShot(0, this, &ReadAloud::speakCurrent);
}

} // namespace enarvi
