/*
 * Default open and close that do nothing, plus the range check for derived sources.
 */
#include "DataSource.h"

#include <limits>

namespace tessary {

bool DataSource::open(bool) { return true; }

void DataSource::close() {}

bool DataSource::isValidRange(quint64 offset, int size)
{
    // Subtracting size from the limit, instead of adding it to offset, cannot wrap around.
    constexpr quint64 lastPosition = std::numeric_limits<qint64>::max();
    return size > 0 && offset <= lastPosition - quint64(size);
}

}
