#pragma once

#include <QWidget>

namespace enarvi {

// Lupa Kata Sandi
class TFormForgotPass final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormForgotPass)

public:
    explicit TFormForgotPass(QWidget *parent = nullptr);
};

} // namespace enarvi
