#pragma once
// Small datasets for the viewer: a red square facing the start camera, as a
// polygon model or a Tessary model, with one photograph seen from the start
// camera and painted in the model's colour (so a projected photo looks the same).
#include <QColor>
#include <QString>

namespace ShellDatasets {

inline const QColor modelColour(255, 0, 0);
// The index's background, far from the model's colour and from the overlay's blue.
inline const QColor background(51, 51, 51);

// Writes "<folder>/ply.qdx" or "<folder>/tessary.qdx" with its model and
// photograph; returns the index path, or an empty string with `error` set.
QString writePlyDataset(const QString &folder, QString &error);
QString writeTessaryDataset(const QString &folder, QString &error);
// Writes "<folder>/<indexName>" with the photograph and `model` as the model's
// location: a path relative to the folder, or a URL.
QString writeIndex(const QString &folder, const QString &indexName, const QString &model, QString &error);

}
