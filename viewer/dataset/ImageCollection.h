#pragma once
// One collection of registered photographs, shown on one thumbnail bar.
// Lists read by position hold one entry per shot element in document order;
// shots and depths hold one entry per projectable shot with a finite depth, so
// they can be shorter. Built only by the index reader; read through accessors.
#include <korm/Shot.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class ImageCollection {
public:
    const QString &name() const { return m_name; }
    int thumbnailBarPosition() const { return m_thumbnailBarPosition; } // 0 bottom, 1 top
    float frameletsScale() const { return m_frameletsScale; }
    float projectionReliability() const { return m_projectionReliability; }
    const std::array<float, 4> &shotColor() const { return m_shotColor; }

    int shotCount() const { return int(m_shots.size()); }
    const korm::Shotf &shot(int i) const { return m_shots.at(i); }
    float depth(int i) const { return m_depths.at(i); }
    int sem(int i) const { return m_sems.at(i); }
    // The position of shot i's element: where its image, thumbnail, sem and
    // texts stand in the lists read by position.
    int shotPosition(int i) const { return m_shotPositions.at(i); }

    int imageCount() const { return int(m_images.size()); }
    const QString &imagePath(int id) const { return m_images.at(m_idToPosition.at(id)); }
    const QString &thumbnailPath(int id) const { return m_thumbnails.at(m_idToPosition.at(id)); }
    const QString &imageAt(int position) const { return m_images.at(position); }
    const QString &thumbnailAt(int position) const { return m_thumbnails.at(position); }

    // Photo texts by position. Projects carry none, so a missing entry reads as empty.
    QString latitude(int i) const { return m_latitudes.value(i); }
    QString longitude(int i) const { return m_longitudes.value(i); }
    QString altitude(int i) const { return m_altitudes.value(i); }
    QString time(int i) const { return m_times.value(i); }

    const QStringList &times() const { return m_times; }
    const QList<int> &idToPosition() const { return m_idToPosition; }
    const QList<int> &sems() const { return m_sems; }

private:
    friend class lumifoldIndexRead;

    QString m_name;
    QStringList m_images;
    QStringList m_thumbnails;
    QList<korm::Shotf> m_shots;
    QList<int> m_idToPosition;
    QList<int> m_sems;
    QList<float> m_depths;
    QList<int> m_shotPositions;
    float m_frameletsScale = 1.0f;
    float m_projectionReliability = 1.0f;
    QStringList m_latitudes;
    QStringList m_longitudes;
    QStringList m_altitudes;
    QStringList m_times;
    int m_thumbnailBarPosition = 0;
    std::array<float, 4> m_shotColor{1.0f, 1.0f, 1.0f, 1.0f};
};
