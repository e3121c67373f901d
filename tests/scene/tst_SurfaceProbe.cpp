// The surface under a pixel from the depths the frame left around it: the
// point where the pixel's ray meets the model and the surface's normal, also
// at the model's edge, where the neighbours on one side show something far
// behind or nothing at all.
#include "TestRegistry.h"

#include <scene/SurfaceProbe.h>

#include <QTest>

#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(korm::Point3f)

namespace {

constexpr int width = 160, height = 120;
constexpr double fieldOfView = 48, nearPlane = 0.1, farPlane = 100;

// gluPerspective's matrix, column-major; the eye at the origin looking along -z.
std::array<double, 16> perspective()
{
    const double f = 1 / std::tan(fieldOfView * M_PI / 360), aspect = double(width) / height;
    std::array<double, 16> m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1;
    m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

std::array<double, 16> identity()
{
    std::array<double, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// A plane through `point` with normal `normal`, limited to minX <= x <= maxX:
// where the ray through a pixel centre meets it.
struct Plane {
    korm::Point3d point;
    korm::Point3d normal;
    double minX = -1e9;
    double maxX = 1e9;

    std::optional<korm::Point3d> hit(double px, double py) const
    {
        const double t = std::tan(fieldOfView * M_PI / 360);
        const korm::Point3d ray((2 * px / width - 1) * t * width / height, (2 * py / height - 1) * t, -1);
        const double along = korm::dot(normal, ray);
        if (along == 0)
            return std::nullopt;
        const korm::Point3d p = ray * (korm::dot(normal, point) / along);
        if (p.z >= 0 || p.x < minX || p.x > maxX)
            return std::nullopt;
        return p;
    }
};

float windowDepth(const korm::Point3d &p)
{
    const double a = (farPlane + nearPlane) / (nearPlane - farPlane);
    const double b = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    return float(((a * p.z + b) / -p.z + 1) / 2);
}

// The depths round pixel (x, y): the nearest of the planes at each pixel.
SurfaceProbe::Depths depthsAround(int x, int y, const QList<Plane> &planes)
{
    SurfaceProbe::Depths depths;
    for (int dy = -SurfaceProbe::reach; dy <= SurfaceProbe::reach; ++dy)
        for (int dx = -SurfaceProbe::reach; dx <= SurfaceProbe::reach; ++dx) {
            float nearest = 1;
            for (const Plane &plane : planes)
                if (const auto p = plane.hit(x + dx + 0.5, y + dy + 0.5))
                    nearest = std::min(nearest, windowDepth(*p));
            depths[std::size_t((dy + SurfaceProbe::reach) * SurfaceProbe::side + dx + SurfaceProbe::reach)] = nearest;
        }
    return depths;
}

}

Q_DECLARE_METATYPE(Plane)

namespace {

const Plane facing{{0, 0, -10}, {0, 0, 1}};
const Plane turned{{0, 0, -10}, {std::sqrt(0.5), 0, std::sqrt(0.5)}};

}

class tst_SurfaceProbe : public QObject {
    Q_OBJECT

private slots:
    void surface_data()
    {
        QTest::addColumn<QList<Plane>>("planes");
        QTest::addColumn<korm::Point3f>("normal");
        const korm::Point3f towardsEye(0, 0, 1), turnedNormal(float(std::sqrt(0.5)), 0, float(std::sqrt(0.5)));
        QTest::newRow("facing the eye") << QList<Plane>{facing} << towardsEye;
        QTest::newRow("turned 45 degrees") << QList<Plane>{turned} << turnedNormal;
        Plane leftEdge = turned;
        leftEdge.minX = 0;
        QTest::newRow("nothing on the left") << QList<Plane>{leftEdge} << turnedNormal;
        Plane rightPart = facing;
        rightPart.minX = 0;
        QTest::newRow("a wall far behind on the left")
            << QList<Plane>{rightPart, {{0, 0, -60}, {0, 0, 1}}} << towardsEye;
        Plane leftPart = turned;
        leftPart.maxX = 0.05;
        QTest::newRow("a wall far behind on the right")
            << QList<Plane>{leftPart, {{0, 0, -60}, {0, 0, 1}}} << turnedNormal;
    }
    void surface()
    {
        QFETCH(QList<Plane>, planes);
        QFETCH(korm::Point3f, normal);
        const SurfaceProbe probe(perspective(), identity(), {0, 0, width, height});
        const int x = width / 2, y = height / 2;
        const std::optional<SurfaceProbe::Surface> surface = probe.surfaceAt(x, y, depthsAround(x, y, planes));
        QVERIFY(surface);
        const korm::Point3d expected = *planes.front().hit(x + 0.5, y + 0.5);
        const korm::Point3f point(float(expected.x), float(expected.y), float(expected.z));
        QVERIFY2(korm::norm(surface->point - point) < 1e-3f, qPrintable(QString::number(surface->point.z)));
        const korm::Point3f &n = surface->normal;
        QVERIFY2(korm::norm(n - normal) < 1e-2f, qPrintable(QStringLiteral("%1 %2 %3").arg(n.x).arg(n.y).arg(n.z)));
    }

    // A lone pixel of the model: its point, but no normal.
    void lonePixelHasNoNormal()
    {
        const SurfaceProbe probe(perspective(), identity(), {0, 0, width, height});
        const int x = width / 2, y = height / 2;
        SurfaceProbe::Depths depths;
        depths.fill(1);
        const korm::Point3d p = *facing.hit(x + 0.5, y + 0.5);
        depths[std::size_t(SurfaceProbe::reach * SurfaceProbe::side + SurfaceProbe::reach)] = windowDepth(p);
        const std::optional<SurfaceProbe::Surface> surface = probe.surfaceAt(x, y, depths);
        QVERIFY(surface);
        QVERIFY(korm::norm(surface->point - korm::Point3f(float(p.x), float(p.y), float(p.z))) < 1e-3f);
        QCOMPARE(surface->normal, korm::Point3f());
    }

    // Nothing drawn under the pixel: no surface, whatever lies around it.
    void nothingUnderThePixel()
    {
        const SurfaceProbe probe(perspective(), identity(), {0, 0, width, height});
        SurfaceProbe::Depths depths = depthsAround(width / 2, height / 2, {facing});
        depths[std::size_t(SurfaceProbe::reach * SurfaceProbe::side + SurfaceProbe::reach)] = 1;
        QVERIFY(!probe.surfaceAt(width / 2, height / 2, depths));
    }

    // The corners of the view unproject onto the near and far planes' corners.
    void unprojectsTheViewCorners()
    {
        const SurfaceProbe probe(perspective(), identity(), {0, 0, width, height});
        const double t = std::tan(fieldOfView * M_PI / 360), aspect = double(width) / height;
        const korm::Point3d farCorner = probe.unproject(width, height, 1);
        QVERIFY(std::fabs(farCorner.x - farPlane * t * aspect) < 1e-6 * farPlane);
        QVERIFY(std::fabs(farCorner.y - farPlane * t) < 1e-6 * farPlane);
        QVERIFY(std::fabs(farCorner.z + farPlane) < 1e-6 * farPlane);
        const korm::Point3d nearCorner = probe.unproject(0, 0, 0);
        QVERIFY(std::fabs(nearCorner.x + nearPlane * t * aspect) < 1e-9);
        QVERIFY(std::fabs(nearCorner.z + nearPlane) < 1e-9);
    }
};

TORVEX_REGISTER_TEST(tst_SurfaceProbe);

#include "tst_SurfaceProbe.moc"
