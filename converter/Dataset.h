#pragma once
// One reconstructed model of an NVM file: its point cloud, the file the cloud
// goes to, and the cameras with the names of their photographs.
#include <korm/Point3.h>
#include <korm/Shot.h>

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

struct MyVertex {
    korm::Point3f position;
    std::array<std::uint8_t, 4> color{0, 0, 0, 255}; // red, green, blue, alpha
};

// Vertices only: a cloud has no faces or edges.
struct PointMesh {
    std::vector<MyVertex> vertices;
};

struct Dataset {
    PointMesh mesh;
    QString plyName;
    std::vector<korm::Shotd> shots;
    QStringList imageNames; // as written in the NVM file, parallel to shots
    QStringList imageFolders; // where each name was found (PhotoLocator), empty if nowhere; parallel to imageNames
};
