#pragma once
// A sparse reconstruction as the structure-from-motion tools leave it: lens
// models, posed images and coloured points. Poses are world-to-camera in the
// reconstruction tools' camera frame (x right, y down, looking along +z):
// a world point X is at q * X + t in the camera's frame.
#include <korm/Point3.h>

#include <QString>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Larger sides than JPEG can hold are no photographs.
constexpr std::int64_t maxPictureSide = 65535;

struct ReconCamera {
    std::int64_t id = 0;
    int model = 0;               // the reconstruction tools' model number (LensModel.h)
    std::int64_t width = 0, height = 0;
    std::vector<double> params;  // as many as the model takes, in its order
};

struct ReconImage {
    std::int64_t id = 0;
    QString name;                // relative to the images folder
    std::int64_t camera = 0;     // a ReconCamera id
    std::array<double, 4> q{1, 0, 0, 0}; // rotation quaternion w, x, y, z
    korm::Point3d t;
    std::vector<int> points;     // indices into Reconstruction::points it observes, each once
};

struct ReconPoint {
    korm::Point3d position;
    std::array<std::uint8_t, 3> colour{};
};

class Reconstruction {
public:
    std::vector<ReconImage> images;
    std::vector<ReconPoint> points;

    const std::vector<ReconCamera> &cameras() const { return m_cameras; }
    // False when a camera with that id is already there.
    bool addCamera(ReconCamera camera);
    // Null when no camera has that id.
    const ReconCamera *camera(std::int64_t id) const;

private:
    std::vector<ReconCamera> m_cameras;
    std::unordered_map<std::int64_t, std::size_t> m_cameraIndex;
};
