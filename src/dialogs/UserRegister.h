#pragma once

#include <QWidget>

namespace enarvi {

// Registrasi Akun Keanggotaan Anda
class TFormRegistrasi final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormRegistrasi)

public:
    explicit TFormRegistrasi(QWidget *parent = nullptr);
};

} // namespace enarvi
