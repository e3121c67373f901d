#pragma once
// The Plexa project of a dataset: its cloud, and every photograph with its camera.
#include "Dataset.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

// projectFolder: the folder the project is written to.
QString projectText(const Dataset &dataset, const QString &projectFolder);

// The raster file name of a photograph: the viewer takes it relative to the
// project, so a photograph found elsewhere is named by its path from the
// project's folder. A name that already leads there (found beside the project,
// absolute, or not found at all) is kept as written.
QString rasterFileName(const QString &name, const QString &photoFolder, const QString &projectFolder);

bool writeProject(const QString &fileName, const Dataset &dataset, QStringList &problems);

// An empty element at indentation 0, as the DOM library writes it, but with its
// attributes in the order the camera encoding sets them, so that the same
// camera always gives the same bytes (the library's own order varies from run
// to run).
QString cameraElementText(const QDomElement &camera);
