#pragma once
// Whether a view comes to rest once it has shown what it had to: it stops
// drawing and its process stops using the processor.
#include <QDeadlineTimer>
#include <QEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <ctime>

// Processor time a resting viewer may spend in a second, all its threads together.
constexpr double restingCpuSeconds = 0.05;

// Counts the paints a widget receives while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Whether the view comes to rest: a second in which it draws nothing and
// uses no processor, within ten seconds of its last busy frame (loaders may
// still finish what they had started). Empty when so, else what the last
// second did.
inline QString keepsWorking(QWidget *view)
{
    PaintCounter paints(view);
    const QDeadlineTimer deadline(10000);
    QString last;
    while (!deadline.hasExpired()) {
        paints.count = 0;
        const std::clock_t start = std::clock();
        QTest::qWait(1000);
        const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (paints.count == 0 && cpu <= restingCpuSeconds)
            return {};
        last = QStringLiteral("%1 frames and %2 s of processor time in a second of rest").arg(paints.count).arg(cpu);
    }
    return last;
}
