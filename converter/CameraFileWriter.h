#pragma once
// One small camera file per photograph, for tools that take cameras one by one.
#include "Dataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The camera file of an image name: ".jpg" becomes ".xml" wherever it occurs;
// a name without ".jpg" (IMG_1.JPG, a.png) has its last extension replaced,
// and one that would still be the image's own name gets ".xml" appended, so
// that a photograph is never overwritten.
QString cameraFileName(const QString &imageName);

// The label of a camera file: the base name (no folder, nothing from the first
// dot on) followed by ".jpg".
QString cameraLabel(const QString &imageName);

QString cameraFileText(const korm::Shotd &shot, const QString &label);

// Writes the file of every camera next to its photograph where it was found
// (see PhotoLocator), or where its name leads from the current directory when
// it was not; a file that cannot be created is reported in problems and skipped.
bool writeCameraFiles(const Dataset &dataset, QStringList &problems);
