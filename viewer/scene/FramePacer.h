#pragma once
// Asks a widget for its next frame no sooner than one frame interval after the
// start of the last one. Without a display that waits for the vertical blank,
// a view that keeps asking for frames (a move, a stream) would draw as fast as
// the processor allows, for no visible gain, and take the time the loaders
// need.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class FramePacer : public QObject {
public:
    static constexpr int frameIntervalMs = 16;

    explicit FramePacer(QWidget *widget);

    // At the start of each frame.
    void frameStarted();
    // The widget repaints at the next frame slot; repeated asks before it coalesce.
    void requestFrame();

private:
    QWidget *widget;
    QElapsedTimer sinceFrameStart;
    QTimer wakeUp;
};
