#pragma once
// An angle in the dataset index's text form: hemisphere letter, whole degrees
// and minutes, seconds with three decimals ("E 8d 57m 12.345s").
#include <QChar>
#include <QString>

// Rounded once to the thousandth of a second, so that 59.9996 seconds never prints as 60.000.
QString dmsText(double arcSeconds, QChar positive, QChar negative);
