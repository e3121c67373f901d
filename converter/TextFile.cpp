/*
 * Writes a whole text to a file, turning failures into messages, and escapes values for XML
 * attributes.
 */
#include "TextFile.h"

#include <QFile>

bool writeTextFile(const QString &path, const QByteArray &text, QStringList &problems)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        problems << QStringLiteral("cannot create \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // QFile buffers its output, so a full disk may show only at the flush; without it such a
    // failure would be reported as success.
    if (file.write(text) != text.size() || !file.flush()) {
        problems << QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString attributeText(const QString &value)
{
    // Replaces &, <, > and the double quote; single quotes stay, so the result does not suit a
    // single-quoted attribute.
    return value.toHtmlEscaped();
}
