#pragma once
// The picture a photograph shows while its texture has not arrived, or once
// it cannot: a text in white on black. One texture per text and share group
// of GL contexts, made on first use there and kept while the group lives.
// GUI thread.
#include <QImage>
#include <QString>

class PlaceholderTexture {
public:
    // 256 x 256, the text centred in 48-pixel type.
    static QImage picture(const QString &text);
    // The texture of `text` in the current context's share group, made on
    // first use there; 0 when no context is current.
    static unsigned int ensure(const QString &text);
    // The texture of a photograph whose picture was given up, "Cannot
    // load\nimage"; 0 when no context is current.
    static unsigned int cannotLoad();
};
