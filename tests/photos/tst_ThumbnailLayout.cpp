// The shape of a thumbnail bar's strip: its Bézier outlines, the levels built
// from them, the slots of the levels and which points lie on the strip.
#include "TestRegistry.h"

#include <photos/bars/ThumbnailLayout.h>

#include <QTest>

#include <cmath>

namespace {

// The default shapes in an 800 x 100 bar.
ThumbnailLayout defaultLayout()
{
    ThumbnailLayout layout;
    layout.build();
    return layout;
}

}

class TestThumbnailLayout : public QObject {
    Q_OBJECT
private slots:
    void bezierCurve_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("y");
        // Upper outline: P0 (0.05, 1), P1 (0.1, 0), P2 (0.5, 0.5), P3 (0.8, 1).
        QTest::newRow("left of the first point") << 0.0 << 0.0 << 1.0;
        QTest::newRow("the first point") << 0.05 << 0.0 << 1.0;
        // Beyond the last point the last sample, just short of t = 1, is nearest.
        QTest::newRow("beyond the last point") << 5.0 << 0.999 << 0.99999;
        QTest::newRow("half way") << 0.33125 << 0.5 << 0.4375;
    }
    void bezierCurve()
    {
        QFETCH(double, x);
        QFETCH(double, t);
        QFETCH(double, y);
        const BezierCurve upper = ThumbnailLayout().upper;
        QVERIFY2(std::fabs(upper.tForX(x) - t) < 1e-3, qPrintable(QString::number(upper.tForX(x))));
        QVERIFY2(std::fabs(upper.yAtX(x) - y) < 2e-3, qPrintable(QString::number(upper.yAtX(x))));
        const BezierCurve::Point end = upper.point(1);
        QCOMPARE(end.x, 0.8);
        QCOMPARE(end.y, 1.0);
    }

    // r = 1/6; the middle level is the whole bar's height, centred at 0 and
    // half a slot wide to each side; the next levels hold one and two rows;
    // six levels end inside the view and hold 62 thumbnails.
    void levelsOfTheDefaultBar()
    {
        const ThumbnailLayout layout = defaultLayout();
        QCOMPARE(layout.r(), 1.0f / 6);
        QCOMPARE(layout.centers().at(0), 0.0f);
        QCOMPARE(layout.rowHeights().at(0), 2.0f);
        QCOMPARE(layout.slotRect(0, 0).w / 2, 1.0f / 6);
        QVERIFY(std::fabs(layout.sampleX().at(1) - 0.175f) < 1e-6f);
        QCOMPARE(layout.levelSlots(0), 1);
        QCOMPARE(layout.levelSlots(1), 1);
        QCOMPARE(layout.levelSlots(2), 2);
        QCOMPARE(layout.completeLevelCount(), 6u);
        QCOMPARE(layout.slotCapacity(), 62u);
        QCOMPARE(layout.visibleCount(), 123u);
        // Built well beyond the view, for thumbnails that slide in.
        QVERIFY(layout.centers().back() > 9);
        QCOMPARE(layout.levelSlots(layout.levelCount()), layout.maxRows);
    }

    void slotRectangles_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("z");
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        // Alone in the middle slot: the whole bar, in front.
        QTest::newRow("middle, alone") << 0 << 0 << 0 << 0 << 0.0f << 0.0f << -0.99f << 1.0f / 3 << 2.0f;
        // The leader of a group of 1 + 5 at the middle: 30% narrower, fanned
        // 0.4 of the shrink inwards and downwards, 0.4 forward.
        QTest::newRow("middle, leader of six") << 0 << 0 << 0 << 5 << -0.04f << -0.24f << -1.0f << 0.7f / 3 << 1.4f;
        QTest::newRow("middle, last of six") << 0 << 0 << 5 << 5 << 0.06f << 0.36f << 0.0f << 0.7f / 3 << 1.4f;
        QTest::newRow("beyond the levels, left") << -100000 << 0 << 0 << 0 << -1.1f << 0.0f << -0.39f << 0.0f << 0.0f;
        QTest::newRow("beyond the levels, right") << 100000 << 3 << 1 << 2 << 1.1f << 0.0f << 0.1f << 0.0f << 0.0f;
    }
    void slotRectangles()
    {
        QFETCH(int, level);
        QFETCH(int, row);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(float, z);
        QFETCH(float, w);
        QFETCH(float, h);
        const ThumbnailRect r = defaultLayout().groupSlotRect(level, row, index, count);
        const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
        QVERIFY2(near(r.x, x) && near(r.y, y) && near(r.z, z) && near(r.w, w) && near(r.h, h),
                 qPrintable(QStringLiteral("%1 %2 %3 %4 %5").arg(r.x).arg(r.y).arg(r.z).arg(r.w).arg(r.h)));
    }

    // Left of the middle a group fans out to the left: the mirror image of
    // the same group on the right.
    void fanOpensOutwards()
    {
        const ThumbnailLayout layout = defaultLayout();
        const ThumbnailRect left = layout.groupSlotRect(-1, 0, 3, 3), right = layout.groupSlotRect(1, 0, 3, 3);
        QCOMPARE(left.x, -right.x);
        QCOMPARE(left.y, right.y);
        QCOMPARE(left.z, right.z);
        QVERIFY(left.x < layout.slotRect(-1, 0).x);
    }

    // Rows of one level stack upwards with the spacing between them.
    void rowsStackUpwards()
    {
        const ThumbnailLayout layout = defaultLayout();
        const ThumbnailRect low = layout.slotRect(3, 0), high = layout.slotRect(3, 1);
        QCOMPARE(low.x, high.x);
        QVERIFY(std::fabs(high.y - low.y - (1 + layout.spacing) * low.h) < 1e-6f);
        QVERIFY(std::fabs(low.y - low.h / 2 - layout.lowerOutline().at(3)) < 1e-6f);
    }

    void pointsOnTheStrip_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<bool>("on");
        QTest::newRow("middle, bottom") << 0.0f << -1.0f << true;
        QTest::newRow("middle, top") << 0.0f << 1.0f << true;
        QTest::newRow("middle, left edge of the slot") << -0.166f << 0.0f << true;
        // Level 1 is lower than the middle level.
        QTest::newRow("above level 1") << 0.25f << 0.99f << false;
        QTest::newRow("inside level 1") << -0.25f << -0.5f << true;
        QTest::newRow("below the bar") << 0.0f << -1.01f << false;
        QTest::newRow("right edge of the view, low") << 0.999f << -0.95f << true;
    }
    void pointsOnTheStrip()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(bool, on);
        QCOMPARE(defaultLayout().contains(x, y), on);
    }

    // A bar without width has no levels: every slot is off view.
    void noWidthNoLevels()
    {
        ThumbnailLayout layout;
        layout.width = 0;
        layout.build();
        QCOMPARE(layout.levelCount(), 0);
        QCOMPARE(layout.slotRect(0, 0).w, 0.0f);
        QVERIFY(!layout.contains(0, 0));
    }
};

TORVEX_REGISTER_TEST(TestThumbnailLayout);
#include "tst_ThumbnailLayout.moc"
