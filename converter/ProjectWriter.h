#pragma once
// The Plexa project of a dataset: its cloud, and every photograph with its camera.
#include "Dataset.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

QString projectText(const Dataset &dataset);

bool writeProject(const QString &fileName, const Dataset &dataset, QStringList &problems);

// An empty element at indentation 0, as the DOM library writes it, but with its
// attributes in the order the camera encoding sets them, so that the same
// camera always gives the same bytes (the library's own order varies from run
// to run).
QString cameraElementText(const QDomElement &camera);
