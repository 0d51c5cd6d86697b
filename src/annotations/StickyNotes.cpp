#include "StickyNotes.h"

namespace enarvi {

TFormSticky::TFormSticky(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormSticky"));
    setWindowTitle(QStringLiteral("Catatan"));
    resize(320, 230);
}

} // namespace enarvi
