#pragma once
// Turns the bytes of an index or project file into text for the XML parser.
#include <QByteArrayView>
#include <QString>

// Bytes after the first zero byte are ignored. The text is decoded as the XML
// declaration says; without a usable declaration as UTF-8 (what the converter
// writes), or as Latin-1 when the bytes are not valid UTF-8.
QString decodeIndexText(QByteArrayView bytes);
