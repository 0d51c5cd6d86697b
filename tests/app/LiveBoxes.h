#pragma once

#include "app/WidgetMessageBoxes.h"

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace enarvi::test {

// The program's real message boxes, answered the way a member answers them: the box is shown, stays up
// for a moment while the program goes on underneath, and is then clicked with the mouse. Installed for
// its lifetime; the seam it replaced comes back afterwards.
class LiveBoxes final
{
public:
    LiveBoxes();
    ~LiveBoxes();
    LiveBoxes(const LiveBoxes &) = delete;
    LiveBoxes &operator=(const LiveBoxes &) = delete;

    // The box on top is answered with `button` once it has been up a while and `when` holds, in order.
    void answer(QMessageBox::StandardButton button, std::function<bool()> when = {});
    // Texts of the boxes answered so far, in the order they were answered.
    [[nodiscard]] QStringList answered() const { return m_answered; }
    // True when every box answered showed its text as plain text (never rendered as markup).
    [[nodiscard]] bool allPlainText() const { return m_allPlainText; }
    [[nodiscard]] bool allAnswered() const { return m_script.empty(); }

private:
    struct Step
    {
        QMessageBox::StandardButton button;
        std::function<bool()> when;
    };
    void look();

    WidgetMessageBoxes m_boxes;
    MessageBoxes *m_previous;
    std::deque<Step> m_script;
    QStringList m_answered;
    bool m_allPlainText = true;
    QTimer m_watch;
    QMessageBox *m_seen = nullptr;
    int m_seenFor = 0;
};

} // namespace enarvi::test
