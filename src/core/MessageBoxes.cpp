/*
 * Keeps the installed box seam in an atomic pointer, and falls back to a standard-error writer
 * when none is installed.
 */
#include "MessageBoxes.h"

#include <QTextStream>

#include <atomic>

namespace enarvi {
namespace {

class StandardErrorBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(BoxKind, const QString &text, BoxButtons buttons, const QString &) override
    {
        QTextStream(stderr) << text << Qt::endl;
        // A Yes/No question is answered Yes, so anything that asks for agreement goes ahead
        // unattended.
        return buttons == BoxButtons::YesNo || buttons == BoxButtons::Yes ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
};

StandardErrorBoxes g_fallback;
std::atomic<MessageBoxes *> g_installed{nullptr};

} // namespace

MessageBoxes &messageBoxes()
{
    MessageBoxes *installed = g_installed.load();
    return installed ? *installed : g_fallback;
}

void setMessageBoxes(MessageBoxes *boxes)
{
    g_installed.store(boxes);
}

} // namespace enarvi
