/*
 * Builds the frameless about window by hand, with widgets at fixed pixel positions. It has a
 * scaled logo label and a version label below it, and paints a grey background with a white
 * one-pixel border. The window watches the logo's events itself and hides on a mouse release
 * there.
 */
#include "About.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace enarvi {

TFormAbout::TFormAbout(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    // Wide enough for the 350-pixel logo with its 16-pixel margins; the version label at y 372
    // fits inside the 407 height.
    setFixedSize(385, 407);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    logoImage = new QLabel(this);
    logoImage->setObjectName(QStringLiteral("Image1"));
    logoImage->setGeometry(16, 16, 350, 350);
    logoImage->setScaledContents(true);
    logoImage->setPixmap(QPixmap(QStringLiteral(":/logo")));
    // Routes the logo's events through this window's eventFilter, where a mouse release hides the
    // window.
    logoImage->installEventFilter(this);

    auto *label = new QLabel(QStringLiteral("Version 2.0.0"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont segoe(QStringLiteral("Segoe UI"));
    segoe.setPixelSize(14);
    label->setFont(segoe);
    label->setForegroundRole(QPalette::ToolTipText);
    label->move(16, 372);
    label->adjustSize();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Puts the window's centre on the centre of the screen's usable area; for example, an area
        // centred at (960,520) and a centre of (192,203) give a top-left of (768,317).
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == logoImage && event->type() == QEvent::MouseButtonRelease) {
        hide();
        // The release is consumed, so the label gets no further handling of it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormAbout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    painter.setPen(Qt::white);
    // Drawn one pixel in from the right and bottom, so those edges of the border fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace enarvi
