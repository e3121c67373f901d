// Tessary models drawn through the patch pipeline in an offscreen context under
// a real display (Xvfb): frames are drawn until every patch the walks asked for
// is on the GPU stage, then the pixels are checked.
#include "GlView.h"
#include "TestRegistry.h"

#include <models/TessaryModel3D.h>

#include <Tessary.h>
#include <TessaryBuilder.h>

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using GlView::background;
using GlView::side;

// A square of w x w vertices over [-0.5, 0.5]^2 in one colour; triangles or points.
tessary::InputModel square(int w, bool triangles, std::array<quint8, 4> colour)
{
    tessary::InputModel model;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            model.positions.push_back({float(x) / float(w - 1) - 0.5f, float(y) / float(w - 1) - 0.5f, 0});
            model.colours.push_back(colour);
        }
    for (int y = 0; triangles && y + 1 < w; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const quint32 v = quint32(y * w + x);
            model.faces.insert(model.faces.end(), {v, v + 1, v + quint32(w), v + 1, v + quint32(w) + 1, v + quint32(w)});
        }
    return model;
}

bool allRequestedOnGpu(const tessary::Tessary &t)
{
    for (const tessary::TessaryToken *token : t.tokens)
        if (token && token->state.loadAcquire() != 0)
            return false;
    return !t.tokens.empty();
}

// Renders and checks that the model leaves no client array on, no buffer bound
// and no GL error.
void renderClean(TessaryModel3D &model)
{
    GlView::begin(false);
    glTranslatef(0, 0, -2);
    model.render();
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    QVERIFY(!glIsEnabled(GL_VERTEX_ARRAY));
    QVERIFY(!glIsEnabled(GL_COLOR_ARRAY));
    QVERIFY(!glIsEnabled(GL_NORMAL_ARRAY));
    GLint buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    QCOMPARE(buffer, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
    QCOMPARE(buffer, 0);
}

}

class TestTessaryModel3D : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(GlView::create(frame_), "no OpenGL context with a framebuffer object");
    }

    void missingFile()
    {
        TessaryModel3D model;
        QCOMPARE(model.radius(), -1.0f);
        QVERIFY(!model.load(QStringLiteral("/nonexistent/model.tessary")));
        QVERIFY(!model.instance());
        model.render();
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    }

    void drawsUntilStable_data()
    {
        QTest::addColumn<bool>("triangles");
        QTest::newRow("mesh") << true;
        QTest::newRow("point cloud") << false;
    }

    void drawsUntilStable()
    {
        QFETCH(bool, triangles);
        const QString path = folder_.filePath(triangles ? "mesh.tessary" : "cloud.tessary");
        tessary::BuildOptions options;
        options.patchSize = 64;
        tessary::BuildSummary summary;
        QString error;
        const std::array<quint8, 4> colour = triangles ? std::array<quint8, 4>{255, 0, 0, 255}
                                                       : std::array<quint8, 4>{0, 255, 0, 255};
        QVERIFY2(tessary::buildTessary(square(triangles ? 40 : 9, triangles, colour), path, options, summary, error),
                 qPrintable(error));

        TessaryModel3D model;
        QSignalSpy loaded(&model, &Model3D::headerLoaded);
        QVERIFY(model.load(path));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(model.flags(), 7);
        QVERIFY(model.radius() > 0.5f);
        model.prepare(nullptr);

        QDeadlineTimer deadline(30000);
        do {
            renderClean(model);
            if (QTest::currentTestFailed())
                return;
        } while (!allRequestedOnGpu(model.tessary()) && !deadline.hasExpired());
        QVERIFY(allRequestedOnGpu(model.tessary()));
        renderClean(model);
        QVERIFY(frame_.readBack());

        const QColor drawn(colour[0], colour[1], colour[2]);
        QCOMPARE(frame_.at(1, 1), background);
        QCOMPARE(frame_.at(side - 2, side - 2), background);
        if (triangles) {
            // The square covers the middle half of the frame.
            QCOMPARE(frame_.at(side / 2, side / 2), drawn);
            QCOMPARE(frame_.at(side / 4 + 2, side * 3 / 4 - 2), drawn);
        } else {
            // 81 points, 4 pixels apart: single pixels with background between.
            QCOMPARE(frame_.count(drawn), 81);
            QCOMPARE(frame_.count(background), side * side - 81);
        }
    }

private:
    OffscreenFrame frame_{side};
    QTemporaryDir folder_;
};

TORVEX_REGISTER_TEST(TestTessaryModel3D);

#include "tst_TessaryModel3D.moc"
