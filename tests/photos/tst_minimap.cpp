// The minimap without a window: its corner of the view, the places of the
// photographs with their own indexes, the shown area and the part of the map
// picture that covers it, the markers it draws, picking and zooming with the
// mouse, and map pictures read from files or downloaded that are missing,
// broken or late.
#include "TestRegistry.h"

#include "PhotoCacheTesting.h"
#include "PhotoFiles.h"

#include <HttpFixture.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <dataset/MDataSource.h>
#include <dataset/PhotoMetadata.h>
#include <dataset/lumifoldIndexRead.h>
#include <photos/overlays/minimap.h>

#include <QBuffer>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The dataset's metric offset: the metric frame starts at 8 degrees east, 46 north.
constexpr double originLongitude = 8.0;
constexpr double originLatitude = 46.0;
constexpr double metresPerDegree = 3600 * metresPerArcSecond;

struct Photo {
    Photo(QPointF place = QPointF()) : at(place) {}

    QPointF at; // metres east and north of the offset; the model frame is the metric one
    bool looksDown = false;
    QByteArray projectable = "true";
    QByteArray depth = "5";
    QPointF gps; // where its GPS texts place it
};

}

Q_DECLARE_METATYPE(Photo)

namespace {

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// Looking north, or straight down with north up in the picture.
QByteArray camera(const Photo &photo)
{
    const QByteArray rotation = photo.looksDown ? "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1" : "1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1";
    return "<KormCamera TranslationVector=\"" + number(-photo.at.x()) + ' ' + number(-photo.at.y()) +
           " -2 1\" RotationMatrix=\"" + rotation +
           "\" FocalMm=\"35\" ViewportPx=\"640 480\" CenterPx=\"320 240\" PixelSizeMm=\"0.05 0.05\""
           " LensDistortion=\"0 0\"/>";
}

QByteArray seconds(double metres)
{
    return QByteArray::number(metres / metresPerArcSecond, 'f', 6);
}

QByteArray degrees(QPointF metres)
{
    return number(originLongitude + metres.x() / metresPerDegree) + ' ' +
           number(originLatitude + metres.y() / metresPerDegree) + " 0";
}

// The map's corners given as metres from the offset; a map named `mapName`.
QByteArray indexText(const QList<Photo> &photos, QPointF bottomCorner, QPointF topCorner, const QString &mapName)
{
    QByteArray text = "<scene>\n <model filename=\"multi_model\"/>\n"
                      " <frame transform=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" metric_offset=\"" +
                      number(originLongitude * metresPerDegree) + ' ' + number(originLatitude * metresPerDegree) +
                      " 0\" map_name=\"" + mapName.toUtf8() + "\" map_bottom_corner=\"" + degrees(bottomCorner) +
                      "\" map_top_corner=\"" + degrees(topCorner) + "\"/>\n" +
                      " <collection thumbnailBar=\"bottom\" shotColor=\"1 1 1\">\n";
    for (int i = 0; i < photos.size(); ++i) {
        const Photo &p = photos[i];
        const QByteArray id = QByteArray::number(i);
        text += "  <shot id=\"" + id + "\" sem=\"" + id + "\" colormap=\"./p.jpg\" thumbnail=\"./t.jpg\" projectable=\"" +
                p.projectable + "\" depth=\"" + p.depth + "\" longitude=\"E 8d 0m " + seconds(p.gps.x()) +
                "s\" latitude=\"N 46d 0m " + seconds(p.gps.y()) +
                "s\" altitude=\"2.0 m\" time=\"2025:06:02 10:00:00\">" + camera(p) + "</shot>\n";
    }
    return text + " </collection>\n</scene>\n";
}

std::unique_ptr<lumifoldIndexRead> readIndex(const QByteArray &text, const QString &location)
{
    auto index = std::make_unique<lumifoldIndexRead>();
    if (!index->readIndex(TestFiles::ownedCopy(text), int(text.size()), location))
        return nullptr;
    return index;
}

QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// 1 pixel per metre over the map's 400 x 400 metres.
QImage mapPicture()
{
    return PhotoFiles::markedPicture(400, 400);
}

const QList<Photo> twoPhotos{{QPointF(-20, -10)}, {QPointF(20, 10)}};
const QPointF southEast(200, -200), northWest(-200, 200);

// The view pixel (from the bottom) over a metric place, at zoom 1.
QPoint pixelOf(const minimap &map, QPointF place)
{
    const korm::Box3d &e = map.extent();
    const ViewRect r = map.rect();
    return QPoint(r.x + int(std::lround((place.x() - e.min.x) / (e.max.x - e.min.x) * r.width)),
                  r.y + int(std::lround((place.y() - e.min.y) / (e.max.y - e.min.y) * r.height)));
}

bool sameBox(const korm::Box3d &a, double left, double right, double bottom, double top)
{
    const double eps = 1e-6;
    return std::abs(a.min.x - left) < eps && std::abs(a.max.x - right) < eps && std::abs(a.min.y - bottom) < eps &&
           std::abs(a.max.y - top) < eps;
}

QString fileName(const char *stem)
{
    return HttpFixture::privateName("photos", QLatin1String(stem));
}

}

class TestMinimap : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_folder;
    HttpFixture m_http;

    QString location() const { return m_folder.filePath(QStringLiteral("set.qdx")); }

    // A visible minimap in a 1000 x 800 view, anchored at the bottom, loaded
    // from the index read at indexLocation (the local one when empty).
    bool load(minimap &map, const QByteArray &index, const QString &indexLocation = QString())
    {
        const std::unique_ptr<lumifoldIndexRead> description =
            readIndex(index, indexLocation.isEmpty() ? location() : indexLocation);
        if (!description)
            return false;
        map.resize(1000, 800);
        map.setVisible(true);
        map.loadFromDescription(*description, 0);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(mapPicture().save(m_folder.filePath(QStringLiteral("map.png"))));
    }

    // A quarter of the view's width, in the top or the bottom left corner.
    void sizeAndAnchor_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("top of 1000 x 800") << true << QSize(1000, 800) << QRect(0, 550, 250, 250);
        QTest::newRow("bottom of 1000 x 800") << false << QSize(1000, 800) << QRect(0, 0, 250, 250);
        QTest::newRow("top of 1003 x 600") << true << QSize(1003, 600) << QRect(0, 350, 250, 250);
    }
    void sizeAndAnchor()
    {
        QFETCH(bool, top);
        QFETCH(QSize, view);
        QFETCH(QRect, rect);
        minimap map(!top);
        map.setAnchoredTop(top);
        map.resize(view.width(), view.height());
        QCOMPARE(map.rect().toQRect(), rect);
    }

    void nothingBeforeTheFirstLoad()
    {
        minimap map(true);
        map.resize(1000, 800);
        map.setVisible(true);
        QSignalSpy chosen(&map, &minimap::nearest_shot);
        QCOMPARE(map.nearestShot(100, 700), -1);
        QVERIFY(map.mouseDoubleClick(100, 700));
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!map.isReady());
        QVERIFY(map.drawing(0, 1, true, nullptr).marks.empty());
    }

    // The area shown is the photographs' box with a margin: a tenth of its
    // diagonal around the default picture, a quarter around the map, whose
    // covering part becomes the texture, cut at the picture's edges.
    void shownArea_data()
    {
        QTest::addColumn<QPointF>("bottomCorner");
        QTest::addColumn<QPointF>("topCorner");
        QTest::addColumn<bool>("showsMap");
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<double>("pictureLeft");
        const double margin = std::sqrt(40.0 * 40 + 20 * 20) / 4;
        // Photographs' box x -20 ... 20, y -10 ... 10; margin 11.18: pixels
        // 168.8 ... 231.2 across, rows 178.8 ... 221.2 down.
        QTest::newRow("map around the photographs") << southEast << northWest << true
                                                    << QRect(QPoint(168, 178), QPoint(230, 220)) << -20 - margin;
        // Only x 0 ... 200 is mapped (2 pixels per metre): the west part is cut.
        QTest::newRow("map cut at its west edge") << southEast << QPointF(0, 200) << true
                                                  << QRect(QPoint(0, 178), QPoint(61, 220)) << 0.0;
        QTest::newRow("equal corners") << northWest << northWest << false << QRect(0, 0, 256, 256)
                                       << -20 - std::sqrt(40.0 * 40 + 20 * 20) / 10;
    }
    void shownArea()
    {
        QFETCH(QPointF, bottomCorner);
        QFETCH(QPointF, topCorner);
        QFETCH(bool, showsMap);
        QFETCH(QRect, crop);
        QFETCH(double, pictureLeft);
        minimap map(true);
        QSignalSpy pictures(&map, &minimap::pictureChanged);
        if (!showsMap)
            QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(twoPhotos, bottomCorner, topCorner, QStringLiteral("./map.png"))));
        QVERIFY(map.isReady());
        QCOMPARE(map.showsMap(), showsMap);
        QCOMPARE(map.hasMap(), showsMap);
        QCOMPARE(map.image().size(), showsMap ? QSize(400, 400) : minimap::defaultPicture().size());
        QCOMPARE(map.cropRect(), crop);
        QVERIFY(!pictures.isEmpty());

        const double diagonal = std::sqrt(40.0 * 40 + 20 * 20), margin = showsMap ? diagonal / 4 : diagonal / 10;
        QVERIFY(sameBox(map.extent(), -20 - margin, 20 + margin, -10 - margin, 10 + margin));
        const OverlayDrawing drawing = map.drawing(-1, 1, false, nullptr);
        QCOMPARE(drawing.area.left, map.extent().min.x);
        QCOMPARE(drawing.area.top, map.extent().max.y);
        // The picture lies where it belongs, not stretched over the cut part.
        QVERIFY(std::abs(drawing.pictureArea.left - pictureLeft) < 1e-6);
        QVERIFY(std::abs(drawing.pictureArea.right - (20 + margin)) < 1e-6);
    }

    // Picture rows grow southward; a place beside the map lands on its edge.
    void mapPixel_data()
    {
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("middle") << QPointF(0, 0) << QPoint(200, 200);
        QTest::newRow("north-west corner") << QPointF(-200, 200) << QPoint(0, 0);
        QTest::newRow("near the south-east corner") << QPointF(199.5, -199.5) << QPoint(399, 399);
        QTest::newRow("east of the map") << QPointF(300, 0) << QPoint(400, 200);
        QTest::newRow("north of the map") << QPointF(10, 250) << QPoint(210, 0);
    }
    void mapPixel()
    {
        QFETCH(QPointF, place);
        QFETCH(QPoint, pixel);
        minimap map(true);
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, QStringLiteral("./map.png"))));
        QCOMPARE(map.mapPixel({place.x(), place.y(), 0}), pixel);
    }

    // A photograph without a place on the map leaves the others their own
    // indexes: the dot, the pick and the marker of a photograph are its own,
    // and so is its GPS place.
    void photographsKeepTheirIndexes_data()
    {
        QTest::addColumn<QList<Photo>>("photos");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("unplaced");
        const auto photos = [](const QByteArray &projectable, const QByteArray &depth) {
            QList<Photo> list{{QPointF(-20, 0)}, {QPointF(0, 20)}, {QPointF(20, 0)}, {QPointF(0, -20)}};
            for (int i = 0; i < list.size(); ++i)
                list[i].gps = QPointF(30 + 10 * i, 40);
            list[1].projectable = projectable;
            list[1].depth = depth;
            return list;
        };
        // The index drops the shot: the photographs after it move up, as in the collection renderer.
        QTest::newRow("second not projectable") << photos("false", "5") << QList<int>{0, 1, 2} << 3;
        QTest::newRow("second at depth 0") << photos("true", "0") << QList<int>{0, 2, 3} << 1;
    }
    void photographsKeepTheirIndexes()
    {
        QFETCH(QList<Photo>, photos);
        QFETCH(QList<int>, ids);
        QFETCH(int, unplaced);
        QList<Photo> placed = photos;
        placed.removeAt(1);
        minimap map(false);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(photos, northWest, northWest, QString())));
        QCOMPARE(int(map.positions().size()), ids.size());
        for (int k = 0; k < ids.size(); ++k) {
            QCOMPARE(map.positions()[k].photo, ids[k]);
            QCOMPARE(QPointF(map.positions()[k].position.x, map.positions()[k].position.y), placed[k].at);
        }
        QSignalSpy chosen(&map, &minimap::nearest_shot);
        for (int k = 0; k < ids.size(); ++k) {
            const QPoint pixel = pixelOf(map, placed[k].at);
            QCOMPARE(map.nearestShot(pixel.x(), pixel.y()), ids[k]);
            QCOMPARE(chosen.takeFirst().at(0).toInt(), ids[k]);
            // The marker of photograph ids[k] points from its own place.
            const OverlayDrawing drawing = map.drawing(ids[k], 1, true, nullptr);
            const OverlayMark &marker = drawing.marks[std::size_t(ids.size())];
            QCOMPARE(marker.shape, OverlayMark::Triangle);
            QCOMPARE(QPointF(marker.vertices[0].x, marker.vertices[0].y), placed[k].at);
            // Only the listed photographs get a dot.
            const std::vector<int> visible{ids[k]};
            const OverlayDrawing filtered = map.drawing(-1, 1, false, &visible);
            QCOMPARE(int(filtered.marks.size()), 1);
            QCOMPARE(QPointF(filtered.marks[0].vertices[0].x, filtered.marks[0].vertices[0].y), placed[k].at);
        }
        // A photograph without a place has no marker.
        QCOMPARE(int(map.drawing(unplaced, 1, true, nullptr).marks.size()), ids.size());

        map.toggleCameraMode();
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(photos, northWest, northWest, QString())));
        for (int k = 0; k < ids.size(); ++k) {
            const korm::Point3d &at = map.positions()[k].position;
            QVERIFY(std::abs(at.x - placed[k].gps.x()) < 1e-3 && std::abs(at.y - placed[k].gps.y()) < 1e-3);
        }
    }

    // The current photograph's cone is twice its depth long in the way it
    // looks; looking straight down it has no length, and a point shows it.
    void markerOfTheCurrentPhotograph_data()
    {
        QTest::addColumn<bool>("looksDown");
        QTest::addColumn<QList<QPointF>>("corners");
        QTest::newRow("looking north") << false << QList<QPointF>{{10, 5}, {5, 15}, {15, 15}};
        QTest::newRow("looking straight down") << true << QList<QPointF>{{10, 5}};
    }
    void markerOfTheCurrentPhotograph()
    {
        QFETCH(bool, looksDown);
        QFETCH(QList<QPointF>, corners);
        Photo photo{QPointF(10, 5)};
        photo.looksDown = looksDown;
        minimap map(true);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText({photo, {QPointF(-10, -5)}}, northWest, northWest, QString())));
        const OverlayDrawing drawing = map.drawing(0, 1, true, nullptr);
        // The point has a halo.
        QCOMPARE(int(drawing.marks.size()), corners.size() == 3 ? 3 : 4);
        const OverlayMark &marker = drawing.marks[2];
        QCOMPARE(marker.shape, corners.size() == 3 ? OverlayMark::Triangle : OverlayMark::Point);
        for (int i = 0; i < corners.size(); ++i) {
            const OverlayVertex &v = marker.vertices[std::size_t(i)];
            QVERIFY2(std::abs(v.x - corners[i].x()) < 1e-9 && std::abs(v.y - corners[i].y()) < 1e-9,
                     qPrintable(QStringLiteral("corner %1 at %2 %3").arg(i).arg(v.x).arg(v.y)));
            for (float c : v.colour)
                QVERIFY(std::isfinite(c));
        }
        // Without showCurrent, only the dots.
        QCOMPARE(int(map.drawing(0, 1, false, nullptr).marks.size()), 2);
    }

    // Placed by GPS, the current photograph gets a point and a halo as wide as
    // the cone its depth would give, but never a disc that covers the map:
    // both stay small marks inside the minimap, zoomed in or not.
    void gpsMarkerStaysSmall_data()
    {
        QTest::addColumn<QByteArray>("depth");
        QTest::addColumn<int>("zoomClicks");
        QTest::newRow("shallow") << QByteArray("5") << 0;
        QTest::newRow("deep") << QByteArray("80") << 0;
        QTest::newRow("deep, zoomed in") << QByteArray("80") << 3;
    }
    void gpsMarkerStaysSmall()
    {
        QFETCH(QByteArray, depth);
        QFETCH(int, zoomClicks);
        QList<Photo> photos{{QPointF(0, 0)}, {QPointF(10, 0)}, {QPointF(20, 0)}};
        // The first in the middle, which a zoom keeps in sight.
        photos[0].gps = QPointF(50, 50);
        photos[0].depth = depth;
        photos[1].gps = QPointF(20, 30);
        photos[2].gps = QPointF(80, 70);
        minimap map(false);
        map.toggleCameraMode();
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(photos, southEast, northWest, QString())));
        for (int i = 0; i < zoomClicks; ++i)
            QVERIFY(map.mouseDoubleClick(map.rect().x + 1, map.rect().y + 1));
        QVERIFY(map.zoom() > 1 || zoomClicks == 0);

        // The point and its halo come last; zoomed in, dots off the map are left out.
        const OverlayDrawing drawing = map.drawing(0, 1, true, nullptr);
        QCOMPARE(drawing.marks.size(), zoomClicks == 0 ? std::size_t(5) : std::size_t(3));
        const OverlayArea &area = drawing.area;
        const double largest = map.rect().width / 8.0;
        for (std::size_t i = drawing.marks.size() - 2; i < drawing.marks.size(); ++i) {
            const OverlayMark &mark = drawing.marks[i];
            QCOMPARE(mark.shape, OverlayMark::Point);
            QVERIFY2(mark.size >= 8 && mark.size <= largest, qPrintable(QString::number(mark.size)));
            const OverlayVertex &at = mark.vertices[0];
            QVERIFY(std::abs(at.x - photos[0].gps.x()) < 1e-3 && std::abs(at.y - photos[0].gps.y()) < 1e-3);
            QVERIFY(area.left <= at.x && at.x <= area.right && area.bottom <= at.y && at.y <= area.top);
        }
    }

    // The camera is drawn where it is, also between photographs: a cone the
    // way it looks and its point, only the point when it looks straight down.
    void cameraOnTheMap_data()
    {
        QTest::addColumn<bool>("looksDown");
        QTest::newRow("looking east") << false;
        QTest::newRow("looking straight down") << true;
    }
    void cameraOnTheMap()
    {
        QFETCH(bool, looksDown);
        minimap map(true);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(twoPhotos, northWest, northWest, QString())));
        korm::Shotf camera;
        camera.viewpoint = {3, -4, 2};
        if (!looksDown) {
            // Right is south, up is up, so it looks east.
            const float rows[3][3] = {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    camera.rotation(r, c) = rows[r][c];
        }
        map.setViewCamera(camera);
        const OverlayDrawing drawing = map.drawing(-1, 1, true, nullptr);
        const OverlayMark &point = drawing.marks.back();
        QCOMPARE(point.shape, OverlayMark::Point);
        QCOMPARE(QPointF(point.vertices[0].x, point.vertices[0].y), QPointF(3, -4));
        QCOMPARE(int(drawing.marks.size()), looksDown ? 3 : 4);
        if (!looksDown) {
            const OverlayMark &cone = drawing.marks[2];
            QCOMPARE(cone.shape, OverlayMark::Triangle);
            QCOMPARE(QPointF(cone.vertices[0].x, cone.vertices[0].y), QPointF(3, -4));
            for (int i = 1; i < 3; ++i)
                QVERIFY(cone.vertices[std::size_t(i)].x > 3);
            QVERIFY(std::abs(cone.vertices[1].y + cone.vertices[2].y - 2 * -4) < 1e-9);
        }
    }

    // A drag says the photograph nearest to the mouse twice on every move: to
    // go there and to show it; a press alone says nothing.
    void dragging_data()
    {
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<int>("id");
        QTest::newRow("on the first photograph") << QPointF(-20, -10) << 0;
        QTest::newRow("near the second") << QPointF(15, 12) << 1;
    }
    void dragging()
    {
        QFETCH(QPointF, place);
        QFETCH(int, id);
        minimap map(false);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(twoPhotos, northWest, northWest, QString())));
        QSignalSpy chosen(&map, &minimap::nearest_shot);
        QSignalSpy dragged(&map, &minimap::dragging);
        const QPoint at = pixelOf(map, place);
        QVERIFY(map.mousePress(at.x(), at.y()));
        QVERIFY(map.isPressed());
        QCOMPARE(chosen.count() + dragged.count(), 0);
        QVERIFY(map.mouseMove(at.x(), at.y()));
        QVERIFY(map.mouseMove(at.x() + 1, at.y()));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(dragged.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(chosen.at(i).at(0).toInt(), id);
            QCOMPARE(dragged.at(i).at(0).toInt(), id);
        }
        // The drag dot follows the mouse.
        const OverlayDrawing drawing = map.drawing(-1, 1, false, nullptr);
        QVERIFY(drawing.showKnob);
        QCOMPARE(drawing.knobX, 2.0f * float(at.x() + 1) / 250 - 1);
        QCOMPARE(drawing.knobY, 2.0f * float(at.y()) / 250 - 1);
        // Outside the map the move is not the minimap's.
        QVERIFY(!map.mouseMove(300, at.y()));
        QVERIFY(map.mouseRelease(300, at.y()));
        QVERIFY(!map.isPressed());
        QVERIFY(!map.drawing(-1, 1, false, nullptr).showKnob);
        // Hovering says nothing; a hidden minimap takes nothing.
        QVERIFY(map.mouseMove(at.x(), at.y()));
        QCOMPARE(chosen.count(), 2);
        map.setVisible(false);
        QVERIFY(!map.mousePress(at.x(), at.y()));
    }

    // A double-click in the lower-left eighth zooms, 1.5 times each time up to
    // past 4, then back to 1; elsewhere it chooses the nearest photograph.
    void zoomCornerOrChoice_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<double>>("zooms");
        QTest::addColumn<int>("choices");
        QTest::newRow("zoom corner") << QPoint(3, 3) << QList<double>{1.5, 2.25, 3.375, 5.0625, 1, 1.5} << 0;
        QTest::newRow("corner's far edge") << QPoint(31, 31) << QList<double>{1.5} << 0;
        QTest::newRow("beside the corner") << QPoint(32, 3) << QList<double>{1, 1} << 2;
        QTest::newRow("middle") << QPoint(125, 125) << QList<double>{1} << 1;
    }
    void zoomCornerOrChoice()
    {
        QFETCH(QPoint, at);
        QFETCH(QList<double>, zooms);
        QFETCH(int, choices);
        minimap map(false);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(twoPhotos, northWest, northWest, QString())));
        QSignalSpy chosen(&map, &minimap::nearest_shot);
        for (double zoom : zooms) {
            QVERIFY(map.mouseDoubleClick(at.x(), at.y()));
            QCOMPARE(map.zoom(), zoom);
        }
        QCOMPARE(chosen.count(), choices);
        // A new picture starts unzoomed.
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(twoPhotos, northWest, northWest, QString())));
        QCOMPARE(map.zoom(), 1.0);
    }

    // Zooming magnifies about the middle of the square: a photograph is
    // drawn where the zoom about the middle puts it, picked where it is
    // drawn, and left out once it falls off the square, as the camera is.
    void zoomDrawsAndPicksAlike_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("dots");
        // 5 x 5 photographs 20 m apart east, 10 m north, around (100, 50): the
        // outer ring falls off at 1.5 and all but the middle at 3.375.
        QTest::newRow("unzoomed") << 0 << 1.0 << 25;
        QTest::newRow("1.5") << 1 << 1.5 << 9;
        QTest::newRow("2.25") << 2 << 2.25 << 9;
        QTest::newRow("3.375") << 3 << 3.375 << 1;
        QTest::newRow("5.0625") << 4 << 5.0625 << 1;
        QTest::newRow("back to 1") << 5 << 1.0 << 25;
    }
    void zoomDrawsAndPicksAlike()
    {
        QFETCH(int, clicks);
        QFETCH(double, zoom);
        QFETCH(int, dots);
        QList<Photo> grid;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) {
                Photo photo{QPointF(60 + 20 * column, 30 + 10 * row)};
                photo.looksDown = true;
                grid << photo;
            }
        minimap map(false);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        QVERIFY(load(map, indexText(grid, northWest, northWest, QString())));
        korm::Shotf camera;
        camera.viewpoint = {60, 30, 2};
        map.setViewCamera(camera);
        for (int i = 0; i < clicks; ++i)
            QVERIFY(map.mouseDoubleClick(1, 1));
        QCOMPARE(map.zoom(), zoom);

        const ViewRect r = map.rect();
        const korm::Box3d &e = map.extent();
        const double pixelsPerMetreX = r.width / (e.max.x - e.min.x) * zoom;
        const double pixelsPerMetreY = r.height / (e.max.y - e.min.y) * zoom;
        const OverlayDrawing drawing = map.drawing(-1, 1, false, nullptr);
        // Where the painter puts a vertex: the area across the viewport.
        const auto drawnAt = [&](const OverlayVertex &v) {
            const OverlayArea &a = drawing.area;
            return QPointF(r.x + (v.x - a.left) / (a.right - a.left) * r.width,
                           r.y + (v.y - a.bottom) / (a.top - a.bottom) * r.height);
        };
        int drawnDots = 0;
        bool cameraShown = false;
        for (const OverlayMark &mark : drawing.marks) {
            QCOMPARE(mark.shape, OverlayMark::Point);
            const QPointF pixel = drawnAt(mark.vertices[0]);
            QVERIFY2(r.x <= pixel.x() && pixel.x() <= r.x + r.width && r.y <= pixel.y() &&
                         pixel.y() <= r.y + r.height,
                     qPrintable(QStringLiteral("drawn at %1 %2").arg(pixel.x()).arg(pixel.y())));
            if (mark.size != 4) {
                cameraShown = true;
                continue;
            }
            ++drawnDots;
            const QPointF place(mark.vertices[0].x, mark.vertices[0].y);
            const auto at = std::find_if(grid.begin(), grid.end(), [&](const Photo &p) {
                return std::abs(p.at.x() - place.x()) < 1e-3 && std::abs(p.at.y() - place.y()) < 1e-3;
            });
            QVERIFY(at != grid.end());
            const int photo = int(at - grid.begin());
            // About the middle: (100, 50) stays in the middle of the square.
            const QPointF expected(r.x + r.width / 2.0 + (place.x() - 100) * pixelsPerMetreX,
                                   r.y + r.height / 2.0 + (place.y() - 50) * pixelsPerMetreY);
            QVERIFY2(std::abs(pixel.x() - expected.x()) < 1e-3 && std::abs(pixel.y() - expected.y()) < 1e-3,
                     qPrintable(QStringLiteral("photograph %1 drawn at %2 %3, not %4 %5")
                                    .arg(photo)
                                    .arg(pixel.x())
                                    .arg(pixel.y())
                                    .arg(expected.x())
                                    .arg(expected.y())));
            QCOMPARE(map.nearestShot(int(std::lround(pixel.x())), int(std::lround(pixel.y()))), photo);
        }
        QCOMPARE(drawnDots, dots);
        QCOMPARE(cameraShown, dots == 25);
    }

    // A map that is not a whole picture gives the default picture, with one
    // debug line, and the reader is let go.
    void unusableMapFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = PhotoFiles::jpegBytes(mapPicture());
        QTest::newRow("HTML page") << QByteArray("<html><body>Not here</body></html>\n");
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() / 2);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("missing file") << QByteArray("missing");
    }
    void unusableMapFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        if (bytes != "missing")
            QVERIFY(TestFiles::writeFile(m_folder.filePath(name), bytes));
        minimap map(true);
        DebugLines lines;
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, QStringLiteral("./") + name)));
        QVERIFY(map.isReady());
        QVERIFY(!map.showsMap());
        QCOMPARE(map.image(), minimap::defaultPicture());
        QCOMPARE(map.cropRect(), minimap::defaultPicture().rect());
        QCOMPARE(lines.count(QStringLiteral("loading default")), 1);
        QTRY_VERIFY(map.findChildren<MDataSource *>().isEmpty());
    }

    // The map over HTTP or HTTPS: the default picture shows until it arrives.
    // A relative map path in a dataset read over HTTPS names an https:// URL.
    void downloadedMap_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("relative");
        QTest::newRow("http") << false << false;
        QTest::newRow("https") << true << false;
        QTest::newRow("relative path, dataset over https") << true << true;
    }
    void downloadedMap()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        QFETCH(bool, secure);
        QFETCH(bool, relative);
        QVERIFY(m_http.trustCertificate());
        const QString name = fileName("map.png");
        const QString url = m_http.serve(name, pngBytes(mapPicture()));
        const QString mapPath = relative ? "./" + name : secure ? m_http.secureUrl(name) : url;
        const QString index = secure ? m_http.secureUrl(fileName("set.qdx")) : location();
        minimap map(true);
        QSignalSpy pictures(&map, &minimap::pictureChanged);
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, mapPath), index));
        QVERIFY(!map.showsMap());
        QCOMPARE(map.image(), minimap::defaultPicture());
        QTRY_VERIFY_WITH_TIMEOUT(map.showsMap(), deadlineMs);
        QCOMPARE(map.image().size(), QSize(400, 400));
        QCOMPARE(map.cropRect(), QRect(QPoint(168, 178), QPoint(230, 220)));
        QCOMPARE(pictures.count(), 2);
        QTRY_VERIFY(map.findChildren<MDataSource *>().isEmpty());
    }

    // A map picture announced larger than a picture may be is refused as soon
    // as the answer's head is in, with the limit in the message.
    void oversizedMapRefused()
    {
        const QByteArray announced = QByteArray::number(MDataSource::largestPictureBytes + 1);
        ScriptedHttpServer server{
            ScriptedHttpServer::answer("200 OK", pngBytes(mapPicture()).left(64), "Content-Length: " + announced + "\r\n")};
        minimap map(true);
        StderrCapture errors;
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, server.url(QStringLiteral("map.png")))));
        QTRY_VERIFY_WITH_TIMEOUT(map.findChildren<MDataSource *>().isEmpty(), deadlineMs);
        QVERIFY(!map.showsMap());
        const QByteArray text = errors.text();
        QVERIFY2(text.contains("the answer announces " + announced + " bytes, more than the limit of "
                               + QByteArray::number(MDataSource::largestPictureBytes) + " bytes"),
                 text.constData());
    }

    // A failed or stalled download keeps the default picture, says so once
    // and lets its reader go.
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("404") << QString();
        QTest::newRow("HTML page") << QStringLiteral("<html><body>Moved</body></html>");
        QTest::newRow("stalled server") << QStringLiteral("stall");
    }
    void failedDownloads()
    {
        QFETCH(QString, answer);
        std::unique_ptr<ScriptedHttpServer> stalled;
        QString url;
        if (answer == QLatin1String("stall")) {
            stalled = std::make_unique<ScriptedHttpServer>(QByteArray());
            url = stalled->url(QStringLiteral("map.png"));
        } else {
            REQUIRE_HTTP_FIXTURE(m_http);
            url = answer.isEmpty() ? m_http.url(fileName("missing-map.png"))
                                   : m_http.serve(fileName("page-map.png"), answer.toUtf8());
        }
        minimap map(true);
        map.setTransferTimeout(500);
        DebugLines lines;
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, url)));
        QTRY_VERIFY_WITH_TIMEOUT(map.findChildren<MDataSource *>().isEmpty(), deadlineMs);
        QVERIFY(!map.showsMap());
        QCOMPARE(map.image(), minimap::defaultPicture());
        QCOMPARE(map.cropRect(), minimap::defaultPicture().rect());
        QCOMPARE(lines.count(QStringLiteral("loading default")), 1);
    }

    // A map still on its way when the dataset is closed or replaced is not
    // waited for: its reader goes, and what the minimap shows stays.
    void abandonedDownload_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("dataset closed") << false;
        QTest::newRow("dataset replaced") << true;
    }
    void abandonedDownload()
    {
        QFETCH(bool, replaced);
        ScriptedHttpServer server{QByteArray()};
        minimap map(true);
        QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, server.url(QStringLiteral("map.png")))));
        QTRY_COMPARE(server.requests().size(), qsizetype(1));
        if (replaced) {
            QVERIFY(load(map, indexText(twoPhotos, southEast, northWest, QStringLiteral("./map.png"))));
            QVERIFY(map.showsMap());
        } else {
            map.cancelDownload();
        }
        QTRY_VERIFY(map.findChildren<MDataSource *>().isEmpty());
        QCOMPARE(map.showsMap(), replaced);
    }
};

TORVEX_REGISTER_TEST(TestMinimap);
#include "tst_minimap.moc"
