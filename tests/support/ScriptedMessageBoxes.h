#pragma once

#include "app/core/MessageBoxes.h"

#include <QString>

#include <deque>
#include <mutex>
#include <vector>

namespace enarvi::test {

struct ShownBox
{
    BoxKind kind;
    QString text;
    BoxButtons buttons;
};

// Answers message boxes from a script instead of a person, and remembers every box shown.
// Installed for its lifetime.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    // Answers are used in order; without one, the first button is taken (OK or Yes).
    void answerNext(BoxAnswer answer);
    BoxAnswer show(BoxKind kind, const QString &text, BoxButtons buttons) override;

    [[nodiscard]] std::vector<ShownBox> shown() const;
    [[nodiscard]] QStringList texts() const;

private:
    mutable std::mutex m_mutex;
    std::deque<BoxAnswer> m_answers;
    std::vector<ShownBox> m_shown;
};

} // namespace enarvi::test
