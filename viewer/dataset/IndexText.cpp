/*
 * Decodes by trial: the declared encoding first, then UTF-8, then Latin-1, which accepts every
 * byte and so ends the chain. Each attempt overwrites the text of the one before.
 */
#include "IndexText.h"

#include <QRegularExpression>
#include <QStringDecoder>

static QString declaredEncoding(QByteArrayView bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*?\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // Latin-1 maps each byte to one character, so the search works before the real encoding is
    // known.
    const QString head = QString::fromLatin1(bytes.first(qMin<qsizetype>(bytes.size(), 256)));
    const QRegularExpressionMatch match = declaration.match(head);
    return match.hasMatch() ? match.captured(1) : QString();
}

static bool decodes(QStringDecoder &decoder, QByteArrayView bytes, QString &text)
{
    if (!decoder.isValid())
        return false;
    // The conversion runs when the result is assigned to the string, so hasError() means something
    // only afterwards.
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeIndexText(QByteArrayView bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes = bytes.first(zero);

    QString text;
    const QString encoding = declaredEncoding(bytes);
    if (!encoding.isEmpty()) {
        QStringDecoder declared(encoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
        if (decodes(declared, bytes, text))
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    if (decodes(utf8, bytes, text))
        return text;
    return QString::fromLatin1(bytes);
}
