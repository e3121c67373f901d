// The minimap of the sample in the viewer's own frame: its corner shows the
// part of the sample's map picture around the photographs, with a blue dot
// for every photograph where the map picture has it, and dragging onto a dot
// takes the camera to that photograph. Loaded through the main window's host
// command, as a host would.
#include "TestRegistry.h"

#include "ViewerWindow.h"

#include "RestingFrame.h"

#include <SampleGenerator.h>

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/overlays/minimap.h>
#include <scene/GLWidget.h>
#include <scene/SceneSurfaceFormat.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr quint64 testSeed = 7;
// The map picture taken down to the minimap by the graphics card and by the
// toolkit's smooth scaling: close, not equal. On the sample nearly every
// pixel matches; upside down about 70 percent do.
constexpr int mapTolerance = 24;
constexpr double requiredMapShare = 0.95;
// A dot's blue stands this far above its red and green; the map's bluest
// roofs and the sky stay well below.
constexpr int dotBlueness = 80;

bool isDotBlue(QRgb c)
{
    return qBlue(c) - std::max(qRed(c), qGreen(c)) > dotBlueness;
}

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= mapTolerance && std::abs(qGreen(a) - qGreen(b)) <= mapTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= mapTolerance;
}

// The minimap's square in the frame, top row first.
QRect minimapSquare(const minimap &map, int frameHeight)
{
    const ViewRect r = map.rect();
    return QRect(r.x, frameHeight - r.y - r.height, r.width, r.height);
}

// Where the map picture puts a place, in the frame: its pixel of the map
// picture within the part cut for the minimap, stretched over the square.
QPoint framePixelOf(const minimap &map, const korm::Point3d &place, const QRect &square)
{
    const QPoint pixel = map.mapPixel(place);
    const QRect crop = map.cropRect();
    return QPoint(square.left() + int((pixel.x() - crop.left() + 0.5) * square.width() / crop.width()),
                  square.top() + int((pixel.y() - crop.top() + 0.5) * square.height() / crop.height()));
}

// The marks drawn over the map, in the square's own pixels, widened a
// little, so that the map is compared only around them.
QImage marksMask(const OverlayDrawing &drawing, const QRect &square)
{
    const auto at = [&](const OverlayVertex &v) {
        return QPointF((v.x - drawing.area.left) / (drawing.area.right - drawing.area.left) * square.width(),
                       (drawing.area.top - v.y) / (drawing.area.top - drawing.area.bottom) * square.height());
    };
    QImage mask(square.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(Qt::white);
    for (const OverlayMark &mark : drawing.marks) {
        if (mark.shape == OverlayMark::Point)
            painter.drawEllipse(at(mark.vertices[0]), mark.size / 2 + 2, mark.size / 2 + 2);
        else
            painter.drawPolygon(QPolygonF({at(mark.vertices[0]), at(mark.vertices[1]), at(mark.vertices[2])}));
    }
    return mask;
}

}

class tst_MinimapFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mapWithADotPerPhotograph();
    void dragOntoADotGoesThere();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QImage m_frame;
};

void tst_MinimapFrame::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SampleGenerator generator(SampleOptions{testSeed, true});
    QString error;
    QVERIFY2(generator.run(m_dir.path(), error), qPrintable(error));

    m_window = shownViewerWindow();
    QVERIFY(m_window);
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(QStringLiteral("sample.qdx")));
    m_frame = restingFrame(m_window->view());
    QVERIFY2(!m_frame.isNull(), "the view did not come to rest");
}

void tst_MinimapFrame::mapWithADotPerPhotograph()
{
    const scene_renderer &scene = scene_renderer::instance();
    const minimap &map = *scene.overlays().minimapWidget();
    const ImageCollectionRenderer *photos = scene.photos().activeRenderer();
    QVERIFY(photos);
    QVERIFY(map.isVisible());
    QVERIFY(map.showsMap());
    QCOMPARE(map.image().size(), QSize(512, 512));
    QCOMPARE(int(map.positions().size()), photos->photoCount());

    // A quarter of the view's width, in its top left corner.
    const QRect square = minimapSquare(map, m_frame.height());
    QCOMPARE(square, QRect(0, 0, m_frame.width() / 4, m_frame.width() / 4));

    // Around the marks, the square shows the part of the map cut for it.
    const QImage drawn = m_frame.copy(square);
    const QImage expected = map.image()
                                .copy(map.cropRect())
                                .scaled(square.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const int current = photos->current();
    const QImage mask = marksMask(map.drawing(current, 1, true, nullptr), square);
    qint64 same = 0, compared = 0;
    for (int y = 0; y < square.height(); ++y)
        for (int x = 0; x < square.width(); ++x)
            if (qGray(mask.pixel(x, y)) == 0) {
                ++compared;
                same += sameColour(drawn.pixel(x, y), expected.pixel(x, y));
            }
    QVERIFY(compared > square.width() * square.height() / 2);
    const double share = double(same) / compared;
    if (share < requiredMapShare) {
        drawn.save(QDir::temp().filePath(QStringLiteral("torvex-minimap-viewer.png")));
        expected.save(QDir::temp().filePath(QStringLiteral("torvex-minimap-expected.png")));
    }
    QVERIFY2(share >= requiredMapShare, qPrintable(QStringLiteral("%1% of the map matches").arg(share * 100)));

    // A dot where the map picture has each photograph; the current one's is
    // under its marker and the camera's.
    for (const MapPosition &entry : map.positions()) {
        if (entry.photo == current)
            continue;
        const QPoint at = framePixelOf(map, entry.position, square);
        bool blue = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                blue = blue || isDotBlue(m_frame.pixel(at + QPoint(dx, dy)));
        QVERIFY2(blue, qPrintable(QStringLiteral("no dot for photograph %1 at %2, %3: %4")
                                      .arg(entry.photo)
                                      .arg(at.x())
                                      .arg(at.y())
                                      .arg(QColor(m_frame.pixel(at)).name())));
    }
}

// Without animated moves the camera jumps, whether or not moves animate.
void tst_MinimapFrame::dragOntoADotGoesThere()
{
    GLWidget *view = m_window->view();
    scene_renderer &scene = scene_renderer::instance();
    const minimap &map = *scene.overlays().minimapWidget();
    const ImageCollectionRenderer *photos = scene.photos().activeRenderer();
    QVERIFY(photos);
    QTest::keyClick(view, Qt::Key_I);
    QVERIFY(!scene.navigator().animatedMoves());

    const int target = map.positions().back().photo;
    QVERIFY(target != photos->current());
    const QPoint dot = framePixelOf(map, map.positions().back().position, minimapSquare(map, view->height()));
    const QPoint start = minimapSquare(map, view->height()).center();
    const auto send = [view](QEvent::Type type, const QPoint &at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), changed, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, dot, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, dot, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(photos->active(), target);
    const korm::Point3f destination = photos->shot(target).viewpoint;
    QTRY_VERIFY_WITH_TIMEOUT(scene.navigator().cameraController()->current().viewpoint == destination, 20000);

    QTest::keyClick(view, Qt::Key_I);
    QVERIFY(scene.navigator().animatedMoves());
}

void tst_MinimapFrame::cleanupTestCase()
{
    if (m_window)
        m_window->read_message(QStringLiteral("CLOSE"));
    m_window.reset();
}

TORVEX_REGISTER_TEST(tst_MinimapFrame);
#include "tst_MinimapFrame.moc"
