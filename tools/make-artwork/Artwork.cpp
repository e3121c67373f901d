#include "Artwork.h"

#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>

#include <initializer_list>

namespace artwork {

namespace {

const QColor ink(236, 240, 246);
const QColor accent(232, 196, 64);

// The title's letters as strokes on a 4 x 6 grid, y growing downwards.
QPainterPath letter(char c)
{
    QPainterPath p;
    auto line = [&p](std::initializer_list<QPointF> points) {
        auto it = points.begin();
        p.moveTo(*it);
        for (++it; it != points.end(); ++it)
            p.lineTo(*it);
    };
    switch (c) {
    case 'T':
        line({{0, 0}, {4, 0}});
        line({{2, 0}, {2, 6}});
        break;
    case 'O':
        p.addEllipse(QRectF(0, 0, 4, 6));
        break;
    case 'R':
        line({{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}});
        line({{2, 3}, {4, 6}});
        break;
    case 'V':
        line({{0, 0}, {2, 6}, {4, 0}});
        break;
    case 'E':
        line({{4, 0}, {0, 0}, {0, 6}, {4, 6}});
        line({{0, 3}, {3, 3}});
        break;
    case 'X':
        line({{0, 0}, {4, 6}});
        line({{4, 0}, {0, 6}});
        break;
    }
    return p;
}

// Draws `text` centred on `centreX` with its top at `top`, each grid unit `unit` pixels.
void drawTitle(QPainter &painter, const char *text, double centreX, double top, double unit)
{
    const double advance = 6;
    const int count = int(qstrlen(text));
    const double width = (count * advance - (advance - 4)) * unit;
    painter.save();
    painter.translate(centreX - width / 2, top);
    painter.scale(unit, unit);
    painter.setPen(QPen(ink, 0.9, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i)
        painter.drawPath(letter(text[i]).translated(i * advance, 0));
    painter.restore();
}

// Three photographs fanned out in front of a camera: what the viewer is for.
void drawEmblem(QPainter &painter, const QPointF &centre, double size)
{
    painter.save();
    painter.translate(centre);
    painter.scale(size, size);
    painter.setPen(QPen(ink, 0.02, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The side photographs first, so that the centre one lies on top.
    for (int i : {-1, 1, 0}) {
        painter.save();
        painter.translate(0.34 * i, 0.04 * (i * i));
        painter.rotate(9.0 * i);
        painter.setBrush(QColor(60 + 20 * (i + 1), 84 + 18 * (i + 1), 118 + 14 * (i + 1)));
        painter.drawRect(QRectF(-0.26, -0.2, 0.52, 0.4));
        painter.restore();
    }
    // The centre photograph's view: a mountain line and a sun.
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{-0.2, 0.12}, {-0.06, -0.04}, {0.03, 0.05}, {0.12, -0.08}, {0.2, 0.12}}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(0.12, -0.1), 0.035, 0.035);
    // Rays from the camera below to the corners of the centre photograph.
    painter.setPen(QPen(accent, 0.012, Qt::DashLine, Qt::RoundCap));
    const QPointF eye(0, 0.55);
    for (const QPointF &corner : {QPointF(-0.26, 0.2), QPointF(0.26, 0.2)})
        painter.drawLine(eye, corner);
    painter.setBrush(accent);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(eye, 0.04, 0.04);
    painter.restore();
}

QByteArray encoded(QImage image, const char *format, int quality)
{
    // A new image takes its resolution from the screen, which the file records.
    const int dotsPerMeter = 3780; // 96 dpi
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

}

QImage splash()
{
    QImage image(577, 640, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, image.height());
    background.setColorAt(0, QColor(30, 44, 66));
    background.setColorAt(1, QColor(12, 18, 28));
    painter.fillRect(image.rect(), background);

    const double cx = image.width() / 2.0;
    drawEmblem(painter, QPointF(cx, 200), 300);
    drawTitle(painter, "TORVEX", cx, 430, 12);
    // A thin rule under the title.
    painter.setPen(QPen(accent, 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(cx - 150, 530), QPointF(cx + 150, 530));
    return image;
}

QImage defaultMinimap()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(214, 218, 206));
    QPainter painter(&image);
    // A faint survey grid, every 32 pixels, with the border a shade darker.
    painter.setPen(QPen(QColor(196, 201, 188), 1));
    for (int v = 32; v < 256; v += 32) {
        painter.drawLine(v, 0, v, 255);
        painter.drawLine(0, v, 255, v);
    }
    painter.setPen(QPen(QColor(170, 176, 162), 2));
    painter.drawRect(QRect(1, 1, 254, 254));
    return image;
}

QImage navigationPad()
{
    const int side = 128;
    const double third = side / 3.0;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath cross;
    cross.addRoundedRect(QRectF(third, 1, third, side - 2), 8, 8);
    cross.addRoundedRect(QRectF(1, third, side - 2, third), 8, 8);
    cross.setFillRule(Qt::WindingFill);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
    painter.setBrush(QColor(20, 28, 40, 170));
    painter.drawPath(cross.simplified());

    // One arrow per arm, each centred in the part of its arm that no other arm covers.
    const QPolygonF up({{0, -13}, {12, 7}, {-12, 7}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const double middle = side / 2.0;
    const double outer = third / 2;
    const struct {
        QPointF centre;
        double angle;
    } arrows[] = {{{middle, outer}, 0}, {{middle, side - outer}, 180}, {{outer, middle}, 270}, {{side - outer, middle}, 90}};
    for (const auto &arrow : arrows) {
        painter.save();
        painter.translate(arrow.centre);
        painter.rotate(arrow.angle);
        painter.drawPolygon(up);
        painter.restore();
    }
    // Where the dot rests while the pad is not pressed.
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(middle, middle), 9, 9);
    return image;
}

std::vector<Picture> pictures()
{
    return {{QStringLiteral("lumifold_splash.png"), encoded(splash(), "PNG", -1)},
            {QStringLiteral("minimap.jpg"), encoded(defaultMinimap(), "JPEG", 90)},
            {QStringLiteral("slider.png"), encoded(navigationPad(), "PNG", -1)}};
}

bool writeAll(const QString &folder, QString *error)
{
    const QDir dir(folder);
    for (const Picture &picture : pictures()) {
        QSaveFile file(dir.filePath(picture.name));
        if (picture.bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size()
            || !file.commit()) {
            *error = file.fileName() + QLatin1String(": ")
                + (picture.bytes.isEmpty() ? QStringLiteral("could not encode the picture") : file.errorString());
            return false;
        }
    }
    return true;
}

}
