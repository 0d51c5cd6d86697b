#pragma once

#include "core/MessageBoxes.h"

#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace enarvi::test {

// What a modal dialog does before it answers: a nested event loop of its own (timers, task messages,
// deferred deletions), for at least `thinkingTime` and until `until` holds. Dialog seams of the tests
// call it before they return their answer.
void runLikeAModalDialog(std::chrono::milliseconds thinkingTime = std::chrono::milliseconds(60),
                         const std::function<bool()> &until = {});

struct ShownBox
{
    BoxKind kind;
    QString text;
    BoxButtons buttons;
    QString title;
};

// Answers message boxes from a script instead of a person, and remembers every box shown.
// Installed for its lifetime.
//
// Like a real modal box, each one runs a nested event loop before it answers: timers fire, task
// messages and completions arrive and deferred deletions run while it is "open". A test that needs the
// answer at once says so with answerAtOnce().
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    // Answers are used in order; without one, the first button is taken (OK or Yes).
    void answerNext(BoxAnswer answer);
    // The next box stays open until `until` holds (or the wait runs out), then answers.
    void answerNextWhen(BoxAnswer answer, std::function<bool()> until);
    // How long a box stays open when nothing else is said (a member's glance).
    void setThinkingTime(std::chrono::milliseconds time) { m_thinkingTime = time; }
    void answerAtOnce() { m_thinkingTime = std::chrono::milliseconds(0); }

    BoxAnswer show(BoxKind kind, const QString &text, BoxButtons buttons, const QString &title) override;

    [[nodiscard]] std::vector<ShownBox> shown() const;
    // Forgets the boxes shown so far (a test that expected them).
    void forgetShown();
    [[nodiscard]] QStringList texts() const;
    // Boxes open right now (a box opened while another one waits counts twice).
    [[nodiscard]] int openBoxes() const;

private:
    struct Answer
    {
        BoxAnswer answer;
        std::function<bool()> until;
    };

    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<ShownBox> m_shown;
    int m_open = 0;
    std::chrono::milliseconds m_thinkingTime{60};
};

} // namespace enarvi::test
