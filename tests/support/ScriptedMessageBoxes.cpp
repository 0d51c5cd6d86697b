/*
 * Stands in for the application's message boxes during tests: constructing one installs it through
 * setMessageBoxes, and destroying it uninstalls it. Each show() call records the box and takes the
 * next scripted answer, or a default based on the buttons. It then spins a nested event loop
 * before returning, as a real modal box would. The answer queue, the shown list and the open count
 * share one mutex, which is never held while the nested loop runs.
 */
#include "ScriptedMessageBoxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <QTimer>

namespace enarvi::test {

// The box's own event loop, as QDialog::exec() runs one: a loop level of its own, so deletions asked
// for inside it are carried out inside it.
void runLikeAModalDialog(std::chrono::milliseconds thinkingTime, const std::function<bool()> &until)
{
    // Without an application, or off the application's thread, it returns at once, and the answer
    // comes back without any waiting.
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return;
    }
    constexpr auto kLongestWait = std::chrono::seconds(60);
    QEventLoop loop;
    QElapsedTimer open;
    open.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        const auto elapsed = std::chrono::milliseconds(open.elapsed());
        // Quits once the thinking time has passed and the condition, if there is one, holds. The
        // 60 s cap ends it regardless, so a condition that never comes true cannot hang a test.
        if ((elapsed >= thinkingTime && (!until || until())) || elapsed >= kLongestWait) {
            loop.quit();
        }
    });
    // Checked every 5 ms, so the actual wait is rounded up to the next tick.
    check.start(5);
    loop.exec();
}

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    setMessageBoxes(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    setMessageBoxes(nullptr);
}

void ScriptedMessageBoxes::answerNext(BoxAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({answer, {}});
}

void ScriptedMessageBoxes::answerNextWhen(BoxAnswer answer, std::function<bool()> until)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({answer, std::move(until)});
}

BoxAnswer ScriptedMessageBoxes::show(BoxKind kind, const QString &text, BoxButtons buttons, const QString &title)
{
    // The default answer is Yes for YesNo or Yes buttons and Ok otherwise, with no condition
    // attached.
    Answer answer{buttons == BoxButtons::YesNo || buttons == BoxButtons::Yes ? BoxAnswer::Yes : BoxAnswer::Ok, {}};
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({kind, text, buttons, title});
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        // Counted before the loop runs, so openBoxes() includes this box while it waits.
        ++m_open;
    }
    // Not under the lock: a box opened from inside this one's loop comes back here.
    runLikeAModalDialog(m_thinkingTime, answer.until);
    std::lock_guard lock(m_mutex);
    --m_open;
    return answer.answer;
}

void ScriptedMessageBoxes::forgetShown()
{
    std::lock_guard lock(m_mutex);
    m_shown.clear();
}

std::vector<ShownBox> ScriptedMessageBoxes::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const ShownBox &box : shown()) {
        result.append(box.text);
    }
    return result;
}

int ScriptedMessageBoxes::openBoxes() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

} // namespace enarvi::test
