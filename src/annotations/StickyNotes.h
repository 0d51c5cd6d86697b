#pragma once

#include <QWidget>

namespace enarvi {

// Catatan
class TFormSticky final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSticky)

public:
    explicit TFormSticky(QWidget *parent = nullptr);
};

} // namespace enarvi
