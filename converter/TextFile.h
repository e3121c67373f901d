#pragma once
// The converter's text outputs: created or overwritten in text mode.
#include <QByteArray>
#include <QString>
#include <QStringList>

// text is already in the local 8-bit encoding. On failure a message naming the
// file and the reason is appended to problems.
bool writeTextFile(const QString &path, const QByteArray &text, QStringList &problems);

// A value for a double-quoted XML attribute.
QString attributeText(const QString &value);
