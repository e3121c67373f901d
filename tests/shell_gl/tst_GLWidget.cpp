// The GL view before any dataset: the splash, centred and upright at its
// specified size, input ignored; and where the information lines go.
#include "TestRegistry.h"

#include "ShellDatasets.h"

#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>

#include <QTemporaryDir>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows and columns through the middle that differ from the clear colour.
struct Extent {
    int top = -1, bottom = -1, left = -1, right = -1;
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
};

Extent splashExtent(const QImage &frame)
{
    const QRgb clear = frame.pixel(0, 0);
    Extent e;
    const int cx = frame.width() / 2;
    const int cy = frame.height() / 2;
    for (int y = 0; y < frame.height(); ++y)
        if (frame.pixel(cx, y) != clear) {
            e.top = e.top < 0 ? y : e.top;
            e.bottom = y;
        }
    for (int x = 0; x < frame.width(); ++x)
        if (frame.pixel(x, cy) != clear) {
            e.left = e.left < 0 ? x : e.left;
            e.right = x;
        }
    return e;
}

bool showAt(GLWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

bool isYellow(QRgb p) { return qRed(p) > 150 && qGreen(p) > 120 && qBlue(p) < 100; }

// Shown at 320 x 240 with a small dataset written into `folder`, drawing it.
bool showWithDataset(GLWidget &widget, const QTemporaryDir &folder)
{
    QString error;
    const QString index = ShellDatasets::writePlyDataset(folder.path(), error);
    if (index.isEmpty()) {
        qWarning().noquote() << error;
        return false;
    }
    if (!showAt(widget, QSize(320, 240)))
        return false;
    widget.open(index);
    return QTest::qWaitFor([&widget] { return widget.isRendering(); });
}

// Waits until the view has drawn nothing on its own for more than half a
// second, however long the photograph takes to arrive.
bool waitUntilQuiet(GLWidget &widget)
{
    QSignalSpy frames(&widget, &QOpenGLWidget::frameSwapped);
    const QDeadlineTimer quietDeadline(30000);
    do {
        frames.clear();
        QTest::qWait(600);
    } while (!frames.isEmpty() && !quietDeadline.hasExpired());
    return frames.isEmpty();
}

}

class tst_GLWidget : public QObject {
    Q_OBJECT

private slots:
    void splashSize_data();
    void splashSize();
    void inputIgnoredBeforeDataset();
    void inputForwardedWhileRendering();
    void buttonsRedrawAViewAtRest_data();
    void buttonsRedrawAViewAtRest();
    void statusEveryHalfSecond();
    void informationLines_data();
    void informationLines();
};

void tst_GLWidget::splashSize_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<int>("height");
    QTest::newRow("1024 x 768") << QSize(1024, 768) << 537;
    QTest::newRow("2000 x 1200, at most 640") << QSize(2000, 1200) << 640;
    QTest::newRow("portrait 500 x 900") << QSize(500, 900) << 350;
}

void tst_GLWidget::splashSize()
{
    QFETCH(QSize, view);
    QFETCH(int, height);
    QCOMPARE(GLWidget::splashHeight(view.width(), view.height()), height);

    GLWidget widget(scene_renderer::instance());
    QVERIFY(showAt(widget, view));
    const QImage frame = widget.grabFramebuffer();
    QCOMPARE(frame.size(), view);
    const Extent splash = splashExtent(frame);
    QVERIFY(qAbs(splash.height() - height) <= 1);
    QVERIFY(qAbs(splash.width() - qRound(height * GLWidget::splashAspect)) <= 1);
    QVERIFY(qAbs((splash.top + splash.bottom) / 2 - view.height() / 2) <= 1);
    QVERIFY(qAbs((splash.left + splash.right) / 2 - view.width() / 2) <= 1);
    // Upright: the picture's first yellow down its middle (the dot under the
    // photographs) lies below the middle of the view.
    int yellowRow = -1;
    for (int y = splash.top; y <= splash.bottom && yellowRow < 0; ++y)
        if (isYellow(frame.pixel(view.width() / 2, y)))
            yellowRow = y;
    QVERIFY(yellowRow > view.height() / 2);
    QVERIFY(!widget.isRendering());
}

void tst_GLWidget::inputIgnoredBeforeDataset()
{
    GLWidget widget(scene_renderer::instance());
    QVERIFY(showAt(widget, QSize(300, 200)));
    const QImage before = widget.grabFramebuffer();
    const int lastX = scene_renderer::instance().input().lastMouseX();
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(lastX + 17, 100));
    QTest::keyClick(&widget, Qt::Key_W);
    QVERIFY(!widget.focusWidget());
    QCOMPARE(scene_renderer::instance().input().lastMouseX(), lastX);
    QCOMPARE(widget.grabFramebuffer(), before);
}

void tst_GLWidget::inputForwardedWhileRendering()
{
    QTemporaryDir folder;
    GLWidget widget(scene_renderer::instance());
    QVERIFY(showWithDataset(widget, folder));

    // A frame drawn after more than half a second reports the status at once:
    // that tells whether an event drew the frame before returning. The half
    // second counts from the last frame the view drew on its own.
    QVERIFY(waitUntilQuiet(widget));
    QSignalSpy drawn(&widget, &GLWidget::setStatusBar);
    // Below the minimap, which takes the top left quarter of the width.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 140), widget.mapToGlobal(QPointF(30, 140)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    // Without a window manager the window is never active; the focus is kept for when it is.
    QCOMPARE(widget.focusWidget(), &widget);
    QCOMPARE(scene_renderer::instance().input().lastMouseX(), 30);
    // Counted from the bottom of the view, whose height the scene learnt from the widget.
    QCOMPARE(scene_renderer::instance().input().lastMouseY(), 240 - 140);
    // A press only schedules the next frame ...
    QCOMPARE(drawn.count(), 0);
    // ... a move draws it at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 160), widget.mapToGlobal(QPointF(50, 160)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(scene_renderer::instance().input().lastMouseX(), 50);

    widget.clear_data();
    QVERIFY(!widget.isRendering());
}

// Thumbs and Near img change what the view shows: a view at rest draws it
// without waiting for the mouse.
void tst_GLWidget::buttonsRedrawAViewAtRest_data()
{
    QTest::addColumn<bool>("thumbs");
    QTest::newRow("Thumbs") << true;
    QTest::newRow("Near img") << false;
}

void tst_GLWidget::buttonsRedrawAViewAtRest()
{
    QFETCH(bool, thumbs);
    QTemporaryDir folder;
    GLWidget widget(scene_renderer::instance());
    QVERIFY(showWithDataset(widget, folder));
    QVERIFY(waitUntilQuiet(widget));
    QSignalSpy frames(&widget, &QOpenGLWidget::frameSwapped);
    if (thumbs)
        widget.thumbs_clicked();
    else
        widget.near_img_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);
    // The scene is the process's: later tests find the switch as it was.
    if (thumbs)
        widget.thumbs_clicked();
    else
        widget.near_img_clicked();
    widget.clear_data();
}

void tst_GLWidget::statusEveryHalfSecond()
{
    GLWidget widget(scene_renderer::instance());
    QVERIFY(showAt(widget, QSize(200, 150)));
    QSignalSpy status(&widget, &GLWidget::setStatusBar);
    QTest::qWait(700);
    // Nothing is painted, so nothing is reported.
    QCOMPARE(status.count(), 0);
    // Each frame is timed by a clock read before and after it: the widget's own
    // instant of report lies between the two, however slow the machine is.
    QElapsedTimer clock;
    clock.start();
    qint64 lastReportStart = -1, lastReportEnd = -1;
    const QDeadlineTimer deadline(30000);
    while (status.count() < 3 && !deadline.hasExpired()) {
        const qsizetype reports = status.count();
        const qint64 start = clock.elapsed();
        widget.repaint();
        const qint64 end = clock.elapsed();
        const bool reported = status.count() > reports;
        if (lastReportEnd < 0) {
            // The first frame after the quiet time reports at once.
            QVERIFY(reported);
        } else if (reported) {
            QVERIFY2(end - lastReportStart > 500, qPrintable(QString::number(end - lastReportStart)));
        } else {
            QVERIFY2(start - lastReportEnd <= 500, qPrintable(QString::number(start - lastReportEnd)));
        }
        if (reported) {
            lastReportStart = start;
            lastReportEnd = end;
        }
        QTest::qWait(20);
    }
    QCOMPARE(status.count(), 3);
    for (const QList<QVariant> &text : status)
        QCOMPARE(text.at(0).toString(), QString(" "));
}

void tst_GLWidget::informationLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("baselines");
    QTest::newRow("1024 wide") << 1024 << QList<int>{272, 288, 304, 320};
    QTest::newRow("width not a multiple of 4") << 803 << QList<int>{216, 232, 248, 264};
}

void tst_GLWidget::informationLines()
{
    QFETCH(int, width);
    QFETCH(QList<int>, baselines);
    for (int line = 0; line < baselines.size(); ++line)
        QCOMPARE(GLWidget::infoLineY(width, line), baselines[line]);
}

TORVEX_REGISTER_TEST(tst_GLWidget);

#include "tst_GLWidget.moc"
