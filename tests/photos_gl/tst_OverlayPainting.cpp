// The navigation pad drawn into a known frame: its picture, blended at the
// given opacity, fills its corner and nothing else, the yellow dot sits where
// the mouse was, and the GL state is left as it was found. A released pad
// draws nothing.
// GLEW's header must come before any other GL header.
#include "GlView.h"

#include "TestRegistry.h"

#include <photos/overlays/OverlayPainter.h>
#include <photos/overlays/OverlayTexture.h>
#include <photos/overlays/slider.h>

#include <QImage>
#include <QTest>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int side = 256;
constexpr float opacity = 0.7f;
// The pad's picture taken down by the graphics card and by the toolkit: close,
// not equal. Nearly every pixel matches; drawn opaque, about 88 percent do.
constexpr int tolerance = 24;
constexpr double requiredShare = 0.97;

bool near(const QColor &a, const QColor &b, int within)
{
    return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within &&
           std::abs(a.blue() - b.blue()) <= within;
}

// The picture blended over the background, as the pad must show it.
QColor blended(QRgb picture, const QColor &background)
{
    const double a = opacity * qAlpha(picture) / 255.0;
    const auto mix = [a](int p, int b) { return int(std::lround(a * p + (1 - a) * b)); };
    return QColor(mix(qRed(picture), background.red()), mix(qGreen(picture), background.green()),
                  mix(qBlue(picture), background.blue()));
}

bool isYellow(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 80;
}

}

class TestOverlayPainting : public QObject {
    Q_OBJECT
private:
    OffscreenFrame m_frame{side};

private slots:
    void initTestCase() { QVERIFY(GlView::create(m_frame)); }

    // In a 256 x 256 view anchored at the top the pad is 64 x 64 at (192, 192).
    void padInItsCorner()
    {
        slider pad(true);
        pad.resize(side, side);
        pad.initialise();
        // A drag to the upper middle puts the dot at (0, 0.5) of the pad.
        QVERIFY(pad.mousePress(224, 240));
        QVERIFY(pad.mouseMove(224, 240));
        beginFrame();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::array<GLfloat, 16> projection{}, modelview{};
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());

        pad.draw(opacity);

        GLint after[4];
        glGetIntegerv(GL_VIEWPORT, after);
        QCOMPARE(std::vector<GLint>(after, after + 4), std::vector<GLint>(viewport, viewport + 4));
        std::array<GLfloat, 16> projectionAfter{}, modelviewAfter{};
        glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter.data());
        QVERIFY(projectionAfter == projection);
        QVERIFY(modelviewAfter == modelview);
        QVERIFY(!glIsEnabled(GL_BLEND));
        QVERIFY(!glIsEnabled(GL_TEXTURE_2D));
        QVERIFY(m_frame.readBack());

        const QImage picture = QImage(QStringLiteral(":/images/slider.png"))
                                   .convertToFormat(QImage::Format_ARGB32)
                                   .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int same = 0, compared = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Around the dot, 12 pixels across at (32, 48) of the pad.
                if (std::hypot(x - 32, y - 48) < 9)
                    continue;
                ++compared;
                same += near(m_frame.at(192 + x, 192 + y), blended(picture.pixel(x, 63 - y), GlView::background),
                             tolerance);
            }
        QVERIFY2(double(same) / compared >= requiredShare,
                 qPrintable(QStringLiteral("%1 of %2 pixels of the pad match").arg(same).arg(compared)));
        QVERIFY(isYellow(m_frame.at(192 + 32, 192 + 48)));
        // Outside its corner the frame is untouched.
        for (const QPoint &p : {QPoint(190, 200), QPoint(200, 190), QPoint(10, 250), QPoint(128, 128)})
            QCOMPARE(m_frame.at(p.x(), p.y()), GlView::background);

        // Released, the pad draws nothing.
        pad.releaseTexture();
        beginFrame();
        pad.draw(opacity);
        QVERIFY(m_frame.readBack());
        QCOMPARE(m_frame.count(GlView::background), side * side);
    }

    // The tab in the bottom-left corner covers that share of the side, light
    // over what lies beneath, and nothing beyond it.
    void cornerTab()
    {
        OverlayDrawing drawing;
        drawing.viewport = {0, 0, 64, 64};
        drawing.pictureOpacity = 0;
        drawing.cornerTabParts = 8;
        OverlayTexture none;
        beginFrame();
        paintOverlay(drawing, none);
        QVERIFY(m_frame.readBack());
        QVERIFY(m_frame.at(1, 1).lightness() > 180);
        QVERIFY(m_frame.at(5, 1).lightness() > 180);
        for (const QPoint &p : {QPoint(9, 9), QPoint(1, 12), QPoint(12, 1), QPoint(40, 40)})
            QCOMPARE(m_frame.at(p.x(), p.y()), GlView::background);
    }

private:
    void beginFrame()
    {
        QVERIFY(m_frame.makeCurrent());
        GlView::begin(false);
        // GlView's projection is for its own 64-pixel views; the pad sets its own.
        glViewport(0, 0, side, side);
    }
};

TORVEX_REGISTER_TEST(TestOverlayPainting);
#include "tst_OverlayPainting.moc"
