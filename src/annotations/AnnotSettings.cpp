#include "AnnotSettings.h"

namespace enarvi {

TFormAnnotSettings::TFormAnnotSettings(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormAnnotSettings"));
    setWindowTitle(QStringLiteral("Setting Warna Anotasi"));
    resize(230, 200);
}

} // namespace enarvi
