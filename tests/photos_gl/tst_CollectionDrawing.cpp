// GLEW's header (through GlView.h) must come before any other GL header.
#include "GlView.h"

#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <photos/bars/PlaceholderTexture.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/gl/maxTextureSize.h>

#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <array>
#include <memory>

namespace {

using Rgba = std::array<int, 4>;

// The photos' image: 64 x 16 pixels of 1 x 2 units at focal length 64, so that
// at distance D its rectangle spans D / 2 to either side and D / 4 up and down.
// The camera is turned (its axes are the world's y, z and x) and moved, so that
// a misplaced transform cannot pass.
korm::Shotf photoCamera(const korm::Point3f &viewpoint = {1, -2, 3})
{
    korm::Shotf camera;
    camera.FocalMm = 64;
    camera.ViewportPx = korm::Point2i(64, 16);
    camera.PixelSizeMm = korm::Point2<float>(1, 2);
    camera.rotation = korm::Matrix44f::zero();
    camera.rotation(0, 1) = camera.rotation(1, 2) = camera.rotation(2, 0) = camera.rotation(3, 3) = 1;
    camera.viewpoint = viewpoint;
    return camera;
}

// Clears the frame and looks through `camera` orthographically: the view's
// square [-1, 1]^2 in the camera frame, depths 0.5 to 10.
void lookThrough(const korm::Shotf &camera)
{
    GlView::begin(false);
    korm::Matrix44f toViewpoint;
    toViewpoint(0, 3) = -camera.viewpoint.x;
    toViewpoint(1, 3) = -camera.viewpoint.y;
    toViewpoint(2, 3) = -camera.viewpoint.z;
    glLoadMatrixf((camera.rotation * toViewpoint).transposed().data());
}

// Pixel (x, y) with alpha, y from the bottom row.
Rgba rgbaAt(int x, int y)
{
    GLubyte p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

}

class TestCollectionDrawing : public QObject {
    Q_OBJECT
private:
    OffscreenFrame m_frame{GlView::side};
    QTemporaryDir m_folder;
    QString m_imagePath;
    QString m_thumbnailPath;

    // Photos with the test camera, each of depth 1 (scaled by 2 unless said).
    std::unique_ptr<ImageCollectionRenderer> group(int photos, float frameletsScale = 2)
    {
        auto renderer = std::make_unique<ImageCollectionRenderer>();
        renderer->setFrameletsScale(frameletsScale);
        for (int i = 0; i < photos; ++i)
            renderer->addPhoto(m_imagePath, m_thumbnailPath, photoCamera(), 1, i, {});
        return renderer;
    }

    // Every pixel of `area` shows something other than the background, every
    // other pixel the background.
    bool drawnExactly(const QRect &area)
    {
        if (!m_frame.readBack())
            return false;
        for (int y = 0; y < GlView::side; ++y)
            for (int x = 0; x < GlView::side; ++x)
                if (area.contains(x, y) == (m_frame.at(x, y) == GlView::background)) {
                    qWarning("pixel %d, %d", x, y);
                    return false;
                }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(GlView::create(m_frame));
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        maxTextureSize = largest;
        // The thumbnail is the image turned half round: any quadrant tells which one shows.
        m_imagePath = m_folder.filePath("image.jpg");
        m_thumbnailPath = m_folder.filePath("thumbnail.jpg");
        const QImage picture = PhotoFiles::quadrantPicture(64, 32);
        QVERIFY(TestFiles::writeFile(m_imagePath, PhotoFiles::jpegBytes(picture)));
        QVERIFY(TestFiles::writeFile(m_thumbnailPath, PhotoFiles::jpegBytes(picture.mirrored(true, true))));
    }

    // The rectangle lies at depth x frameletsScale, exactly on the camera's
    // image rectangle there: seen orthographically from the camera its size
    // grows with that distance.
    void rectangleAtScaledDepth_data()
    {
        QTest::addColumn<float>("depth");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("area");
        QTest::newRow("depth 2") << 2.f << 1.f << QRect(0, 16, 64, 32);
        QTest::newRow("scale 2") << 1.f << 2.f << QRect(0, 16, 64, 32);
        QTest::newRow("distance 1") << 0.5f << 2.f << QRect(16, 24, 32, 16);
    }
    void rectangleAtScaledDepth()
    {
        QFETCH(float, depth);
        QFETCH(float, scale);
        QFETCH(QRect, area);
        ImageCollectionRenderer renderer;
        renderer.setFrameletsScale(scale);
        renderer.addPhoto(m_imagePath, m_thumbnailPath, photoCamera(), depth, 0, {});
        lookThrough(renderer.shot(0));
        renderer.drawPhotoInScene(0, 1, false);
        QVERIFY(drawnExactly(area));
        QCOMPARE(m_frame.at(32, 32), QColor(Qt::white));
    }

    // The full image once it is on the GPU and wanted, else the thumbnail, else
    // the plain colour; the image's top left corner shows at the top left, and
    // a picture shows in its own colours, not tinted by the collection's.
    void textureChoiceAndOrientation_data()
    {
        QTest::addColumn<bool>("imageOnGpu");
        QTest::addColumn<bool>("thumbnailOnGpu");
        QTest::addColumn<bool>("thumbnailOnly");
        // Pictures given up.
        QTest::addColumn<bool>("imageFailed");
        QTest::addColumn<bool>("thumbnailFailed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full image") << true << true << false << false << false << "image";
        QTest::newRow("thumbnail asked") << true << true << true << false << false << "thumbnail";
        QTest::newRow("image not on the GPU") << false << true << false << false << false << "thumbnail";
        QTest::newRow("image without thumbnail") << true << false << false << false << false << "image";
        QTest::newRow("nothing loaded") << false << false << false << false << false << "colour";
        QTest::newRow("image given up") << false << true << false << true << false << "cannot load";
        QTest::newRow("image given up, thumbnail asked") << false << true << true << true << false << "thumbnail";
        QTest::newRow("thumbnail given up") << false << false << true << false << true << "cannot load";
        QTest::newRow("both given up") << false << false << false << true << true << "cannot load";
    }
    void textureChoiceAndOrientation()
    {
        QFETCH(bool, imageOnGpu);
        QFETCH(bool, thumbnailOnGpu);
        QFETCH(bool, thumbnailOnly);
        QFETCH(bool, imageFailed);
        QFETCH(bool, thumbnailFailed);
        QFETCH(QString, shown);
        auto renderer = group(1);
        renderer->setShotColor(0.2f, 0.6f, 1.0f, 1.0f);
        if (imageOnGpu)
            QVERIFY(renderer->imageToken(0)->loadRam() && renderer->imageToken(0)->loadGpu());
        if (thumbnailOnGpu)
            QVERIFY(renderer->thumbnailToken(0)->loadRam() && renderer->thumbnailToken(0)->loadGpu());
        for (int tries = 0; tries < LoadFailure::triesBeforeGivingUp; ++tries) {
            if (imageFailed)
                renderer->imageToken(0)->failure.set(0);
            if (thumbnailFailed)
                renderer->thumbnailToken(0)->failure.set(0);
        }
        QCOMPARE(renderer->isImageDone(0), imageOnGpu || imageFailed);
        lookThrough(renderer->shot(0));
        renderer->drawPhotoInScene(0, 1, thumbnailOnly);
        QVERIFY(m_frame.readBack());
        // The placeholder's white text on black, squeezed into the rectangle (and
        // averaged into grey by its mipmaps).
        const QImage cannotLoad = PlaceholderTexture::picture(QStringLiteral("Cannot load\nimage"));
        if (shown == "cannot load") {
            int textPixels = 0;
            for (int y = 16; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    textPixels += m_frame.at(x, y).lightness() > 40;
            QVERIFY(textPixels > 0);
        }
        // Rectangle: columns 0..63, rows 16..47 from the bottom; the picture is 64 x 32.
        for (const QPoint &view : {QPoint(16, 40), QPoint(48, 40), QPoint(16, 24), QPoint(48, 24)}) {
            const int u = view.x(), v = 48 - view.y();
            QColor expected(51, 153, 255);
            if (shown == "image")
                expected = PhotoFiles::quadrantColor(u, v, 64, 32);
            else if (shown == "thumbnail")
                expected = PhotoFiles::quadrantColor(63 - u, 31 - v, 64, 32);
            else if (shown == "cannot load")
                expected = cannotLoad.pixelColor(u * cannotLoad.width() / 64, v * cannotLoad.height() / 32);
            const QColor seen = m_frame.at(view.x(), view.y());
            QVERIFY2(near(seen, expected, 40), qPrintable(QStringLiteral("at %1, %2: %3, expected %4")
                                                              .arg(view.x())
                                                              .arg(view.y())
                                                              .arg(describe(seen), describe(expected))));
        }
    }

    // A photo outside the time filter is faint red whatever alpha was asked;
    // inside, or with the filter off, it has the collection's colour and the
    // alpha asked. The filter follows its ids when they change.
    void filterColour_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::vector<int>>("earlierIds");
        QTest::addColumn<std::vector<int>>("ids");
        QTest::addColumn<float>("alpha");
        QTest::addColumn<QColor>("expected");
        const QColor plain(51, 153, 255);
        const QColor faintRed(51, 10, 51); // 0.2 of (1, 0.2, 0.2) over the background
        QTest::newRow("filter off") << false << std::vector<int>{} << std::vector<int>{0} << 1.f << plain;
        QTest::newRow("passes") << true << std::vector<int>{0} << std::vector<int>{1, 4} << 1.f << plain;
        QTest::newRow("passes, half") << true << std::vector<int>{0} << std::vector<int>{4} << 0.5f
                                      << QColor(25, 76, 153);
        QTest::newRow("filtered out") << true << std::vector<int>{4} << std::vector<int>{0, 1, 2, 3} << 1.f
                                      << faintRed;
        QTest::newRow("filtered out, half") << true << std::vector<int>{4} << std::vector<int>{0, 1, 2, 3} << 0.5f
                                            << faintRed;
        QTest::newRow("ids outside the group") << true << std::vector<int>{} << std::vector<int>{-1, 5, 99} << 1.f
                                               << faintRed;
    }
    void filterColour()
    {
        QFETCH(bool, enabled);
        QFETCH(std::vector<int>, earlierIds);
        QFETCH(std::vector<int>, ids);
        QFETCH(float, alpha);
        QFETCH(QColor, expected);
        auto renderer = group(5);
        renderer->setShotColor(0.2f, 0.6f, 1.0f, 0.3f);
        renderer->setFilter(true, earlierIds);
        renderer->setFilter(enabled, ids);
        lookThrough(renderer->shot(4));
        renderer->drawPhotoInScene(4, alpha, false);
        QVERIFY(m_frame.readBack());
        const QColor seen = m_frame.at(32, 32);
        QVERIFY2(near(seen, expected, 2), qPrintable(describe(seen)));
    }

    // Each photo in the bytes of its index + 1, red the lowest, on a cleared
    // buffer: photo 0 as (1, 0, 0, 0), photo 300 as (45, 1, 0, 0).
    void pickingColours()
    {
        // Photo 0 twice as far as the others, so that it shows around photo 300.
        ImageCollectionRenderer renderer;
        for (int i = 0; i <= 300; ++i)
            renderer.addPhoto(m_imagePath, m_thumbnailPath, photoCamera(), i == 0 ? 2 : 1, i, {});
        lookThrough(renderer.shot(0));
        renderer.drawOutlines({0, 300}, false, true, false);
        QCOMPARE(rgbaAt(32, 32), (Rgba{45, 1, 0, 0}));
        QCOMPARE(rgbaAt(4, 32), (Rgba{1, 0, 0, 0}));
        QCOMPARE(rgbaAt(32, 4), (Rgba{0, 0, 0, 0}));
    }

    // Outlines only: the inside stays clear, the border takes the photo's colour.
    void wireframePicking()
    {
        auto renderer = group(3, 1);
        renderer->setHighlighted(2);
        lookThrough(renderer->shot(0));
        renderer->drawOutlines({2}, true, true, false);
        QCOMPARE(rgbaAt(32, 32), (Rgba{0, 0, 0, 0}));
        // The rectangle's left side runs along x = 16.
        QCOMPARE(rgbaAt(16, 32), (Rgba{3, 0, 0, 0}));
    }

    // Outside picking each photo is gray 1 - index / entries, as much opaque.
    void outlineGray()
    {
        auto renderer = group(2, 1);
        lookThrough(renderer->shot(0));
        renderer->drawOutlines({1}, false, false, false);
        QVERIFY(m_frame.readBack());
        QColor seen = m_frame.at(32, 32);
        // Gray 0 at alpha 0: nothing shows.
        QVERIFY2(near(seen, GlView::background, 2), qPrintable(describe(seen)));
        lookThrough(renderer->shot(0));
        renderer->drawOutlines({0, 1}, false, false, false);
        QVERIFY(m_frame.readBack());
        seen = m_frame.at(32, 32);
        // Photo 0 white, then photo 1 at half gray, half opaque over it.
        QVERIFY2(near(seen, QColor(191, 191, 191), 2), qPrintable(describe(seen)));
    }

    // Only photos closer to the current one than its depth are outlined.
    void nearOnly_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<float>("distance");
        QTest::addColumn<bool>("nearOnly");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("just closer") << 0 << 1.99f << true << true;
        QTest::newRow("exactly its depth away") << 0 << 2.f << true << false;
        QTest::newRow("farther") << 0 << 3.f << true << false;
        QTest::newRow("all photos") << 0 << 3.f << false << true;
        QTest::newRow("no current photo") << -1 << 1.f << true << false;
    }
    void nearOnly()
    {
        QFETCH(int, current);
        QFETCH(float, distance);
        QFETCH(bool, nearOnly);
        QFETCH(bool, outlined);
        // The current photo (depth 2) and one behind it along the camera's axis
        // (its z is the world's x) at depth 4, whose rectangle lies in view.
        const korm::Shotf camera = photoCamera();
        ImageCollectionRenderer renderer;
        renderer.addPhoto(m_imagePath, m_thumbnailPath, camera, 2, 0, {});
        renderer.addPhoto(m_imagePath, m_thumbnailPath,
                          photoCamera(camera.viewpoint + korm::Point3f(distance, 0, 0)), 4, 1, {});
        renderer.setCurrent(current);
        lookThrough(camera);
        renderer.drawOutlines({1}, false, true, nearOnly);
        QCOMPARE(rgbaAt(32, 32), outlined ? (Rgba{2, 0, 0, 0}) : (Rgba{0, 0, 0, 0}));
    }

    // The flat photo fills the view at zoom 1 / zoom, panned by (x, y), top
    // left of the image at the top left; the matrices are left as they were.
    void flatPhoto_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QList<QPoint>>("view");
        QTest::addColumn<QList<QPoint>>("picture");
        QTest::newRow("centred") << 2.f << QPointF(0, 0)
                                 << QList<QPoint>{{16, 48}, {48, 48}, {16, 16}, {48, 16}}
                                 << QList<QPoint>{{24, 12}, {40, 12}, {24, 20}, {40, 20}};
        QTest::newRow("bottom left") << 2.f << QPointF(0.5, 0.5) << QList<QPoint>{{32, 32}}
                                     << QList<QPoint>{{16, 24}};
        QTest::newRow("top right") << 2.f << QPointF(-0.5, -0.5) << QList<QPoint>{{32, 32}}
                                   << QList<QPoint>{{48, 8}};
        QTest::newRow("zoom 4, top left") << 4.f << QPointF(0.75, -0.75) << QList<QPoint>{{32, 32}}
                                          << QList<QPoint>{{8, 4}};
    }
    void flatPhoto()
    {
        QFETCH(float, zoom);
        QFETCH(QPointF, pan);
        QFETCH(QList<QPoint>, view);
        QFETCH(QList<QPoint>, picture);
        auto renderer = group(1);
        QVERIFY(renderer->imageToken(0)->loadRam() && renderer->imageToken(0)->loadGpu());
        lookThrough(renderer->shot(0));
        GLfloat projection[16], modelview[16], after[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        renderer->drawPhotoFlat(0, float(pan.x()), float(pan.y()), zoom);
        QVERIFY(m_frame.readBack());
        for (int i = 0; i < view.size(); ++i) {
            const QColor seen = m_frame.at(view[i].x(), view[i].y());
            const QColor expected = PhotoFiles::quadrantColor(picture[i].x(), picture[i].y(), 64, 32);
            QVERIFY2(near(seen, expected, 40), qPrintable(describe(seen) + " expected " + describe(expected)));
        }
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        QVERIFY(std::equal(projection, projection + 16, after));
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        QVERIFY(std::equal(modelview, modelview + 16, after));
    }

    // Each context share group gets its own outline list: a second context, and
    // one made after it was gone, draw outlines as the first does.
    void outlinesInEveryShareGroup()
    {
        auto renderer = group(1, 1);
        auto pickCentre = [&] {
            lookThrough(renderer->shot(0));
            renderer->drawOutlines({0}, false, true, false);
            return rgbaAt(32, 32);
        };
        QCOMPARE(pickCentre(), (Rgba{1, 0, 0, 0}));
        {
            OffscreenFrame second(GlView::side);
            QVERIFY(GlView::create(second));
            QCOMPARE(pickCentre(), (Rgba{1, 0, 0, 0}));
        }
        OffscreenFrame third(GlView::side);
        QVERIFY(GlView::create(third));
        QCOMPARE(pickCentre(), (Rgba{1, 0, 0, 0}));
        QVERIFY(m_frame.makeCurrent());
        QCOMPARE(pickCentre(), (Rgba{1, 0, 0, 0}));
    }
};

TORVEX_REGISTER_TEST(TestCollectionDrawing);
#include "tst_CollectionDrawing.moc"
