// The viewer's own frame of the sample from the start camera, which is the
// first photograph's: inside that photograph's rectangle the photograph
// itself, projected from its own camera; around it the CPU renderer's picture
// of the same mesh, seen as the viewer must see it: a 48 degree vertical field
// of view over the whole view, unlit vertex colours, the index's background.
// Run through the main window's host command, as a host would, once for the
// polygon model and once for the Tessary one. Over the view the two thumbnail
// bars: the ground photographs at the bottom, the aerial ones at the top, the
// current photograph's thumbnail in the middle of each. And the time filter on
// the same frame: moved back to the sample's first day, the main window's
// slider turns a photograph of a later day faint red and shows the filter's date.
// The navigation pad covers a corner of the view; the minimap is hidden.
#include "TestRegistry.h"

#include "ViewerWindow.h"

#include "KeepsWorking.h"
#include "RestingFrame.h"

#include <PhotoMark.h>
#include <SampleGenerator.h>
#include <SamplePlace.h>
#include <SoftwareRenderer.h>
#include <ViewerCamera.h>

#include <dataset/PhotoMetadata.h>

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/bars/ThumbnailBar.h>
#include <photos/overlays/minimap.h>
#include <photos/overlays/slider.h>
#include <scene/GLWidget.h>
#include <scene/SceneSurfaceFormat.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <Controller.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPolygonF>
#include <QScopeGuard>
#include <QSlider>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr quint64 testSeed = 7;
constexpr double viewerFieldOfView = 48.0;
// Largest channel difference of a pixel that still counts as the same colour:
// rasterisation rules and colour rounding differ a little between the two.
constexpr int colourTolerance = 12;
constexpr double requiredShare = 0.95;
// The photograph against the frame inside its rectangle, taken down to the
// photograph's size: a JPEG of the same view, partly hidden by the model, so a
// looser tolerance and share. On the sample about 0.87 match; with the
// photograph drawn mirrored about 0.59.
constexpr int photoTolerance = 24;
constexpr double requiredPhotoShare = 0.75;
// Mouse moves over the view, each drawing a frame, at a hand's pace: every
// one of those frames is slow.
constexpr int mouseMoves = 150;
constexpr int movePaceMs = 60;
// The same cut drawn twice gives the same picture.
constexpr double restedShare = 0.999;
// Thumbnails against their files, inside their drawn rectangles: the texture
// is a reduced decode, filtered down further on the way.
constexpr double requiredThumbnailShare = 0.9;

// Share of the pixels of two pictures of one size that have the same colour,
// leaving out those inside `skipped`.
double sameShare(const QImage &a, const QImage &b, const QRegion &skipped = QRegion(), int tolerance = colourTolerance)
{
    qint64 same = 0, compared = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (skipped.contains(QPoint(x, y)))
                continue;
            ++compared;
            same += std::abs(qRed(la[x]) - qRed(lb[x])) <= tolerance && std::abs(qGreen(la[x]) - qGreen(lb[x])) <= tolerance
                    && std::abs(qBlue(la[x]) - qBlue(lb[x])) <= tolerance;
        }
    }
    return compared ? double(same) / compared : 1.0;
}

// Where the photograph of `pose`, projected at `depth` in front of it, shows
// in a view of `size` looking through the same pose with the viewer's field of view.
QRect photoRectangle(const korm::Shotd &pose, double depth, QSize size)
{
    const double focal = size.height() / 2.0 / std::tan(viewerFieldOfView / 2 * M_PI / 180);
    QPolygonF corners;
    for (const korm::Point3d &corner : pose.imageRectangle(depth))
        corners << QPointF(size.width() / 2.0 + focal * corner.x / -corner.z,
                           size.height() / 2.0 - focal * corner.y / -corner.z);
    return corners.boundingRect().toRect();
}

// Empty when at least `required` of the pixels of `drawn` match `expected`,
// those inside `skipped` left out; otherwise both are saved under the
// temporary folder as `name`-*.png and the text says how many matched.
QString mismatch(const QImage &drawn, const QImage &expected, double required, const QString &name,
                 const QRegion &skipped = QRegion())
{
    const double share = sameShare(drawn, expected, skipped);
    if (share >= required)
        return {};
    const QString stem = QDir::temp().filePath(name);
    drawn.save(stem + QStringLiteral("-viewer.png"));
    expected.save(stem + QStringLiteral("-expected.png"));
    return QStringLiteral("%1% of the pixels match (%2 x %3 view); frames saved as %4-*.png")
        .arg(share * 100, 0, 'f', 1)
        .arg(drawn.width())
        .arg(drawn.height())
        .arg(stem);
}

// Whether the view stops drawing frames by itself: a second passes without a
// frame of the patch pipeline. A busy machine may delay the last frames,
// hence the longer deadline.
bool quietsDown()
{
    constexpr int quietMs = 1000, timeoutMs = 20000;
    const tessary::Controller &patches = tessary::Controller::instance();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int frame = patches.frame;
        QTest::qWait(quietMs);
        if (patches.frame == frame)
            return true;
    }
    return false;
}

// Sums of each channel over the pixels where two frames differ, leaving out the rows in `skipped`.
struct ChangedPixels {
    qint64 count = 0, compared = 0;
    double before[3] = {0, 0, 0}, after[3] = {0, 0, 0};
    double ratio(int channel) const { return before[channel] > 0 ? after[channel] / before[channel] : 0; }
};

ChangedPixels changedPixels(const QImage &before, const QImage &after, int skippedTop, int skippedBottom)
{
    ChangedPixels changed;
    for (int y = 0; y < before.height(); ++y) {
        if (y >= skippedTop && y <= skippedBottom)
            continue;
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            ++changed.compared;
            const int ca[3] = {qRed(a), qGreen(a), qBlue(a)}, cb[3] = {qRed(b), qGreen(b), qBlue(b)};
            if (std::abs(ca[0] - cb[0]) <= colourTolerance && std::abs(ca[1] - cb[1]) <= colourTolerance
                && std::abs(ca[2] - cb[2]) <= colourTolerance)
                continue;
            ++changed.count;
            for (int c = 0; c < 3; ++c) {
                changed.before[c] += ca[c];
                changed.after[c] += cb[c];
            }
        }
    }
    return changed;
}

bool isYellow(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60; }

int yellowPixels(const QImage &frame, int top, int bottom)
{
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, frame.height() - 1); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += isYellow(frame.pixel(x, y));
    return count;
}

// Where the thumbnail of a bar's photograph is drawn in a view of `size`, as
// the picture's rows count (top first).
QRect drawnRectangle(const ThumbnailBar &bar, int photo, bool top, QSize size)
{
    const Thumbnail &thumbnail = *bar.thumbnail(photo);
    const Thumbnail::Fit fit = thumbnail.fit(bar.strip().layout().slotAspect);
    const ThumbnailRect &r = thumbnail.rect;
    const auto column = [&](float x) { return qRound((x + 1) / 2 * size.width()); };
    // Pixels from the bar's outer edge.
    const auto fromEdge = [&](float y) { return qRound((y + 1) / 2 * bar.height()); };
    const int outer = fromEdge(r.y - fit.hh), inner = fromEdge(r.y + fit.hh);
    const int left = column(r.x - fit.hw), right = column(r.x + fit.hw);
    return top ? QRect(QPoint(left, outer), QPoint(right - 1, inner - 1))
               : QRect(QPoint(left, size.height() - inner), QPoint(right - 1, size.height() - outer - 1));
}

// Empty when the middle of the drawn rectangle shows the picture of `file`
// taken to the rectangle's size; else what differs.
QString unlikeItsThumbnail(const QImage &drawn, const QRect &rectangle, const QString &file, const QString &name)
{
    const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32).scaled(
        rectangle.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shown = drawn.copy(rectangle);
    // The edges blend into their neighbours: the middle three quarters count.
    const QRect middle = QRect(QPoint(0, 0), rectangle.size()).adjusted(rectangle.width() / 8, rectangle.height() / 8,
                                                                       -rectangle.width() / 8, -rectangle.height() / 8);
    const QRect outside(QPoint(0, 0), rectangle.size());
    QImage a = shown.copy(middle), b = expected.copy(middle);
    const double share = sameShare(a, b, QRect(), photoTolerance);
    if (share >= requiredThumbnailShare && outside.contains(middle))
        return {};
    const QString stem = QDir::temp().filePath(name);
    a.save(stem + QStringLiteral("-drawn.png"));
    b.save(stem + QStringLiteral("-file.png"));
    return QStringLiteral("%1% of the thumbnail match its file in %2 x %3 at %4, %5; saved as %6-*.png")
        .arg(share * 100, 0, 'f', 1)
        .arg(rectangle.width())
        .arg(rectangle.height())
        .arg(rectangle.x())
        .arg(rectangle.y())
        .arg(stem);
}

// The corners of a view of `size` that the navigation pad and a shown
// minimap cover, top row first, with a margin for points drawn on their edges.
QRegion overlayCorners(QSize size)
{
    constexpr int margin = 6;
    const scene_renderer &scene = scene_renderer::instance();
    std::vector<ViewRect> shown{scene.overlays().navigationSlider()->rect()};
    if (scene.overlays().minimapWidget()->isVisible())
        shown.push_back(scene.overlays().minimapWidget()->rect());
    QRegion corners;
    for (const ViewRect &r : shown)
        corners += QRect(r.x, size.height() - r.y - r.height, r.width, r.height)
                       .adjusted(-margin, -margin, margin, margin);
    return corners;
}

// The part of `shown`, a region of the view, that falls into `picture` when
// the view's `rectangle` is taken to the picture's size and cut to `visible`.
QRegion inPicture(const QRegion &shown, const QRect &rectangle, QSize picture, const QRect &visible)
{
    const double sx = double(picture.width()) / rectangle.width(), sy = double(picture.height()) / rectangle.height();
    QRegion part;
    for (const QRect &r : shown) {
        const QRect moved = r.translated(-rectangle.topLeft());
        part += QRectF(moved.x() * sx, moved.y() * sy, moved.width() * sx, moved.height() * sy).toAlignedRect();
    }
    return part.intersected(visible).translated(-visible.topLeft());
}

QRgb backgroundColour()
{
    const auto &c = GlobalOptions::backgroundColor;
    return qRgb(qRound(c[0] * 255), qRound(c[1] * 255), qRound(c[2] * 255));
}

}

class tst_ViewerFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void viewerDrawsTheStartCameraView_data();
    void viewerDrawsTheStartCameraView();
    void detailComesBackOnceTheViewRests_data();
    void detailComesBackOnceTheViewRests();
    void timeFilterFadesLaterDays();
    void thumbnailBarsShowTheirPhotographs();
    void cleanupTestCase();

private:
    // Loads the index and hides the minimap (key M), which would cover the
    // photograph's mark; the view, or null when it shows no dataset in time.
    GLWidget *loadWithoutMinimap(const QString &index);
    // The CPU renderer's picture of the sample from its start camera, as the
    // viewer must show it in a view of that size.
    QImage placePicture(QSize size) const;
    // Empty when `drawn` shows the start view: the first photograph inside its
    // rectangle, the place around it; else what differs.
    QString unlikeTheStartView(const QImage &drawn, const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<SampleGenerator> m_generator;
    std::unique_ptr<MainWindow> m_window;
};

void tst_ViewerFrame::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_generator = std::make_unique<SampleGenerator>(SampleOptions{testSeed, true});
    QString error;
    QVERIFY2(m_generator->run(m_dir.path(), error), qPrintable(error));

    m_window = shownViewerWindow();
    QVERIFY(m_window);
}

GLWidget *tst_ViewerFrame::loadWithoutMinimap(const QString &index)
{
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(index));
    GLWidget *view = m_window->view();
    if (!QTest::qWaitFor([view] { return view->isRendering(); }, 60000))
        return nullptr;
    QTest::keyClick(view, Qt::Key_M);
    return scene_renderer::instance().overlays().minimapWidget()->isVisible() ? nullptr : view;
}

QImage tst_ViewerFrame::placePicture(QSize size) const
{
    const korm::Shotd &start = m_generator->cameras().photos().front().camera;
    const SamplePlace place(testSeed, m_generator->cellSize());
    SoftwareRenderer renderer(size.width(), size.height(), backgroundColour());
    renderer.render(place.mesh(), viewerCamera(start, size.width(), size.height(), viewerFieldOfView));
    return renderer.image();
}

QString tst_ViewerFrame::unlikeTheStartView(const QImage &drawn, const QString &name) const
{
    const SamplePhoto &first = m_generator->cameras().photos().front();
    const QImage photo = QImage(m_dir.filePath(SampleGenerator::photoPath(first))).convertToFormat(QImage::Format_RGB32);
    const QRect rectangle = photoRectangle(first.camera, first.depth, drawn.size());
    // The whole top edge of the photograph lies in the view, where the mark is.
    if (!QRect(QPoint(0, 0), drawn.size()).contains(QRect(rectangle.topLeft(), QSize(rectangle.width(), 1))))
        return QStringLiteral("the photograph's rectangle leaves the view");

    // The minimap and the pad are drawn over the place.
    const QRegion overlays = overlayCorners(drawn.size());
    const QString aroundIt =
        mismatch(drawn, placePicture(drawn.size()), requiredShare, name, overlays + QRegion(rectangle));
    if (!aroundIt.isEmpty())
        return QStringLiteral("around the photograph: ") + aroundIt;

    // Inside: the frame taken down to the photograph's size. The model hides
    // part of the rectangle, but from the photograph's own camera it shows
    // what the photograph shows.
    const QImage inside = drawn.copy(rectangle).scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect visible = rectangle.intersected(QRect(QPoint(0, 0), drawn.size())).translated(-rectangle.topLeft());
    const QRect visibleInPhoto(visible.left() * photo.width() / rectangle.width(),
                               visible.top() * photo.height() / rectangle.height(),
                               visible.width() * photo.width() / rectangle.width(),
                               visible.height() * photo.height() / rectangle.height());
    const QImage seen = inside.copy(visibleInPhoto);
    const QRegion hidden = inPicture(overlays, rectangle, photo.size(), visibleInPhoto);
    const double share = sameShare(seen, photo.copy(visibleInPhoto), hidden, photoTolerance);
    const double mirroredShare = sameShare(seen, photo.mirrored(true, false).copy(visibleInPhoto), hidden, photoTolerance);
    if (share < requiredPhotoShare || mirroredShare >= requiredPhotoShare) {
        const QString stem = QDir::temp().filePath(name);
        inside.save(stem + QStringLiteral("-inside.png"));
        return QStringLiteral("inside the photograph %1% match it, %2% its mirror image; saved as %3-inside.png")
            .arg(share * 100, 0, 'f', 1)
            .arg(mirroredShare * 100, 0, 'f', 1)
            .arg(stem);
    }
    // The mark stands at the top left corner of the rectangle, not at the top right.
    const QPointF scale(double(rectangle.width()) / photo.width(), double(rectangle.height()) / photo.height());
    const QPoint markAt = PhotoMark::leftBar(photo.size()).center();
    const QPoint inView(rectangle.left() + int(markAt.x() * scale.x()), rectangle.top() + int(markAt.y() * scale.y()));
    const QPoint mirrored(rectangle.right() - int(markAt.x() * scale.x()), inView.y());
    const auto isMark = [&](const QPoint &p) {
        const QRgb c = drawn.pixel(p), m = PhotoMark::color().rgb();
        return std::abs(qRed(c) - qRed(m)) <= photoTolerance && std::abs(qGreen(c) - qGreen(m)) <= photoTolerance
               && std::abs(qBlue(c) - qBlue(m)) <= photoTolerance;
    };
    if (!isMark(inView) || isMark(mirrored))
        return QStringLiteral("the photograph's mark is not at its top left corner");
    return {};
}

void tst_ViewerFrame::viewerDrawsTheStartCameraView_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("polygon model") << QStringLiteral("sample.qdx");
    QTest::newRow("Tessary model") << QStringLiteral("sample-tessary.qdx");
}

void tst_ViewerFrame::viewerDrawsTheStartCameraView()
{
    QFETCH(QString, index);

    GLWidget *view = loadWithoutMinimap(index);
    QVERIFY(view);
    const QImage drawn = restingFrame(view);
    QVERIFY2(!drawn.isNull(), "the view did not come to rest");
    // At rest the current photograph is sharp: its full image is on the graphics card.
    const ImageCollectionRenderer *photos = scene_renderer::instance().photos().activeRenderer();
    QVERIFY(photos);
    QCOMPARE(photos->current(), 0);
    QVERIFY(photos->imageToken(0)->isOnGpu());

    const QImage expected = placePicture(drawn.size());
    // The picture shows the place, not mostly background, so matching it means something.
    QImage empty(expected.size(), QImage::Format_RGB32);
    empty.fill(backgroundColour());
    QVERIFY(sameShare(expected, empty) < 0.7);

    const QString unlike = unlikeTheStartView(drawn, QStringLiteral("torvex-frame-") + QFileInfo(index).baseName());
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));

    // Settled with every photograph loaded, the view draws nothing more.
    const QString working = keepsWorking(view);
    QVERIFY2(working.isEmpty(), qPrintable(working));
}

void tst_ViewerFrame::detailComesBackOnceTheViewRests_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("hover moves") << Qt::NoButton;
    QTest::newRow("drag there and back") << Qt::LeftButton;
}

// Mouse moves over the view, each drawing a frame, out and back to where they
// started: hovering leaves the camera where it is, a drag turns it and back.
// Once the view rests it shows the same detail as after the load (the drag's
// turns leave a few pixels' rounding), then stops drawing.
void tst_ViewerFrame::detailComesBackOnceTheViewRests()
{
    QFETCH(Qt::MouseButton, button);
    GLWidget *view = loadWithoutMinimap(QStringLiteral("sample-tessary.qdx"));
    QVERIFY(view);
    const QImage loaded = restingFrame(view);
    QVERIFY2(!loaded.isNull(), "the view did not come to rest after the load");

    const QPointF start(view->width() / 4, view->height() / 2);
    const auto send = [view](QEvent::Type type, const QPointF &at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), changed, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const scene_renderer &scene = scene_renderer::instance();
    const korm::Matrix44f startTurn = scene.navigator().cameraController()->current().rotation;
    bool turned = false;
    if (button != Qt::NoButton)
        send(QEvent::MouseButtonPress, start, button, button);
    for (int i = 0; i < mouseMoves; ++i) {
        const int step = i < mouseMoves / 2 ? i + 1 : mouseMoves - 1 - i;
        send(QEvent::MouseMove, start + QPointF(2 * step, 0), Qt::NoButton, button);
        turned = turned || scene.navigator().cameraController()->current().rotation != startTurn;
        QTest::qWait(movePaceMs);
    }
    QCOMPARE(turned, button != Qt::NoButton);
    if (button != Qt::NoButton)
        send(QEvent::MouseButtonRelease, start, button, Qt::NoButton);
    const QImage rested = restingFrame(view);
    QVERIFY2(!rested.isNull(), "the view did not come to rest after the moves");
    const QString unlikeLoad = mismatch(rested, loaded, restedShare, QStringLiteral("torvex-rested"));
    QVERIFY2(unlikeLoad.isEmpty(), qPrintable(unlikeLoad));
    // The load may follow others in this process: the place's own picture
    // shows that both frames have the full detail.
    const QString unlikePlace = unlikeTheStartView(rested, QStringLiteral("torvex-rested-place"));
    QVERIFY2(unlikePlace.isEmpty(), qPrintable(unlikePlace));

    QVERIFY2(quietsDown(), "the view kept drawing frames of the rested view");
}

// The sample's ground photographs, two a day over four days, are the bottom
// collection, which the filter works on. The view goes straight to one of
// the last day facing the monument and is drawn without filter, then with
// the slider one step from its start, which keeps the first day only.
void tst_ViewerFrame::timeFilterFadesLaterDays()
{
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(QStringLiteral("sample.qdx")));
    GLWidget *view = m_window->view();
    QVERIFY2(!restingFrame(view).isNull(), "the view did not come to rest after the load");
    scene_renderer &scene = scene_renderer::instance();
    // Straight to the photograph rather than gliding there.
    const bool animated = scene.navigator().animatedMoves();
    if (animated)
        QTest::keyClick(view, Qt::Key_I);
    const auto restoreMoves = qScopeGuard([&] {
        if (scene.navigator().animatedMoves() != animated)
            QTest::keyClick(view, Qt::Key_I);
    });
    QVERIFY(!scene.navigator().animatedMoves());

    std::vector<SamplePhoto> ground;
    for (const SamplePhoto &photo : m_generator->cameras().photos())
        if (photo.collection == 0)
            ground.push_back(photo);
    const QDate firstDay = parsePhotoTime(ground.front().time).date();
    const int later = int(ground.size()) - 2;
    QVERIFY(parsePhotoTime(ground[size_t(later)].time).date() > firstDay);
    m_window->read_message(QStringLiteral("RELOAD_IMAGES %1").arg(later));
    const QImage unfiltered = restingFrame(view);
    QVERIFY2(!unfiltered.isNull(), "the view did not come to rest on the photograph");
    const ImageCollectionRenderer *photos = scene.photos().activeRenderer();
    QVERIFY(photos);
    QCOMPARE(photos->photoCount(), int(ground.size()));
    QCOMPARE(photos->current(), later);

    auto *slider = m_window->findChild<QSlider *>(QStringLiteral("timeFilter"));
    QVERIFY(slider && slider->isEnabled());
    QCOMPARE(slider->value(), 9);
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 1);
    QVERIFY(scene.timeFilterActive());
    const QImage filtered = restingFrame(view);
    QVERIFY2(!filtered.isNull(), "the view did not come to rest with the filter");

    // The first day's photographs pass, every later one is filtered out; the
    // date shown is the first day's last photograph's.
    QVERIFY(photos->filterEnabled());
    QDateTime lastOfFirstDay;
    for (int i = 0; i < int(ground.size()); ++i) {
        const QDateTime taken = parsePhotoTime(ground[size_t(i)].time);
        QCOMPARE(photos->passesFilter(i), taken.date() == firstDay);
        if (taken.date() == firstDay && taken > lastOfFirstDay)
            lastOfFirstDay = taken;
    }
    QCOMPARE(scene.collectionTimeText(), lastOfFirstDay.toString(Qt::TextDate));

    // The photograph fills most of the view: faint, it lets the scene behind
    // through, and what it adds is red. The scene behind is the place it
    // shows, so red stays as it was while green and blue drop by about a
    // sixth (0.8 of the scene plus 0.2 times 0.2 of the photograph); drawn
    // opaque in red they would drop by four fifths. Measured: 0.98, 0.87, 0.83.
    const int textTop = GLWidget::infoLineY(view->width(), 0) - 20;
    const int textBottom = GLWidget::infoLineY(view->width(), 3) + 6;
    const ChangedPixels changed = changedPixels(unfiltered, filtered, textTop, textBottom);
    const QString figures = QStringLiteral("%1 of %2 pixels changed; red x %3, green x %4, blue x %5")
                                .arg(changed.count)
                                .arg(changed.compared)
                                .arg(changed.ratio(0), 0, 'f', 3)
                                .arg(changed.ratio(1), 0, 'f', 3)
                                .arg(changed.ratio(2), 0, 'f', 3);
    const auto faded = [&](int channel) { return changed.ratio(channel) > 0.72 && changed.ratio(channel) < 0.92; };
    if (changed.count < changed.compared / 4 || std::abs(changed.ratio(0) - 1) > 0.07 || !faded(1) || !faded(2)) {
        unfiltered.save(QDir::temp().filePath(QStringLiteral("torvex-time-unfiltered.png")));
        filtered.save(QDir::temp().filePath(QStringLiteral("torvex-time-filtered.png")));
        QFAIL(qPrintable(figures + QStringLiteral("; frames saved as torvex-time-*.png")));
    }
    qDebug().noquote() << figures;

    // The date line, in yellow, only while the filter is on.
    const int dateTop = GLWidget::infoLineY(view->width(), 3) - 18, dateBottom = textBottom;
    QVERIFY(yellowPixels(filtered, dateTop, dateBottom) > yellowPixels(unfiltered, dateTop, dateBottom) + 50);

    // F7 in the view lifts the filter and puts the slider back at its last
    // step: the frame is the unfiltered one again.
    QTest::keyClick(view, Qt::Key_F7);
    QVERIFY(!scene.timeFilterActive());
    QCOMPARE(slider->value(), 9);
    const QImage restored = restingFrame(view);
    QVERIFY2(!restored.isNull(), "the view did not come to rest without the filter");
    QVERIFY(sameShare(restored, unfiltered) >= restedShare);
}

// Each bar shows its current photograph's thumbnail in the middle at the
// bar's full height, and the next ones smaller towards the side; settled with
// both bars shown the viewer rests. A click on a side thumbnail makes its
// photograph current: the camera jumps there, and the bar glides until the
// photograph sits in the middle.
void tst_ViewerFrame::thumbnailBarsShowTheirPhotographs()
{
    GlobalOptions::barHeights = {0.2f, 0.2f};
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(QStringLiteral("sample.qdx")));
    GLWidget *view = m_window->view();
    QImage drawn = restingFrame(view);
    QVERIFY2(!drawn.isNull(), "the view did not come to rest after the load");
    const scene_renderer &scene = scene_renderer::instance();
    for (int b : {0, 1}) {
        const ThumbnailBar *bar = scene.photos().bars().bar(b);
        const ImageCollectionRenderer *photos = scene.photos().renderer(b);
        QVERIFY(bar && photos);
        QCOMPARE(bar->height(), int(0.2f * view->height()));
        QCOMPARE(bar->current(), photos->current());
        const int current = bar->strip().current();
        const int last = std::min(current + 2, bar->strip().size() - 1);
        QVERIFY(last > current);
        int previousHeight = bar->height() + 1;
        for (int p = current; p <= last; ++p) {
            const int photo = bar->strip().photoAt(p);
            const QRect rectangle = drawnRectangle(*bar, photo, b == 1, drawn.size());
            if (p == current) {
                QVERIFY(std::abs(rectangle.center().x() - drawn.width() / 2) <= 1);
                QVERIFY(std::abs(rectangle.height() - bar->height()) <= 1);
            }
            QVERIFY(rectangle.height() < previousHeight);
            previousHeight = rectangle.height();
            // The navigation pad may lie over a thumbnail near the corner.
            if (overlayCorners(drawn.size()).intersects(rectangle))
                continue;
            const QString unlike = unlikeItsThumbnail(drawn, rectangle, photos->thumbnailToken(photo)->source(),
                                                      QStringLiteral("torvex-bar%1-position%2").arg(b).arg(p));
            QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
        }
    }
    const QString working = keepsWorking(view);
    QVERIFY2(working.isEmpty(), qPrintable(working));

    // Jumps instead of animated moves, so that the camera reaches the photograph.
    QTest::keyClick(view, Qt::Key_I);
    QVERIFY(!scene.navigator().animatedMoves());
    const ThumbnailBar &bottom = *scene.photos().bars().bar(0);
    const int side = bottom.strip().photoAt(bottom.strip().current() + 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, drawnRectangle(bottom, side, false, drawn.size()).center());
    drawn = restingFrame(view);
    QTest::keyClick(view, Qt::Key_I);
    QVERIFY2(!drawn.isNull(), "the view did not come to rest after the click");
    QCOMPARE(bottom.current(), side);
    QCOMPARE(scene.photos().renderer(0)->current(), side);
    const QRect middle = drawnRectangle(bottom, side, false, drawn.size());
    QVERIFY(std::abs(middle.center().x() - drawn.width() / 2) <= 1);
    const QString unlike = unlikeItsThumbnail(drawn, middle, scene.photos().renderer(0)->thumbnailToken(side)->source(),
                                              QStringLiteral("torvex-bar-clicked"));
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
    GlobalOptions::barHeights = {0, 0};
}

void tst_ViewerFrame::cleanupTestCase()
{
    if (m_window)
        m_window->read_message(QStringLiteral("CLOSE"));
    m_window.reset();
}

TORVEX_REGISTER_TEST(tst_ViewerFrame);
#include "tst_ViewerFrame.moc"
