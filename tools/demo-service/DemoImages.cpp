#include "DemoImages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace enarvi::demo {

namespace {

bool canDrawText()
{
    // The result is false when there is no application object, and also when it is only a
    // QCoreApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

std::string pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer wraps the QByteArray, so after save the encoded bytes are in bytes. A failed save
    // leaves the returned string empty.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

QColor colourFor(const std::string &seed)
{
    const size_t hash = std::hash<std::string>{}(seed);
    // Hue is hash % 360. Saturation falls in 110..189 and value in 150..209, so colours stay
    // mid-bright and never grey or near-black.
    return QColor::fromHsv(int(hash % 360), 110 + int(hash / 360 % 80), 150 + int(hash / 7 % 60));
}

} // namespace

std::string coverPng(const std::string &id, const std::string &title, const std::string &author)
{
    QImage image(300, 420, QImage::Format_RGB32);
    const QColor base = colourFor(id);
    image.fill(base);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A darker 22-pixel strip on the left stands for the spine, and a lighter frame is inset 40
    // pixels.
    painter.fillRect(QRect(0, 0, 22, 420), base.darker(140));
    painter.setPen(QPen(base.lighter(150), 3));
    painter.drawRect(QRect(40, 40, 230, 340));
    if (canDrawText()) {
        QFont font;
        font.setPixelSize(28);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Word-wraps the title inside the frame from the top. The author goes in a separate
        // 60-pixel box near the bottom.
        painter.drawText(QRect(55, 70, 200, 220), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(title));
        font.setPixelSize(18);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(55, 300, 200, 60), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(author));
    }
    return pngBytes(image);
}

std::string bannerPng(const std::string &fileName)
{
    QImage image(1200, 300, QImage::Format_RGB32);
    const QColor base = colourFor(fileName);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 300);
    gradient.setColorAt(0, base);
    gradient.setColorAt(1, base.darker(150));
    painter.fillRect(image.rect(), gradient);
    if (canDrawText()) {
        QFont font;
        font.setPixelSize(56);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Perpustakaan Kabupaten Lembara"));
    }
    return pngBytes(image);
}

std::string logoPng(const std::string &fileName, const std::string &caption)
{
    // A name containing "header" gets a 220×50 strip with a 46-pixel disc on the left and the
    // caption to its right. Any other name gets a 160×160 square with the caption below a
    // 120-pixel disc.
    const bool wide = fileName.find("header") != std::string::npos;
    QImage image(wide ? 220 : 160, wide ? 50 : 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it is destroyed, and painting finished,
        // before the image is encoded.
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
        // Two white rectangles on either side of the centre, a small gap apart, stand for an open
        // book. Their size scales with a quarter of the disc width.
        painter.drawRect(QRectF(c.x() - r, c.y() - r * 0.7, r * 0.9, r * 1.4));
        painter.drawRect(QRectF(c.x() + r * 0.1, c.y() - r * 0.7, r * 0.9, r * 1.4));
        // Text needs the font database, which only a GUI application object provides.
        if (canDrawText()) {
            QFont font;
            font.setPixelSize(wide ? 20 : 16);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(green.darker(120));
            const QRectF textBox = wide ? QRectF(56, 0, 164, 50) : QRectF(0, 132, 160, 28);
            painter.drawText(textBox, Qt::AlignCenter, QString::fromStdString(caption));
        }
    }
    return pngBytes(image);
}

} // namespace enarvi::demo
