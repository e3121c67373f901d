#pragma once
// Draws a coloured triangle mesh as a photograph taken by a camera: unlit,
// colours interpolated across each triangle, nearest surface wins. The camera
// is the viewer's pinhole (x right, y up, looking along -z) and the first
// image row is the top one.
#include "InputModel.h"

#include <korm/Shot.h>

#include <QImage>

#include <vector>

class SoftwareRenderer {
public:
    // Image size in pixels, normally the viewport of the cameras it draws for.
    SoftwareRenderer(int width, int height, QRgb background);

    void render(const tessary::InputModel &mesh, const korm::Shotd &camera);

    const QImage &image() const { return m_image; }
    // Distance along the view axis of the surface drawn at pixel (x, y);
    // infinity where nothing was drawn.
    double depthAt(int x, int y) const;

    // Image position (x right, y down, in pixels, pixel centres at .5) and view
    // depth of a world point; false for points not in front of the camera.
    static bool project(const korm::Shotd &camera, const korm::Point3d &world, double &x, double &y, double &depth);

private:
    struct ClipVertex {
        double x, y, z;      // camera coordinates
        double r, g, b;
    };
    struct ScreenVertex {
        double x, y;          // pixels
        double w;             // 1 / depth
        double r, g, b;       // colour / depth, so that it interpolates in perspective
    };
    void drawTriangle(const ClipVertex (&v)[3], const korm::Shotd &camera);
    void fillTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c);

    std::vector<korm::Point3d> m_cameraSpace; // the mesh's vertices, kept between renders

    int m_width;
    int m_height;
    QRgb m_background;
    QImage m_image;
    std::vector<float> m_inverseDepth; // 1 / depth, 0 where empty: larger is nearer
};
