#pragma once

#include "core/MessageBoxes.h"

namespace enarvi {

// The real message boxes: the platform's standard dialogs, modal to the application.
class WidgetMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(BoxKind kind, const QString &text, BoxButtons buttons, const QString &title) override;
};

} // namespace enarvi
