#pragma once
// The view's frame written as a PNG file. A name that ends in ".png" (any
// case) is written, replacing a file of that name whole, or not at all: a
// failed write leaves whatever was there. Folders, read-only files and other
// names are refused.
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QString>

class Screenshot {
    Q_DECLARE_TR_FUNCTIONS(Screenshot)
public:
    // Why `path` cannot take a screenshot; empty when it can.
    static QString refusal(const QString &path);
    // False with the reason in `error`; the frame is written opaque.
    static bool save(const QImage &frame, const QString &path, QString &error);
    // A name in `folder` after the time, that no file there has yet.
    static QString freshName(const QString &folder, const QDateTime &when);
};
