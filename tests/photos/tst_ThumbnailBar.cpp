// A thumbnail bar without a window: its lists, sizes and grouping, the
// strip's answers to clicks, drags, resizing, the wheel's steps and keys, the
// visibility it reports, and the photographs its signals and slots speak of
// whatever order the strip shows them in.
#include "FakeImageToken.h"
#include "TestRegistry.h"

#include <photos/bars/ThumbnailBar.h>
#include <photos/bars/ThumbnailBars.h>

#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

constexpr int barWidth = 800;
constexpr int barHeight = 100;
// The top bar's view: its inner edge lies barHeight pixels below this.
constexpr int viewHeight = 600;

std::vector<int> range(int n, int first = 0, int step = 1)
{
    std::vector<int> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = first + i * step;
    return values;
}

std::unique_ptr<ThumbnailBar> makeBar(int n, const std::vector<int> &order = {}, const std::vector<int> &sems = {},
                                      bool top = false)
{
    auto bar = std::make_unique<ThumbnailBar>();
    bar->setMaxHeight(viewHeight / 2);
    bar->setSize(barWidth, barHeight);
    if (top)
        bar->setTopBar();
    bar->setup(n, order, sems);
    // Where the view's top is, as a frame records it.
    bar->prepareDraw(0, viewHeight);
    return bar;
}

// The pixel (y from the view's bottom) at the centre of a photograph's thumbnail on a bottom bar.
QPoint pixelOf(const ThumbnailBar &bar, int photo)
{
    const ThumbnailRect &r = bar.thumbnail(photo)->rect;
    return QPoint(qRound((r.x + 1) / 2 * barWidth), qRound((r.y + 1) / 2 * bar.height()));
}

void settle(ThumbnailBar &bar)
{
    for (int step = 0; step < 2000 && bar.animationStep(); ++step) {
    }
}

QList<int> arguments(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(0).toInt();
    return values;
}

}

class TestThumbnailBar : public QObject {
    Q_OBJECT
private slots:
    // Slow frames glide as far as the 60 Hz frames they lasted.
    void animationShareFollowsTheClock_data()
    {
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<double>("share");
        QTest::newRow("shorter than a frame") << 2.0 << 0.05;
        QTest::newRow("one frame") << 1000.0 / 60 << 0.05;
        QTest::newRow("two frames") << 2000.0 / 60 << 1 - 0.95 * 0.95;
        QTest::newRow("a tenth of a second") << 100.0 << 1 - std::pow(0.95, 6);
        QTest::newRow("ten seconds") << 10000.0 << 1.0;
    }
    void animationShareFollowsTheClock()
    {
        QFETCH(double, elapsedMs);
        QFETCH(double, share);
        QVERIFY(std::abs(ThumbnailBar::animationShare(0.05f, elapsedMs) - share) < 1e-5);
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("height");
        QTest::newRow("below the smallest") << 200 << 5 << 10;
        QTest::newRow("within") << 200 << 150 << 150;
        QTest::newRow("above the largest") << 200 << 500 << 200;
        QTest::newRow("negative, a very tall one") << 200 << -1 << 200;
        QTest::newRow("lowered largest") << 50 << 100 << 50;
    }
    void sizeLimits()
    {
        QFETCH(int, largest);
        QFETCH(int, asked);
        QFETCH(int, height);
        ThumbnailBar bar;
        bar.setMaxHeight(largest);
        bar.setSize(barWidth, asked);
        QCOMPARE(bar.height(), height);
    }

    // A lower largest height cuts the present one at once but lays nothing out.
    void lowerLargestHeight()
    {
        auto bar = makeBar(3);
        const ThumbnailRect before = bar->thumbnail(1)->target;
        bar->setMaxHeight(60);
        QCOMPARE(bar->height(), 60);
        QCOMPARE(bar->thumbnail(1)->target.w, before.w);
        bar->setSize(barWidth, 100);
        QCOMPARE(bar->height(), 60);
        QCOMPARE(bar->thumbnail(1)->target.w, before.w * 0.6f);
    }

    // New outlines take effect at updateShape: with a flat upper outline at
    // the inner edge every level is as tall as the bar.
    void outlinesTakeEffectAtUpdate()
    {
        auto bar = makeBar(9);
        const ThumbnailLayout &layout = bar->strip().layout();
        const float before = layout.upperOutline().at(1);
        QVERIFY(before < 1);
        BezierCurve flat({0, 1}, {1, 1}, {0, 1}, {1, 1});
        bar->setUpperShape(&flat);
        QCOMPARE(layout.upperOutline().at(1), before);
        bar->updateShape();
        for (float up : layout.upperOutline())
            QCOMPARE(up, 1.0f);
        BezierCurve raised({0, -0.5}, {1, -0.5}, {0, -0.5}, {1, -0.5});
        bar->setLowerShape(&raised);
        bar->updateShape();
        QCOMPARE(layout.lowerOutline().at(0), -0.5f);
        QCOMPARE(bar->thumbnail(4)->target.h, 1.5f);
    }

    void setupLists_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<std::vector<int>>("order");
        QTest::addColumn<std::vector<int>>("sems");
        QTest::addColumn<std::vector<int>>("shown");     // photograph at each position
        QTest::addColumn<std::vector<int>>("shownSems"); // sem at each position
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("groupOffset");
        QTest::newRow("lists of other sizes") << 3 << std::vector<int>{2, 0} << std::vector<int>{5} << range(3) << range(3)
                                              << 1 << 0;
        QTest::newRow("one photograph") << 1 << std::vector<int>{0} << std::vector<int>{7} << range(1)
                                        << std::vector<int>{7} << 0 << 1;
        QTest::newRow("ten photographs") << 10 << range(10) << range(10, 0, 4) << range(10) << range(10, 0, 4) << 5
                                         << 2;
        QTest::newRow("an order that repeats a photograph")
            << 3 << std::vector<int>{0, 0, 1} << range(3, 10) << range(3) << range(3, 10) << 1 << 0;
        QTest::newRow("an order outside the photographs")
            << 3 << std::vector<int>{0, 3, 1} << range(3, 10) << range(3) << range(3, 10) << 1 << 0;
        QTest::newRow("a permutation") << 4 << std::vector<int>{2, 0, 3, 1} << std::vector<int>{10, 30, 0, 20}
                                       << std::vector<int>{2, 0, 3, 1} << std::vector<int>{0, 10, 20, 30} << 2 << 3;
        QTest::newRow("no photographs") << 0 << std::vector<int>{} << std::vector<int>{} << std::vector<int>{}
                                        << std::vector<int>{} << 0 << 1;
    }
    void setupLists()
    {
        QFETCH(int, n);
        QFETCH(std::vector<int>, order);
        QFETCH(std::vector<int>, sems);
        QFETCH(std::vector<int>, shown);
        QFETCH(std::vector<int>, shownSems);
        QFETCH(int, current);
        QFETCH(int, groupOffset);
        auto bar = makeBar(n, order, sems);
        const ThumbnailStrip &strip = bar->strip();
        QCOMPARE(strip.size(), n);
        for (int p = 0; p < n; ++p) {
            QCOMPARE(strip.photoAt(p), shown[std::size_t(p)]);
            QCOMPARE(strip.positionOf(shown[std::size_t(p)]), p);
            QCOMPARE(strip.at(p).sem, shownSems[std::size_t(p)]);
            // Snapped: the first frame shows the layout.
            QCOMPARE(strip.at(p).rect.x, strip.at(p).target.x);
        }
        QCOMPARE(strip.current(), current);
        QCOMPARE(strip.groupOffset(), groupOffset);
    }

    // The rounded base-2 logarithm of the mean sem step; sems that do not
    // grow, and spans as wide as an int allows, keep every shift within 0 ... 31.
    void groupingGuards_data()
    {
        QTest::addColumn<std::vector<int>>("sems");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("groupOffset");
        QTest::newRow("step 1") << range(300) << barWidth << 0;
        QTest::newRow("step 3") << range(300, 0, 3) << barWidth << 2;
        QTest::newRow("step 1000") << range(300, 5, 1000) << barWidth << 10;
        QTest::newRow("decreasing") << range(300, 1000, -3) << barWidth << 0;
        QTest::newRow("constant") << std::vector<int>(300, 42) << barWidth << 0;
        QTest::newRow("negative") << range(300, -100000, 7) << barWidth << 3;
        QTest::newRow("whole int range") << std::vector<int>{INT_MIN, 0, INT_MAX} << barWidth << 31;
        QTest::newRow("no complete level") << range(300) << 100 << 0;
        QTest::newRow("one complete level") << range(300) << 300 << 0;
    }
    void groupingGuards()
    {
        QFETCH(std::vector<int>, sems);
        QFETCH(int, width);
        QFETCH(int, groupOffset);
        const int n = int(sems.size());
        ThumbnailBar bar;
        bar.setSize(width, barHeight);
        bar.setup(n, {}, sems);
        const ThumbnailStrip &strip = bar.strip();
        QCOMPARE(strip.groupOffset(), groupOffset);
        for (int current : {0, 1, n / 3, n / 2, n - 1}) {
            bar.setCurrent(current);
            for (int L = 0; L <= strip.layout().levelCount() + 1; ++L)
                QVERIFY(strip.groupingShift(L) >= 0 && strip.groupingShift(L) <= 31);
            for (int p = 0; p < n; ++p) {
                const ThumbnailStrip::Group &g = strip.group(p);
                QVERIFY(g.leader >= 0 && g.leader < n && strip.group(g.leader).index == 0);
                QVERIFY(std::isfinite(strip.at(p).target.x) && std::isfinite(strip.at(p).target.y));
            }
        }
    }

    // Buckets widen with the distance from the current position: consecutive
    // sems stay apart in the middle, and far out they gather in groups whose
    // members sit in the slot of their leader.
    void groupsCoarsenOutwards()
    {
        auto bar = makeBar(1000, {}, range(1000));
        const ThumbnailStrip &strip = bar->strip();
        QCOMPARE(strip.current(), 500);
        for (int p : {499, 500, 501})
            QCOMPARE(strip.group(p).leader, p);
        const ThumbnailStrip::Group &far = strip.group(900);
        QVERIFY(far.leader != 900);
        QCOMPARE(strip.at(900).level, strip.at(far.leader).level);
        QVERIFY(strip.at(900).level > 1);
        QCOMPARE(strip.at(900).cover, 899);
        QVERIFY(strip.groupingShift(4) > strip.groupingShift(2));
        QCOMPARE(strip.groupingShift(0), 0);
    }

    void shiftCurrentAtTheEnds_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("announced");
        QTest::addColumn<int>("current");
        QTest::newRow("past the last") << 5 << 4 << 1 << QList<int>{4} << 4;
        QTest::newRow("before the first") << 5 << 0 << -1 << QList<int>{0} << 0;
        QTest::newRow("far past the last") << 5 << 2 << INT_MAX << QList<int>{4} << 4;
        QTest::newRow("inside") << 5 << 1 << 2 << QList<int>{3} << 3;
        QTest::newRow("no thumbnails") << 0 << 0 << 1 << QList<int>{} << -1;
    }
    void shiftCurrentAtTheEnds()
    {
        QFETCH(int, n);
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(QList<int>, announced);
        QFETCH(int, current);
        auto bar = makeBar(n);
        bar->setCurrent(start);
        QSignalSpy spy(bar.get(), &ThumbnailBar::currentChanged);
        bar->shiftCurrent(step);
        QCOMPARE(arguments(spy), announced);
        QCOMPARE(bar->current(), current);
    }

    // setCurrent with the current photograph lays nothing out again and says
    // nothing; a click on the current thumbnail still announces it.
    void currentAgain()
    {
        auto bar = makeBar(7);
        settle(*bar);
        QSignalSpy spy(bar.get(), &ThumbnailBar::currentChanged);
        bar->setCurrent(3);
        QVERIFY(!bar->animationStep());
        QCOMPARE(spy.count(), 0);
        const QPoint middle = pixelOf(*bar, 3);
        QVERIFY(bar->mousePress(middle.x(), middle.y(), Qt::LeftButton));
        QVERIFY(bar->mouseRelease(middle.x(), middle.y(), Qt::LeftButton));
        QCOMPARE(arguments(spy), QList<int>{3});
    }

    // Up to 5 pixels from the press a release is a click on the thumbnail;
    // farther the bar drags, and the release only ends the drag.
    void clickOrDrag_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("click");
        QTest::newRow("still") << QPoint(0, 0) << true;
        QTest::newRow("5 pixels") << QPoint(3, 4) << true;
        QTest::newRow("5 pixels sideways") << QPoint(-5, 0) << true;
        QTest::newRow("6 pixels") << QPoint(6, 0) << false;
        QTest::newRow("diagonal, just over") << QPoint(4, 4) << false;
    }
    void clickOrDrag()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, click);
        auto bar = makeBar(9);
        settle(*bar);
        const QPoint side = pixelOf(*bar, 6);
        QSignalSpy chosen(bar.get(), &ThumbnailBar::currentChanged);
        QSignalSpy dragging(bar.get(), &ThumbnailBar::dragging);
        QSignalSpy stopped(bar.get(), &ThumbnailBar::draggingStopped);
        QVERIFY(bar->mousePress(side.x(), side.y(), Qt::LeftButton));
        QVERIFY(bar->mouseMove(side.x() + move.x(), side.y() + move.y(), Qt::LeftButton));
        bar->animationStep();
        QVERIFY(bar->mouseRelease(side.x() + move.x(), side.y() + move.y(), Qt::LeftButton));
        QCOMPARE(arguments(chosen), click ? QList<int>{6} : QList<int>{});
        QCOMPARE(dragging.count(), click ? 0 : 1);
        QCOMPARE(stopped.count(), click ? 0 : 1);
        QVERIFY(!bar->isDragging());
    }

    // Dragging a thumbnail into the middle makes it current as the strip
    // follows; at the release the photograph it stopped on is chosen, so that
    // the view follows too. Meanwhile the strip does not jump back to the
    // current photograph that others keep reporting.
    void dragScrollsTheStrip()
    {
        auto bar = makeBar(9);
        settle(*bar);
        const QPoint from = pixelOf(*bar, 6), middle = pixelOf(*bar, 4);
        QSignalSpy chosen(bar.get(), &ThumbnailBar::currentChanged);
        bar->mousePress(from.x(), from.y(), Qt::LeftButton);
        bar->mouseMove(from.x() - 10, from.y(), Qt::LeftButton);
        bar->mouseMove(middle.x(), middle.y(), Qt::LeftButton);
        QVERIFY(bar->animationStep());
        QCOMPARE(bar->current(), 6);
        bar->setCurrent(4);
        QCOMPARE(bar->current(), 6);
        const ThumbnailRect &dragged = bar->thumbnail(6)->rect;
        QCOMPARE(dragged.x, float(middle.x()) / barWidth * 2 - 1);
        QVERIFY(chosen.isEmpty());
        bar->mouseRelease(middle.x(), middle.y(), Qt::LeftButton);
        QCOMPARE(arguments(chosen), QList<int>{6});
        bar->setCurrent(4);
        QCOMPARE(bar->current(), 4);
    }

    // A drag that starts on the bar but on no thumbnail says so at every move,
    // scrolls nothing, and its release is a click where it ends.
    void dragOffAnyThumbnail()
    {
        auto bar = makeBar(1);
        const QPoint empty(qRound(1.3 / 2 * barWidth), 10);
        QVERIFY(bar->mousePress(empty.x(), empty.y(), Qt::LeftButton));
        QSignalSpy dragging(bar.get(), &ThumbnailBar::dragging);
        QSignalSpy chosen(bar.get(), &ThumbnailBar::currentChanged);
        QSignalSpy emphasized(bar.get(), &ThumbnailBar::emphasizedChanged);
        bar->mouseMove(empty.x() - 20, empty.y(), Qt::LeftButton);
        bar->mouseMove(barWidth / 2, barHeight / 2, Qt::LeftButton);
        QCOMPARE(dragging.count(), 2);
        QCOMPARE(arguments(emphasized), (QList<int>{-1, -1}));
        QVERIFY(!bar->isDragging());
        QVERIFY(!bar->animationStep());
        QVERIFY(bar->mouseRelease(barWidth / 2, barHeight / 2, Qt::LeftButton));
        QCOMPARE(arguments(chosen), QList<int>{0});
    }

    // Dragging the inner edge towards the middle of the view makes either bar taller.
    void resizing_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<int>("edgeY");  // y of the inner edge, from the view's bottom
        QTest::addColumn<int>("towardsMiddle");
        QTest::newRow("bottom bar, upwards") << false << barHeight << 20;
        QTest::newRow("top bar, downwards") << true << viewHeight - barHeight << -20;
    }
    void resizing()
    {
        QFETCH(bool, top);
        QFETCH(int, edgeY);
        QFETCH(int, towardsMiddle);
        auto bar = makeBar(1, {}, {}, top);
        // Off the middle thumbnail, which reaches the inner edge.
        const int x = 700;
        const int band = edgeY + (top ? 3 : -3);
        QSignalSpy resize(bar.get(), &ThumbnailBar::mouseOverResize);
        QVERIFY(bar->mouseMove(x, band, Qt::NoButton));
        QCOMPARE(resize.count(), 1);
        QVERIFY(bar->overResizeBand());
        QVERIFY(bar->mousePress(x, band, Qt::LeftButton));
        QVERIFY(bar->mouseMove(x, band + towardsMiddle, Qt::LeftButton));
        QCOMPARE(bar->height(), barHeight + 20);
        QVERIFY(bar->mouseMove(x, band - towardsMiddle, Qt::LeftButton));
        QCOMPARE(bar->height(), barHeight - 20);
        QSignalSpy chosen(bar.get(), &ThumbnailBar::currentChanged);
        QVERIFY(bar->mouseRelease(x, band, Qt::LeftButton));
        QVERIFY(chosen.isEmpty());
    }

    void visibility_data()
    {
        QTest::addColumn<float>("shift"); // of the member from its cover, in member widths
        QTest::addColumn<float>("visible");
        QTest::newRow("right behind") << 0.0f << 0.0f;
        QTest::newRow("a quarter out") << 0.25f << 0.25f;
        QTest::newRow("beside it") << 1.0f << 1.0f;
    }
    // Group leaders and thumbnails alone in their slot show whole; a group
    // member shows what its cover leaves free; off view nothing shows.
    void visibility()
    {
        QFETCH(float, shift);
        QFETCH(float, visible);
        auto bar = makeBar(200, {}, range(200));
        const ThumbnailStrip &strip = bar->strip();
        int member = -1;
        for (int p = strip.current(); p < strip.size() && member == -1; ++p)
            if (strip.group(p).index == 1 && std::fabs(strip.at(p).rect.x) < 0.8f)
                member = p;
        QVERIFY(member != -1);
        const int leader = strip.group(member).leader;
        QCOMPARE(strip.at(member).cover, leader);
        QCOMPARE(strip.visibility(leader), 1.0f);
        QCOMPARE(strip.visibility(strip.current()), 1.0f);
        ThumbnailRect &r = strip.at(member).rect;
        r = strip.at(leader).rect;
        r.x += shift * r.w;
        QVERIFY(std::fabs(strip.visibility(member) - visible) < 1e-5f);
        r.x = 5;
        QCOMPARE(strip.visibility(member), 0.0f);
    }

    // Texture and shape come from the picture's token as it loads.
    void placeholderUntilTheTextureArrives()
    {
        ThumbnailBar::setPlaceholderTexture(77);
        Thumbnail thumbnail;
        QCOMPARE(thumbnail.texture(), 77u);
        FakeImageToken token(QStringLiteral("thumb.jpg"), 100);
        thumbnail.setPicture(&token);
        QCOMPARE(thumbnail.texture(), 77u);
        token.tex = 5;
        QCOMPARE(thumbnail.texture(), 5u);
        token.tex = 0;
        QCOMPARE(thumbnail.texture(), 77u);
        ThumbnailBar::setPlaceholderTexture(0);
    }

    // A picture that failed shows the placeholder while it may still load,
    // the "cannot load" picture once it is given up, and its own texture
    // should one arrive after all.
    void cannotLoadOnceGivenUp_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<uint>("shown");
        QTest::newRow("never failed") << 0 << 77u;
        QTest::newRow("to be tried again") << LoadFailure::triesBeforeGivingUp - 1 << 77u;
        QTest::newRow("given up") << LoadFailure::triesBeforeGivingUp << 78u;
    }
    void cannotLoadOnceGivenUp()
    {
        QFETCH(int, failures);
        QFETCH(uint, shown);
        ThumbnailBar::setPlaceholderTexture(77);
        Thumbnail::cannotLoadTexture = 78;
        Thumbnail thumbnail;
        FakeImageToken token(QStringLiteral("thumb.jpg"), 100);
        thumbnail.setPicture(&token);
        for (int i = 0; i < failures; ++i)
            token.failure.set(0);
        const uint drawn = thumbnail.texture();
        token.tex = 5;
        const uint arrived = thumbnail.texture();
        ThumbnailBar::setPlaceholderTexture(0);
        Thumbnail::cannotLoadTexture = 0;
        QCOMPARE(drawn, shown);
        QCOMPARE(arrived, 5u);
    }

    void shapeOnceKnown_data()
    {
        QTest::addColumn<float>("shape");
        QTest::addColumn<float>("aspect");
        QTest::newRow("not read yet") << 0.0f << 1.0f;
        QTest::newRow("wide") << 1.5f << 1.5f;
        QTest::newRow("negative") << -2.0f << 1.0f;
        QTest::newRow("not a number") << std::nanf("") << 1.0f;
        QTest::newRow("infinite") << HUGE_VALF << 1.0f;
    }
    void shapeOnceKnown()
    {
        QFETCH(float, shape);
        QFETCH(float, aspect);
        Thumbnail thumbnail;
        QCOMPARE(thumbnail.aspect(), 1.0f);
        FakeImageToken token(QStringLiteral("thumb.jpg"), 100);
        token.shape = shape;
        thumbnail.setPicture(&token);
        QCOMPARE(thumbnail.aspect(), aspect);
    }

    // Plus and minus step the bar that has the input and no other; other keys
    // are not the bars'.
    void plusAndMinus_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<int>("bottomCurrent");
        QTest::addColumn<int>("topCurrent");
        QTest::newRow("plus on the bottom bar") << 0 << int(Qt::Key_Plus) << true << 3 << 2;
        QTest::newRow("minus on the top bar") << 1 << int(Qt::Key_Minus) << true << 2 << 1;
        QTest::newRow("plus on the scene") << 2 << int(Qt::Key_Plus) << false << 2 << 2;
        QTest::newRow("A on the bottom bar") << 0 << int(Qt::Key_A) << false << 2 << 2;
    }
    void plusAndMinus()
    {
        QFETCH(int, target);
        QFETCH(int, key);
        QFETCH(bool, consumed);
        QFETCH(int, bottomCurrent);
        QFETCH(int, topCurrent);
        ThumbnailBars bars;
        for (int b : {ThumbnailBars::bottom, ThumbnailBars::top})
            bars.create(b, barWidth, viewHeight, 0.2f)->setup(5, {}, {});
        QCOMPARE(bars.keyPress(target, key), consumed);
        QCOMPARE(bars.bar(ThumbnailBars::bottom)->current(), bottomCurrent);
        QCOMPARE(bars.bar(ThumbnailBars::top)->current(), topCurrent);
    }

    // The wheel steps the bar that has the input by whole notches of 120
    // eighths of a degree, gathering parts of a notch until they make one;
    // turning the other way drops the parts gathered, and a turn with no
    // vertical part moves nothing.
    void wheelSteps_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("chosen");
        const int bottom = ThumbnailBars::bottom, top = ThumbnailBars::top;
        QTest::newRow("a notch away") << bottom << QList<int>{120} << QList<int>{3};
        QTest::newRow("a notch back") << bottom << QList<int>{-120} << QList<int>{1};
        QTest::newRow("a notch on the top bar") << top << QList<int>{-120} << QList<int>{1};
        QTest::newRow("sideways only") << bottom << QList<int>{0, 0} << QList<int>{};
        QTest::newRow("three thirds") << bottom << QList<int>{40, 40, 40} << QList<int>{3};
        QTest::newRow("two halves back") << bottom << QList<int>{-60, -60} << QList<int>{1};
        QTest::newRow("sideways between halves") << bottom << QList<int>{60, 0, 60} << QList<int>{3};
        QTest::newRow("fine steps") << bottom << QList<int>{15, 15, 15, 15, 15, 15, 15, 15, 15} << QList<int>{3};
        QTest::newRow("two notches at once") << bottom << QList<int>{240} << QList<int>{4};
        QTest::newRow("back and forth") << bottom << QList<int>{80, -40, 80} << QList<int>{};
        QTest::newRow("turned back") << bottom << QList<int>{-100, 60, 60} << QList<int>{3};
        QTest::newRow("past the end") << bottom << QList<int>{120, 120, 120} << QList<int>{3, 4, 4};
    }
    void wheelSteps()
    {
        QFETCH(int, target);
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, chosen);
        ThumbnailBars bars;
        for (int b : {ThumbnailBars::bottom, ThumbnailBars::top})
            bars.create(b, barWidth, viewHeight, 0.2f)->setup(5, {}, {});
        ThumbnailBar &bar = *bars.bar(target), &other = *bars.bar(1 - target);
        QSignalSpy steps(&bar, &ThumbnailBar::currentChanged);
        QSignalSpy otherSteps(&other, &ThumbnailBar::currentChanged);
        for (int delta : deltas)
            QVERIFY(bars.wheel(target, delta));
        QCOMPARE(arguments(steps), chosen);
        QCOMPARE(bar.current(), chosen.isEmpty() ? 2 : chosen.back());
        QCOMPARE(otherSteps.count(), 0);
        // Elsewhere the wheel is not the bars'.
        QVERIFY(!bars.wheel(2, 120));
        QCOMPARE(arguments(steps), chosen);
    }

    // A settled bar reports its visibility once; only a change is reported again.
    void visibilityReportedOnChange()
    {
        auto bar = makeBar(50, {}, range(50));
        QSignalSpy reports(bar.get(), &ThumbnailBar::thumbnailsVisibilityChanged);
        QVERIFY(!bar->animationStep());
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.at(0).at(0).value<std::vector<float>>().size(), 50u);
        for (int i = 0; i < 10; ++i)
            QVERIFY(!bar->animationStep());
        QCOMPARE(reports.count(), 1);
        bar->setCurrent(10);
        QVERIFY(bar->animationStep());
        QCOMPARE(reports.count(), 2);
        settle(*bar);
        const int settled = int(reports.count());
        for (int i = 0; i < 10; ++i)
            QVERIFY(!bar->animationStep());
        QCOMPARE(reports.count(), settled);
    }

    // Positions stay inside: the strip shows photographs 3 1 4 0 2, and
    // every signal and slot speaks of photographs.
    void photographsAtTheBoundary()
    {
        const std::vector<int> order{3, 1, 4, 0, 2};
        auto bar = makeBar(5, order, {30, 10, 40, 0, 20});
        settle(*bar);
        QCOMPARE(bar->current(), 4);
        bar->setCurrent(0);
        QCOMPARE(bar->strip().current(), 3);
        QCOMPARE(bar->current(), 0);

        QSignalSpy chosen(bar.get(), &ThumbnailBar::currentChanged);
        QSignalSpy emphasized(bar.get(), &ThumbnailBar::emphasizedChanged);
        QSignalSpy reports(bar.get(), &ThumbnailBar::thumbnailsVisibilityChanged);
        settle(*bar);
        const QPoint first = pixelOf(*bar, 3);
        bar->mouseMove(first.x(), first.y(), Qt::NoButton);
        QCOMPARE(arguments(emphasized), QList<int>{3});
        QCOMPARE(bar->emphasized(), 3);
        bar->mousePress(first.x(), first.y(), Qt::LeftButton);
        bar->mouseRelease(first.x(), first.y(), Qt::LeftButton);
        QCOMPARE(arguments(chosen), QList<int>{3});
        QCOMPARE(bar->strip().current(), 0);
        bar->shiftCurrent(2);
        QCOMPARE(arguments(chosen), (QList<int>{3, 4}));

        settle(*bar);
        const std::vector<float> last = reports.last().at(0).value<std::vector<float>>();
        QCOMPARE(last.size(), order.size());
        for (int p = 0; p < 5; ++p)
            QCOMPARE(last[std::size_t(order[std::size_t(p)])], bar->strip().visibility(p));
        bar->setEmphasized(2);
        QCOMPARE(bar->emphasized(), 2);
        bar->setEmphasizedPreview(true);
        bar->setEmphasized(-2);
        QCOMPARE(bar->emphasized(), -1);
        QVERIFY(!bar->emphasizedPreview());
    }

    // Of 10,000 thumbnails a frame draws only those on the view that show
    // pixels of their own: far fewer than all.
    void framesDrawWhatShows()
    {
        auto bar = makeBar(10000, {}, range(10000));
        settle(*bar);
        const ThumbnailStrip &strip = bar->strip();
        const std::vector<int> &drawn = bar->drawnPositions();
        bar->prepareDraw(0, viewHeight);
        QVERIFY(!drawn.empty());
        QVERIFY2(drawn.size() < 2000, qPrintable(QString::number(drawn.size())));
        QVERIFY(std::find(drawn.begin(), drawn.end(), strip.current()) != drawn.end());
        for (int p : drawn)
            QVERIFY(std::fabs(strip.at(p).rect.x) < 1 + strip.at(p).rect.w);
        // Every group leader on the view is drawn.
        for (int p = 0; p < strip.size(); ++p)
            if (strip.group(p).index == 0 && std::fabs(strip.at(p).rect.x) < 0.9f)
                QVERIFY(std::find(drawn.begin(), drawn.end(), p) != drawn.end());
    }
};

TORVEX_REGISTER_TEST(TestThumbnailBar);
#include "tst_ThumbnailBar.moc"
