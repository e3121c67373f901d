/*
 * Paints the mark's two bars on an RGB32 copy, so the caller's picture stays unmarked.
 */
#include "PhotoMark.h"

#include <QPainter>

QImage PhotoMark::marked(const QImage &picture)
{
    QImage result = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&result);
    painter.fillRect(topBar(result.size()), color());
    painter.fillRect(leftBar(result.size()), color());
    return result;
}
