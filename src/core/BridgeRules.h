#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace enarvi {

// A message from a page to the main window: a name and text or integer arguments.
struct BridgeMessage
{
    QString name;
    QVariantList arguments;

    [[nodiscard]] QString text(int index) const { return arguments.value(index).toString(); }
    [[nodiscard]] int number(int index) const { return arguments.value(index).toInt(); }
    bool operator==(const BridgeMessage &) const = default;
};

// The functions of the pages' `app` object, in their order.
QStringList appFunctionNames();

// Turns a call of an `app` function into its message. A wrong number of arguments, a text parameter
// given anything but a string, or an integer parameter given anything but an integer or a Boolean gives
// no message at all; so does an unknown function.
std::optional<BridgeMessage> translateAppCall(const QString &function, const QVariantList &arguments);

} // namespace enarvi
