#include "ForgotPass.h"

namespace enarvi {

TFormForgotPass::TFormForgotPass(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormForgotPass"));
    setWindowTitle(QStringLiteral("Lupa Kata Sandi"));
    resize(420, 200);
}

} // namespace enarvi
