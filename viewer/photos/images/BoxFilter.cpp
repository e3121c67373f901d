/*
 * Averages blocks of source pixels in whole numbers, one result row at a time. The box edges are
 * worked out once per direction; each source row is then added into per-channel sums, which are
 * divided when the row of boxes is complete.
 */
#include "BoxFilter.h"

#include <algorithm>
#include <vector>

namespace {

// First source index of each of the count boxes that share length, plus the end.
std::vector<int> boxStarts(int length, int count)
{
    std::vector<int> starts(size_t(count) + 1);
    // Neighbouring boxes share an edge, so no pixel is skipped or counted twice: length 10 in 4
    // boxes gives 0, 2, 5, 7, 10. The product is 64-bit because it can pass an int.
    for (int i = 0; i <= count; ++i)
        starts[size_t(i)] = int(qint64(i) * length / count);
    return starts;
}

}

QImage shrinkByBoxFilter(const QImage &source, int width, int height)
{
    QImage result(width, height, source.format());
    if (result.isNull())
        return result;
    const std::vector<int> columns = boxStarts(source.width(), width);
    const std::vector<int> rows = boxStarts(source.height(), height);
    std::vector<quint64> sums(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = rows[size_t(y)]; sy < rows[size_t(y) + 1]; ++sy) {
            const uchar *pixel = source.constScanLine(sy);
            quint64 *sum = sums.data();
            for (int x = 0; x < width; ++x, sum += 4)
                for (int sx = columns[size_t(x)]; sx < columns[size_t(x) + 1]; ++sx, pixel += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
        }
        uchar *out = result.scanLine(y);
        const quint64 boxHeight = quint64(rows[size_t(y) + 1] - rows[size_t(y)]);
        for (int x = 0; x < width; ++x) {
            const quint64 count = boxHeight * quint64(columns[size_t(x) + 1] - columns[size_t(x)]);
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uchar((sums[size_t(4 * x + c)] + count / 2) / count);
        }
    }
    return result;
}
