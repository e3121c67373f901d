#pragma once
// The picture thumbnails show until their photograph's texture arrives: a
// text in white on black. One texture per share group of GL contexts, made on
// first use there and kept while the group lives. GUI thread.
#include <QImage>
#include <QString>

class PlaceholderTexture {
public:
    // 256 x 256, the text centred in 48-pixel type.
    static QImage picture(const QString &text);
    // The texture of the current context's share group, made from `text` on
    // first use there; 0 when no context is current.
    static unsigned int ensure(const QString &text);
};
