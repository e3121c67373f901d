#pragma once
// The mark every sample photograph carries in its top left corner: an "L" in
// a colour the scene never shows. A picture drawn mirrored, upside down or
// from the wrong photograph shows the mark elsewhere or not at all.
#include <QColor>
#include <QImage>
#include <QRect>

class PhotoMark {
public:
    static QColor color() { return QColor(255, 0, 255); }
    // The mark's two bars in a picture of the given size, top bar first.
    static QRect topBar(const QSize &size) { return QRect(0, 0, size.width() / 5, size.height() / 15); }
    static QRect leftBar(const QSize &size) { return QRect(0, 0, size.width() / 15, size.height() / 4); }
    static bool contains(const QSize &size, const QPoint &pixel)
    {
        return topBar(size).contains(pixel) || leftBar(size).contains(pixel);
    }

    static QImage marked(const QImage &picture);
};
