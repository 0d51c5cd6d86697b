#pragma once

#include <QString>

namespace enarvi {

enum class BoxKind { Warning, Error, Information, Confirmation };
enum class BoxButtons { Ok, OkCancel, YesNo, Yes };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// Every message box of the program goes through this one seam, so tests can read the text and
// answer in advance instead of blocking on a modal dialog.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // The text is shown as plain text, whatever it holds (a service message is never rendered as markup).
    // An empty title is the program's name.
    virtual BoxAnswer show(BoxKind kind, const QString &text, BoxButtons buttons, const QString &title) = 0;
};

// The program-wide seam. Without an installed one, boxes go to standard error and take the first button.
MessageBoxes &messageBoxes();
void setMessageBoxes(MessageBoxes *boxes);

inline BoxAnswer showBox(BoxKind kind, const QString &text, BoxButtons buttons = BoxButtons::Ok,
                         const QString &title = {})
{
    return messageBoxes().show(kind, text, buttons, title);
}

} // namespace enarvi
