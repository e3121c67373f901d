#pragma once
// A picture of 32-bit pixels whose memory is asked of the kernel in huge
// pages. A fresh full-size photograph is tens of megabytes; faulting it in as
// 4 KB pages costs more than decoding it on a virtual machine, in 2 MB pages
// almost nothing. Where huge pages are off, the pages are ordinary ones.
#include <QImage>

// Null when the memory cannot be had.
QImage newHugePagePicture(int width, int height);
