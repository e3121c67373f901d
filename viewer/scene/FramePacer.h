#pragma once
// Asks a widget for its next frame no sooner than a given interval after the
// start of the last one. Without a display that waits for the vertical blank,
// a view that keeps asking for frames (a move, a stream) would draw as fast as
// the processor allows, for no visible gain, and take the time the loaders
// need. A view in motion asks at the frame interval; pictures arriving into a
// still view are shown a few times a second.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class FramePacer : public QObject {
public:
    static constexpr int frameIntervalMs = 16;
    static constexpr int arrivalIntervalMs = 100;

    explicit FramePacer(QWidget *widget);

    // At the start of each frame.
    void frameStarted();
    // The widget repaints `intervalMs` after the last frame started, at once
    // if that is past; asks before then coalesce, the earliest one counting.
    void requestFrame(int intervalMs);

private:
    QWidget *widget;
    QElapsedTimer sinceFrameStart;
    QTimer wakeUp;
};
