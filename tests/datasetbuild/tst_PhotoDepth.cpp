// The depth each photograph is projected at: the median along its view axis
// of the points it observes in front of it, else of all points in front of it.
#include "TestRegistry.h"

#include <PhotoDepth.h>

#include <QTest>

class TestPhotoDepth : public QObject {
    Q_OBJECT

private slots:
    void medianAlongTheViewAxis()
    {
        Reconstruction r;
        for (double z : {1.0, 2.0, 10.0, -5.0})
            r.points.push_back({korm::Point3d(0.5, -0.25, z), {}});
        ReconImage observing;
        observing.points = {0, 1, 2, 3};
        ReconImage blind;  // observes nothing, and stands 3 behind the origin
        blind.t = korm::Point3d(0, 0, 3);
        ReconImage turned; // looking along -z: only the point at -5 is in front
        turned.q = {0, 1, 0, 0};
        turned.points = {0, 1, 2};
        r.images = {observing, blind, turned};
        const std::vector<double> depths = medianDepths(r);
        QCOMPARE(depths, std::vector<double>({2.0, 5.0, 5.0}));
    }
};

TORVEX_REGISTER_TEST(TestPhotoDepth);
#include "tst_PhotoDepth.moc"
