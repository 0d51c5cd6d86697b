/*
 * Shows one blocking QMessageBox per call, parented to whichever window is active. Its icon and
 * buttons are chosen from the kind and the button set, and the pressed button is turned back into
 * a BoxAnswer.
 */
#include "WidgetMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace enarvi {

BoxAnswer WidgetMessageBoxes::show(BoxKind kind, const QString &text, BoxButtons buttons, const QString &title)
{
    QMessageBox box(QApplication::activeWindow());
    // Service messages land here: "Stok <b>habis</b>" is shown as written, never rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // An empty title falls back to the application's display name.
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    switch (kind) {
    case BoxKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case BoxKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case BoxButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case BoxButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case BoxButtons::Yes:
        box.setStandardButtons(QMessageBox::Yes);
        break;
    }
    // exec() returns the pressed standard button. Ok and any other result map to Ok, or to Yes
    // when the buttons are Yes or YesNo, so the answer matches a button the caller offered.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    default:
        return buttons == BoxButtons::YesNo || buttons == BoxButtons::Yes ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
}

} // namespace enarvi
