#include "ScriptedMessageBoxes.h"

#include <QStringList>

namespace enarvi::test {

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
    m_answers.push_back(answer);
}

BoxAnswer ScriptedMessageBoxes::show(BoxKind kind, const QString &text, BoxButtons buttons)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back({kind, text, buttons});
    if (!m_answers.empty()) {
        const BoxAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return buttons == BoxButtons::YesNo || buttons == BoxButtons::Yes ? BoxAnswer::Yes : BoxAnswer::Ok;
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

} // namespace enarvi::test
