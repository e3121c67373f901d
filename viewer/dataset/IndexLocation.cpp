/*
 * Splits the place an index was read from into a folder prefix once, in the constructor, so that
 * resolving a path is only a test of its form and a concatenation.
 */
#include "IndexLocation.h"

#include <HttpRequest.h>

#include <QFileInfo>

static const QString herePrefix = QStringLiteral("./");

static bool isDrivePath(const QString &path)
{
    // The length test comes first because it guards the three indexed reads; "C:/x" and "C:\x"
    // pass, "C:x" does not.
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':'
        && (path[2] == u'/' || path[2] == u'\\');
}

bool IndexLocation::isKeptAsIs(const QString &path)
{
    return tessary::isHttpUrl(path) || path.startsWith(u'/') || path.startsWith(QStringLiteral("\\\\"))
        || isDrivePath(path);
}

IndexLocation::IndexLocation(const QString &location)
{
    if (tessary::isHttpUrl(location)) {
        m_folder = location.left(location.lastIndexOf(u'/') + 1);
        m_keepsDotSlash = true;
    } else if (isDrivePath(location)) {
        m_folder = location.left(qMax(location.lastIndexOf(u'/'), location.lastIndexOf(u'\\')) + 1);
    } else {
        m_folder = QFileInfo(location).absolutePath();
        // A file in the root directory already gives "/", which must not become "//".
        if (!m_folder.endsWith(u'/'))
            m_folder += u'/';
    }
}

QString IndexLocation::resolve(const QString &path) const
{
    if (isKeptAsIs(path))
        return path;
    // With folder "/data/", "./a.jpg" gives "/data/a.jpg"; a URL folder keeps the path whole,
    // ending in "/./a.jpg".
    if (path.startsWith(herePrefix))
        return m_folder + (m_keepsDotSlash ? path : path.mid(2));
    return unrecognizedSource();
}

QString IndexLocation::resolveRaster(const QString &path) const
{
    if (path.isEmpty() || path.startsWith(herePrefix) || isKeptAsIs(path))
        return resolve(path);
    return resolve(herePrefix + path);
}
