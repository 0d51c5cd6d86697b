#include "UserRegister.h"

namespace enarvi {

TFormRegistrasi::TFormRegistrasi(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormRegistrasi"));
    setWindowTitle(QStringLiteral("Registrasi Akun Keanggotaan Anda"));
    resize(785, 496);
}

} // namespace enarvi
