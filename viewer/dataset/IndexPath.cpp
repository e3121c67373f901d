/*
 * Resolves paths in two stages: forms that stand on their own are returned untouched, and "./"
 * paths are joined to the folder of the location passed with each call. Raster names go through
 * the same resolver after a prefix is added where needed, so both kinds share one set of rules.
 */
#include "IndexPath.h"

#include <QFileInfo>

static const QString httpPrefix = QStringLiteral("http://");
static const QString herePrefix = QStringLiteral("./");

static bool isDrivePath(const QString &path)
{
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':'
        && (path[2] == u'/' || path[2] == u'\\');
}

bool isAbsoluteIndexPath(const QString &path)
{
    return path.startsWith(u'/') || path.startsWith(QStringLiteral("\\\\")) || isDrivePath(path);
}

// The folder holding the file at location, without a trailing separator.
static QString folderOf(const QString &location)
{
    if (isDrivePath(location)) {
        // Either separator may come last, so the later one wins: "D:\set/a.xml" gives "D:\set". A
        // drive path has a separator at index 2, so the cut is never negative.
        const qsizetype cut = qMax(location.lastIndexOf(u'/'), location.lastIndexOf(u'\\'));
        return location.left(cut);
    }
    return QFileInfo(location).absolutePath();
}

QString resolveIndexPath(const QString &path, const QString &location)
{
    if (path.startsWith(httpPrefix) || isAbsoluteIndexPath(path))
        return path;
    if (path.startsWith(herePrefix)) {
        if (location.startsWith(httpPrefix))
            return location.left(location.lastIndexOf(u'/') + 1) + path;
        return folderOf(location) + u'/' + path.mid(2);
    }
    return QStringLiteral("unrecognized source");
}

QString resolveProjectRasterPath(const QString &path, const QString &location)
{
    // An empty name is passed on without the prefix; otherwise it would resolve to the folder
    // itself instead of the unusable-path text.
    if (path.isEmpty() || path.startsWith(herePrefix) || path.startsWith(httpPrefix) || isAbsoluteIndexPath(path))
        return resolveIndexPath(path, location);
    return resolveIndexPath(herePrefix + path, location);
}
