#pragma once
// Small datasets for the scene renderer's tests: a coloured PLY of square
// quads facing +z and a dataset index naming it, with the start camera on the
// z axis looking along -z.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

namespace SceneDataset {

// A square of side 2 * half, centred on the z axis at depth z.
struct Quad {
    float half;
    float z;
    QColor colour;
};

// An ASCII PLY; later quads come later in the file, so they are drawn last.
bool writePly(const QString &path, const QList<Quad> &quads);

// One collection element on the bottom or top bar with one shot per time
// text; shot i sits at (i, 0, 10) looking along -z.
QByteArray collection(bool topBar, const QStringList &times);
// A photograph at (x, y, z) looking along -z, with its frame at `depth`.
struct Photo {
    float x, y, z;
    float focalMm;
    float depth;
};
// A bottom-bar collection of these photographs, sem i for photograph i.
QByteArray photoCollection(const QList<Photo> &photos);
// An HTTP address on 127.0.0.1 at a port on which nothing listens.
QString unreachableIndex();
// A dataset index whose model is `model` (a path as written in the file,
// e.g. "./m.ply") and whose start camera sits at (0, 0, distance).
QByteArray index(const QString &model, float distance, const QByteArray &collections = {});

}
