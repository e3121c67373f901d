/*
 * Turns frame requests into widget updates, either at once or through a single-shot timer measured
 * from the last frame's start.
 */
#include "FramePacer.h"

#include <QWidget>

FramePacer::FramePacer(QWidget *widget) : QObject(widget), widget(widget)
{
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp, &QTimer::timeout, widget, [widget] { widget->update(); });
}

void FramePacer::frameStarted()
{
    sinceFrameStart.start();
    wakeUp.stop();
}

void FramePacer::requestFrame(int intervalMs)
{
    // For 100 ms asked 30 ms after a frame started, wait is 70; before the first frame it is 0.
    const qint64 wait = sinceFrameStart.isValid() ? intervalMs - sinceFrameStart.elapsed() : 0;
    if (wait <= 0)
        widget->update();
    else if (!wakeUp.isActive() || wakeUp.remainingTime() > wait)
        wakeUp.start(int(wait));
}
