/*
 * Splits an angle into its parts by integer arithmetic on thousandths.
 */
#include "DmsText.h"

#include <cmath>

QString dmsText(double arcSeconds, QChar positive, QChar negative)
{
    const qint64 milli = std::llround(std::fabs(arcSeconds) * 1000.0);
    // 32232345 thousandths give 8 degrees, 57 minutes, 12 seconds, 345 over.
    const qint64 degrees = milli / 3600000, minutes = milli / 60000 % 60, whole = milli / 1000 % 60;
    return QStringLiteral("%1 %2d %3m %4.%5s")
        .arg(arcSeconds < 0 ? negative : positive)
        .arg(degrees)
        .arg(minutes)
        .arg(whole)
        .arg(milli % 1000, 3, 10, QLatin1Char('0'));
}
