#include "DemoImages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace enarvi::demo {

std::string logoPng(const std::string &fileName, const std::string &caption)
{
    const bool wide = fileName.find("header") != std::string::npos;
    QImage image(wide ? 220 : 160, wide ? 50 : 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green(0x2e, 0x7d, 0x4f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        const QRectF emblem = wide ? QRectF(2, 2, 46, 46) : QRectF(20, 10, 120, 120);
        painter.drawEllipse(emblem);
        painter.setBrush(Qt::white);
        const QPointF c = emblem.center();
        const qreal r = emblem.width() / 4;
        painter.drawRect(QRectF(c.x() - r, c.y() - r * 0.7, r * 0.9, r * 1.4));
        painter.drawRect(QRectF(c.x() + r * 0.1, c.y() - r * 0.7, r * 0.9, r * 1.4));
        // Text needs the font database, which only a GUI application object provides.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font;
            font.setPixelSize(wide ? 20 : 16);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(green.darker(120));
            const QRectF textBox = wide ? QRectF(56, 0, 164, 50) : QRectF(0, 132, 160, 28);
            painter.drawText(textBox, Qt::AlignCenter, QString::fromStdString(caption));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace enarvi::demo
