#pragma once
// How paths named inside a dataset index or a project are found.
#include <QString>

// "http://" URLs and absolute paths (including Windows drive paths, which an index
// written on Windows carries) are kept; "./x" is taken relative to the folder of
// location (a file path or an http:// URL); any other relative path gives the text
// "unrecognized source", which later fails to open.
QString resolveIndexPath(const QString &path, const QString &location);

// Projects name their rasters bare (IMG_1.jpg), relative to the project itself:
// such a name is resolved as if it began with "./".
QString resolveProjectRasterPath(const QString &path, const QString &location);

bool isAbsoluteIndexPath(const QString &path);
