// Draws the program's own pictures: cover and banner placeholders, the account picture, the cover shadow,
// the search-box magnifier, the "notes" speech bubble, the splash logo and the program's icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

namespace {

// The shared emblem blue. The logo's name uses a darker shade of it, and the book's page lines a
// lighter one.
const QColor kAccent(0x39, 0x79, 0xb6);

QImage canvas(int width, int height, QColor fill = Qt::transparent)
{
    // Every picture starts here. New QImage pixels are not initialised, so the image is filled at
    // once, transparent unless a colour is given.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Every size is a fraction of the box, so one shape serves both the 80-pixel cover placeholder and
// the 40-pixel banner books. Corners are rounded by 6% of the width and the darker spine is the
// left 12%. Three translucent white lines sit at 20%, 30% and 40% of the height, starting a
// quarter of the way in and 60% of the width long.
void drawBook(QPainter &painter, QRectF box, QColor colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(box, box.width() * 0.06, box.width() * 0.06);
    painter.setBrush(colour.darker(130));
    painter.drawRect(QRectF(box.left(), box.top(), box.width() * 0.12, box.height()));
    painter.setBrush(QColor(255, 255, 255, 170));
    const qreal left = box.left() + box.width() * 0.25;
    for (int line = 0; line < 3; ++line) {
        painter.drawRect(
            QRectF(left, box.top() + box.height() * (0.2 + 0.1 * line), box.width() * 0.6, box.height() * 0.04));
    }
}

QImage coverPlaceholder()
{
    // Opaque grey, since this picture is saved as JPEG. The 80×100 book at (60, 90) has its middle
    // at (100, 140), the centre of the 200×280 cover.
    QImage image = canvas(200, 280, QColor(0xe4, 0xe4, 0xe4));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBook(painter, QRectF(60, 90, 80, 100), QColor(0xc4, 0xc4, 0xc4));
    return image;
}

QImage bannerPlaceholder()
{
    QImage image = canvas(1200, 300);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 300);
    gradient.setColorAt(0, QColor(0xdd, 0xe6, 0xef));
    gradient.setColorAt(1, QColor(0xc9, 0xd6, 0xe3));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    // Five 40-pixel books, 52 apart, span x 480 to 728. darker(100 + i*8) leaves the first at the
    // base colour and deepens each next one by 8.
    for (int i = 0; i < 5; ++i) {
        drawBook(painter, QRectF(480 + i * 52, 100, 40, 100), QColor(0xa9, 0xbc, 0xd0).darker(100 + i * 8));
    }
    return image;
}

QImage accountPicture()
{
    QImage image = canvas(64, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd5, 0xdd, 0xe6));
    painter.drawEllipse(QRectF(0, 0, 64, 64));
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, 64, 64));
    // The clip cuts the shoulders along the disc's edge. That ellipse runs from y 38 to 78, past
    // the 64-pixel bottom.
    painter.setClipPath(clip);
    painter.setBrush(QColor(0x8a, 0x9b, 0xad));
    painter.drawEllipse(QRectF(21, 12, 22, 22));
    painter.drawEllipse(QRectF(10, 38, 44, 40));
    return image;
}

QImage coverShadow()
{
    QImage image = canvas(300, 30);
    QPainter painter(&image);
    // Centred at the top middle with radius 150: alpha 90 under the centre fades to none at 150
    // pixels. Across the 300×30 strip the shadow thins toward both ends and downward.
    QRadialGradient gradient(QPointF(150, 0), 150);
    gradient.setColorAt(0, QColor(0, 0, 0, 90));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage magnifier()
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x95, 0x95, 0x95), 2));
    // The lens ring covers 2 to 10 on both axes around (6, 6). The handle starts at (9.5, 9.5), on
    // the diagonal near the ring, and runs to (14, 14).
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return image;
}

QImage notesBubble()
{
    QImage image = canvas(48, 48);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 42, 30), 6, 6);
    QPainterPath tail;
    tail.moveTo(12, 32);
    tail.lineTo(10, 44);
    tail.lineTo(22, 33);
    tail.closeSubpath();
    // Uniting the tail with the rounded box gives one outline, so the pen strokes around the whole
    // shape with no edge where the tail joins.
    bubble = bubble.united(tail);
    painter.setPen(QPen(QColor(0xb8, 0x86, 0x0b), 2));
    painter.setBrush(QColor(0xff, 0xe0, 0x66));
    painter.drawPath(bubble);
    painter.setPen(QPen(QColor(0x7a, 0x5a, 0x08), 2, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line) {
        const qreal y = 12 + line * 7;
        painter.drawLine(QPointF(10, y), QPointF(line == 2 ? 26 : 38, y));
    }
    return image;
}

// The emblem: a blue disc holding an open book, drawn in a 350-wide frame whose disc spans 25..325.
void drawEmblem(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(QRectF(25, 10, 300, 300));
    // An open book: two pages meeting at the spine.
    painter.setBrush(Qt::white);
    QPainterPath left;
    left.moveTo(175, 120);
    left.cubicTo(140, 95, 95, 95, 70, 105);
    left.lineTo(70, 225);
    left.cubicTo(95, 215, 140, 215, 175, 240);
    left.closeSubpath();
    painter.drawPath(left);
    // The mirror maps x to 350 − x. The left page over 70 to 175 becomes the right page over 175
    // to 280, and they meet at x 175, the disc's centre.
    QTransform mirror;
    mirror.translate(350, 0);
    mirror.scale(-1, 1);
    painter.drawPath(mirror.map(left));
    painter.setPen(QPen(kAccent.lighter(140), 3));
    for (int line = 0; line < 4; ++line) {
        const qreal y = 135 + line * 20;
        painter.drawLine(QPointF(90, y), QPointF(155, y + 8));
        painter.drawLine(QPointF(260, y), QPointF(195, y + 8));
    }
}

QImage logo()
{
    // 355 high: the emblem takes the top 310 pixels and the name is centred in the 45-pixel band
    // below.
    QImage image = canvas(350, 355);
    QPainter painter(&image);
    drawEmblem(painter);
    painter.setPen(kAccent.darker(120));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 310, 350, 45), Qt::AlignCenter, QStringLiteral("eNarvi"));
    return image;
}

// The program's icon: the emblem alone, square, at `size` pixels.
QImage icon(int size)
{
    // The emblem is drawn large and then shrunk with smooth scaling, so even the 16-pixel icon
    // keeps soft edges.
    QImage large = canvas(512, 512);
    QPainter painter(&large);
    // The disc (25..325 across, 10..310 down) filling the square with a small margin.
    painter.translate(256, 256);
    // Read from the last step up: the disc centre (175, 160) moves to the origin, the 300-wide
    // disc grows to 488, and it is placed at the middle of 512, leaving 12 pixels on each side.
    painter.scale(488.0 / 300.0, 488.0 / 300.0);
    painter.translate(-175, -160);
    drawEmblem(painter);
    // The painter must end before the image is read for scaling.
    painter.end();
    return large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char *argv[])
{
    // A GUI application object, not a core one, is needed for the font the logo's name is drawn
    // with.
    QGuiApplication app(argc, argv);
    // Exactly one argument, the output folder. A wrong count exits with 2 and a failed write with
    // 1.
    if (argc != 2) {
        QTextStream(stderr) << "usage: enarvi-artwork OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parents and succeeds if the folder already exists. Its result is
    // not checked; a missing folder shows up as a failed save.
    QDir().mkpath(folder.path());
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        {"loading.jpg", coverPlaceholder()},
        {"loading-banner.jpg", bannerPlaceholder()},
        {"user.png", accountPicture()},
        {"book_shadow.png", coverShadow()},
        {"select.png", magnifier()},
        {"notes.png", notesBubble()},
        {"logo.png", logo()},
        {"icon-16.png", icon(16)},
        {"icon-32.png", icon(32)},
        {"icon-48.png", icon(48)},
        {"icon-64.png", icon(64)},
        {"icon-128.png", icon(128)},
        {"icon-256.png", icon(256)},
    };
    for (const auto &picture : pictures) {
        const QString path = folder.filePath(QString::fromLatin1(picture.name));
        QImage image = picture.image;
        // JPEG has no alpha channel, so the ".jpg" pictures are flattened to RGB32 and saved at
        // quality 90. PNGs keep transparency and use the default quality, -1. The format follows
        // the file suffix, since none is passed.
        const bool photo = path.endsWith(QLatin1String(".jpg"));
        if (photo) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        // Writing stops at the first failure, and files already written stay in the folder.
        if (!image.save(path, nullptr, photo ? 90 : -1)) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
