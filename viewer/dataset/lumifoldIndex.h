#pragma once
// The dataset description: everything the viewer shows of one dataset, built by
// lumifoldIndexRead from a dataset index or a project file. Fields without an
// accessor are read directly.
#include "ImageCollection.h"

#include <korm/Matrix44.h>
#include <korm/Point3.h>
#include <korm/Shot.h>

#include <QList>
#include <QString>

#include <array>

class lumifoldIndex {
public:
    QString modelPath;
    QList<ImageCollection> collections;
    korm::Shotf startCamera;
    float speed = 1.0f;
    int backgroundKind = 0; // 0 plain colour, 1 ground plane, 2 sphere
    std::array<float, 4> backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    QList<std::array<float, 4>> backgroundVertices; // (r, g, b, height)
    bool lightingEnabled = false;
    korm::Point3f upDir{0.0f, 1.0f, 0.0f};
    korm::Point3f forwardDir{0.0f, 0.0f, -1.0f};
    QString mapName; // unresolved; see lumifoldIndexRead::mapImagePath()

    int collectionCount() const { return int(collections.size()); }
    const ImageCollection &collection(int i) const { return collections.at(i); }
    const korm::Matrix44d &modelTransform() const { return m_modelTransform; }
    const korm::Point3d &metricOffset() const { return m_metricOffset; }
    const korm::Point3d &mapTopCorner() const { return m_mapTopCorner; }
    const korm::Point3d &mapBottomCorner() const { return m_mapBottomCorner; }

protected:
    korm::Matrix44d m_modelTransform;
    korm::Point3d m_metricOffset;
    korm::Point3d m_mapTopCorner;
    korm::Point3d m_mapBottomCorner;
};
