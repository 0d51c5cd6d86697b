#pragma once

#include "service/Json.h"

#include <QWidget>

class QLabel;
class QTextEdit;
class QToolButton;

namespace enarvi {

// The note viewer: shows one note in its font; deleting is left to whoever listens to deleteRequested().
class TFormNotes final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormNotes)

public:
    explicit TFormNotes(QWidget *parent = nullptr);

    // Fills the viewer from a "NOTES" item and shows it.
    void showNote(const Json &item);

    QWidget *dateBand = nullptr;
    QLabel *dateLabel = nullptr;
    QToolButton *closeButton = nullptr;
    QToolButton *deleteButton = nullptr;
    QTextEdit *textView = nullptr;

Q_SIGNALS:
    void deleteRequested();
};

} // namespace enarvi
