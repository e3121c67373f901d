// The viewer's own frame of the sample against the CPU renderer's picture of
// the same mesh from the start camera, seen as the viewer must see it: a 48
// degree vertical field of view over the whole view, unlit vertex colours, the
// index's background. Run through the main window's host command, as a host
// would, once for the polygon model and once for the Tessary one.
#include "TestRegistry.h"

#include <SampleGenerator.h>
#include <SamplePlace.h>
#include <SoftwareRenderer.h>
#include <ViewerCamera.h>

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
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

constexpr quint64 testSeed = 7;
constexpr double viewerFieldOfView = 48.0;
// Largest channel difference of a pixel that still counts as the same colour:
// rasterisation rules and colour rounding differ a little between the two.
constexpr int colourTolerance = 12;
constexpr double requiredShare = 0.95;
// Mouse moves over the view, each drawing a frame, at a hand's pace: every
// one of those frames is slow.
constexpr int mouseMoves = 150;
constexpr int movePaceMs = 60;
// The same cut drawn twice gives the same picture.
constexpr double restedShare = 0.999;

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= colourTolerance && std::abs(qGreen(a) - qGreen(b)) <= colourTolerance
           && std::abs(qBlue(a) - qBlue(b)) <= colourTolerance;
}

// Share of the pixels of two pictures of one size that have the same colour.
double sameShare(const QImage &a, const QImage &b)
{
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            same += sameColour(la[x], lb[x]);
    }
    return double(same) / (qint64(a.width()) * a.height());
}

// The view's frame once it shows the dataset and has come to rest: it has
// drawn the dataset, asks for no further frame and has no finer detail due,
// so that a multiresolution model has refined as far as it will. A null
// image when that takes too long.
QImage restingFrame(GLWidget *view)
{
    const QDeadlineTimer deadline(60000);
    while (!view->isRendering()) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(5);
    }
    // A frame of the dataset, whose end asks whether more are needed.
    view->grabFramebuffer();
    scene_renderer &scene = scene_renderer::instance();
    while (scene.needsRepaint() || scene.refinePending()) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(10);
    }
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// Empty when at least `required` of the pixels of `drawn` match `expected`;
// otherwise both are saved under the temporary folder as `name`-*.png and
// the text says how many matched.
QString mismatch(const QImage &drawn, const QImage &expected, double required, const QString &name)
{
    const double share = sameShare(drawn, expected);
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
    void cleanupTestCase();

private:
    // The CPU renderer's picture of the sample from its start camera, as the
    // viewer must show it in a view of that size.
    QImage placePicture(QSize size) const;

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

    // As the viewer's main sets it.
    QSurfaceFormat::setDefaultFormat(sceneSurfaceFormat());
    static char program[] = "viewer";
    static char *arguments[] = {program, nullptr};
    m_window = std::make_unique<MainWindow>(1, arguments);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QImage tst_ViewerFrame::placePicture(QSize size) const
{
    const korm::Shotd &start = m_generator->cameras().photos().front().camera;
    const SamplePlace place(testSeed, m_generator->cellSize());
    SoftwareRenderer renderer(size.width(), size.height(), backgroundColour());
    renderer.render(place.mesh(), viewerCamera(start, size.width(), size.height(), viewerFieldOfView));
    return renderer.image();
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

    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(index));
    GLWidget *view = m_window->view();
    const QImage drawn = restingFrame(view);
    QVERIFY2(!drawn.isNull(), "the view did not come to rest");

    const QImage expected = placePicture(drawn.size());
    // The picture shows the place, not mostly background, so matching it means something.
    QImage empty(expected.size(), QImage::Format_RGB32);
    empty.fill(backgroundColour());
    QVERIFY(sameShare(expected, empty) < 0.7);

    const QString unlike = mismatch(drawn, expected, requiredShare, QStringLiteral("torvex-frame-") + QFileInfo(index).baseName());
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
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
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(QStringLiteral("sample-tessary.qdx")));
    GLWidget *view = m_window->view();
    const QImage loaded = restingFrame(view);
    QVERIFY2(!loaded.isNull(), "the view did not come to rest after the load");

    const QPointF start(view->width() / 4, view->height() / 2);
    const auto send = [view](QEvent::Type type, const QPointF &at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), changed, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const scene_renderer &scene = scene_renderer::instance();
    const korm::Matrix44f startTurn = scene.cameraController()->current().rotation;
    bool turned = false;
    if (button != Qt::NoButton)
        send(QEvent::MouseButtonPress, start, button, button);
    for (int i = 0; i < mouseMoves; ++i) {
        const int step = i < mouseMoves / 2 ? i + 1 : mouseMoves - 1 - i;
        send(QEvent::MouseMove, start + QPointF(2 * step, 0), Qt::NoButton, button);
        turned = turned || scene.cameraController()->current().rotation != startTurn;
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
    const QString unlikePlace = mismatch(rested, placePicture(rested.size()), requiredShare,
                                         QStringLiteral("torvex-rested-place"));
    QVERIFY2(unlikePlace.isEmpty(), qPrintable(unlikePlace));

    QVERIFY2(quietsDown(), "the view kept drawing frames of the rested view");
}

void tst_ViewerFrame::cleanupTestCase()
{
    if (m_window)
        m_window->read_message(QStringLiteral("CLOSE"));
    m_window.reset();
}

TORVEX_REGISTER_TEST(tst_ViewerFrame);
#include "tst_ViewerFrame.moc"
