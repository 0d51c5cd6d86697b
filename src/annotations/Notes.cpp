#include "Notes.h"

namespace enarvi {

TFormNotes::TFormNotes(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormNotes"));
    setWindowTitle(QStringLiteral("Catatan"));
    resize(320, 230);
}

} // namespace enarvi
