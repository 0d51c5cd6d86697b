#include "InfoBuku.h"

namespace enarvi {

TFormInfoBuku::TFormInfoBuku(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormInfoBuku"));
    setWindowTitle(QStringLiteral("Info Buku"));
    resize(675, 480);
}

} // namespace enarvi
