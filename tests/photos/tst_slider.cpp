// The navigation pad without a window: its corner of the view, the codes a
// pressed move sends by the part of the pad under the mouse, and the press
// state that a move outside or a release ends.
#include "TestRegistry.h"

#include <photos/overlays/slider.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The codes a spy has seen, in order.
QList<int> codes(const QSignalSpy &spy)
{
    QList<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen.append(arguments.at(0).toInt());
    return seen;
}

}

class TestSlider : public QObject {
    Q_OBJECT
private slots:
    // A quarter of the view's width and height in the top or bottom right corner.
    void sizeAndAnchor_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("top of 1000 x 800") << true << QSize(1000, 800) << QRect(750, 600, 250, 200);
        QTest::newRow("bottom of 1000 x 800") << false << QSize(1000, 800) << QRect(750, 0, 250, 200);
        QTest::newRow("top of 1003 x 601") << true << QSize(1003, 601) << QRect(753, 451, 250, 150);
    }
    void sizeAndAnchor()
    {
        QFETCH(bool, top);
        QFETCH(QSize, view);
        QFETCH(QRect, rect);
        slider pad(!top);
        pad.setAnchoredTop(top);
        pad.resize(view.width(), view.height());
        QCOMPARE(pad.rect().toQRect(), rect);
    }

    // On the 250 x 200 pad at (750, 0): the middle column is x 833 ... 916,
    // split at y 100; the middle band is y 66 ... 132, split at x 875.
    void pressSendsTheWays_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QPointF>("knob");
        QTest::newRow("centre, on every edge") << QPoint(875, 100) << QList<int>{1, 2, 3, 4} << QPointF(0, 0);
        QTest::newRow("a quarter from the left") << QPoint(812, 100) << QList<int>{3} << QPointF(-0.504, 0);
        QTest::newRow("upper middle") << QPoint(875, 180) << QList<int>{1} << QPointF(0, 0.8);
        QTest::newRow("lower middle") << QPoint(850, 20) << QList<int>{2} << QPointF(-0.2, -0.8);
        QTest::newRow("right band") << QPoint(980, 100) << QList<int>{4} << QPointF(0.84, 0);
        QTest::newRow("crossing, upper right") << QPoint(900, 120) << QList<int>{1, 4} << QPointF(0.2, 0.2);
        QTest::newRow("corner") << QPoint(760, 10) << QList<int>{} << QPointF(-0.92, -0.9);
    }
    // A click steps once: the press tells the ways, a move that stays on the
    // same arms tells nothing more.
    void pressSendsTheWays()
    {
        QFETCH(QPoint, at);
        QFETCH(QList<int>, sent);
        QFETCH(QPointF, knob);
        slider pad(false);
        pad.resize(1000, 800);
        pad.initialise();
        QSignalSpy keys(&pad, &slider::key_pressed);
        QVERIFY(pad.mousePress(at.x(), at.y()));
        QCOMPARE(codes(keys), sent);
        QVERIFY(pad.mouseMove(at.x(), at.y()));
        QCOMPARE(codes(keys), sent);
        QVERIFY(qAbs(pad.knobX() - knob.x()) < 1e-6);
        QVERIFY(qAbs(pad.knobY() - knob.y()) < 1e-6);
    }

    // A move off the pad ends the press and its repeats: back on it, moves
    // send nothing until the next press; a move onto another arm sends its way.
    void leavingEndsThePress()
    {
        slider pad(true);
        pad.resize(1000, 800);
        pad.initialise();
        QSignalSpy keys(&pad, &slider::key_pressed);
        QVERIFY(pad.mousePress(875, 780));
        QCOMPARE(codes(keys), QList<int>{1});
        QVERIFY(!pad.mouseMove(700, 700));
        QVERIFY(!pad.isPressed());
        QVERIFY(!pad.isRepeating());
        QVERIFY(pad.mouseMove(875, 700));
        QCOMPARE(codes(keys), QList<int>{1});
        QVERIFY(pad.mousePress(875, 780));
        QVERIFY(pad.mouseMove(980, 700));
        QCOMPARE(codes(keys), QList<int>({1, 1, 4}));
    }

    // Holding the button repeats the way at a steady pace until the release.
    void holdingRepeats()
    {
        slider pad(false);
        pad.resize(1000, 800);
        pad.initialise();
        QSignalSpy keys(&pad, &slider::key_pressed);
        QElapsedTimer held;
        held.start();
        QVERIFY(pad.mousePress(980, 100));
        QTRY_VERIFY_WITH_TIMEOUT(keys.count() >= 3, 5000);
        QVERIFY(held.elapsed() >= slider::repeatDelayMs + slider::repeatIntervalMs);
        QVERIFY(pad.mouseRelease(980, 100));
        QVERIFY(!pad.isRepeating());
        QList<int> sent = codes(keys);
        QCOMPARE(sent.takeLast(), 0);
        QVERIFY(std::all_of(sent.begin(), sent.end(), [](int code) { return code == 4; }));
    }

    // A release sends 0 whatever came before and puts the dot back; it is the
    // pad's only when on the visible pad.
    void releaseAlwaysSendsZero_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("after a press, on the pad") << true << QPoint(900, 120) << true << true;
        QTest::newRow("without a press, on the pad") << false << QPoint(900, 120) << true << true;
        QTest::newRow("without a press, elsewhere") << false << QPoint(100, 120) << true << false;
        QTest::newRow("hidden pad") << false << QPoint(900, 120) << false << false;
    }
    void releaseAlwaysSendsZero()
    {
        QFETCH(bool, pressed);
        QFETCH(QPoint, at);
        QFETCH(bool, shown);
        QFETCH(bool, accepted);
        slider pad(false);
        pad.resize(1000, 800);
        pad.initialise();
        if (pressed) {
            QVERIFY(pad.mousePress(at.x(), at.y()));
            QVERIFY(pad.mouseMove(at.x(), at.y()));
        }
        if (!shown)
            pad.releaseTexture();
        QSignalSpy keys(&pad, &slider::key_pressed);
        QCOMPARE(pad.mouseRelease(at.x(), at.y()), accepted);
        QCOMPARE(codes(keys), QList<int>{0});
        QVERIFY(!pad.isPressed());
        QCOMPARE(pad.knobX(), 0.0f);
        QCOMPARE(pad.knobY(), 0.0f);
    }

    // Only between initialise() and releaseTexture() does the pad take input.
    void hiddenPadTakesNothing()
    {
        slider pad(false);
        pad.resize(1000, 800);
        QVERIFY(!pad.isVisible());
        QVERIFY(!pad.mousePress(875, 100));
        pad.initialise();
        QVERIFY(pad.isVisible());
        QVERIFY(pad.mousePress(875, 100));
        pad.releaseTexture();
        QVERIFY(!pad.isVisible());
        QVERIFY(!pad.mouseMove(875, 100));
        QVERIFY(!pad.isPressed());
        QVERIFY(!pad.mousePress(875, 100));
    }
};

TORVEX_REGISTER_TEST(TestSlider);
#include "tst_slider.moc"
