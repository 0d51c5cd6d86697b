#include "LiveBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace enarvi::test {
namespace {

// How long a member looks at a box before answering, in watch ticks.
constexpr int kWatchMs = 25;
constexpr int kReadingTicks = 12;

} // namespace

LiveBoxes::LiveBoxes()
    : m_previous(&messageBoxes())
{
    setMessageBoxes(&m_boxes);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { look(); });
    m_watch.start(kWatchMs);
}

LiveBoxes::~LiveBoxes()
{
    setMessageBoxes(m_previous);
}

void LiveBoxes::answer(QMessageBox::StandardButton button, std::function<bool()> when)
{
    m_script.push_back({button, std::move(when)});
}

void LiveBoxes::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        m_seen = nullptr;
        return;
    }
    if (box != m_seen) {
        m_seen = box;
        m_seenFor = 0;
    }
    if (++m_seenFor < kReadingTicks || m_script.empty()) {
        return;
    }
    if (m_script.front().when && !m_script.front().when()) {
        return;
    }
    QAbstractButton *button = box->button(m_script.front().button);
    if (!button) {
        return;
    }
    m_answered.append(box->text());
    m_allPlainText = m_allPlainText && box->textFormat() == Qt::PlainText;
    m_script.pop_front();
    m_seen = nullptr;
    // Queued, as a click from the window system is: the watch's own tick must not run the box's end.
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

} // namespace enarvi::test
