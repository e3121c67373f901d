/*
 * Keeps the size limit between 0 and the largest int, and words the refusal of a larger file.
 */
#include "MDataSource.h"

#include <algorithm>
#include <limits>

void MDataSource::setSizeLimit(qint64 bytes)
{
    m_sizeLimit = std::clamp<qint64>(bytes, 0, std::numeric_limits<int>::max());
}

QString MDataSource::tooLargeText(qint64 size) const
{
    return QStringLiteral("the file of %1 bytes is larger than the limit of %2 bytes").arg(size).arg(m_sizeLimit);
}
