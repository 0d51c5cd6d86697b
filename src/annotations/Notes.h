#pragma once

#include <QWidget>

namespace enarvi {

// Catatan
class TFormNotes final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormNotes)

public:
    explicit TFormNotes(QWidget *parent = nullptr);
};

} // namespace enarvi
