#include "TimeFilter.h"

#include "PhotoMetadata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Times further than this from a moment never count as near it.
constexpr qint64 nearLimitSeconds = 99999999;

}

TimeFilter::TimeFilter(const QStringList &times, int photoCount, int steps)
    : m_steps(steps)
{
    m_photoTimes.reserve(qMax(photoCount, 0));
    for (int i = 0; i < photoCount; ++i)
        m_photoTimes.append(parsePhotoTime(times.value(i)));
    for (int i = 0; i < m_photoTimes.size(); ++i)
        if (m_photoTimes[i].isValid())
            m_byTime.insert(m_photoTimes[i], i);
    if (m_byTime.isEmpty())
        return;
    m_earliest = m_byTime.first();
    m_latest = m_byTime.last();
    m_currentTime = m_photoTimes[m_latest];
}

void TimeFilter::setSliderPosition(int position)
{
    if (m_byTime.isEmpty())
        return;
    // A single position cannot span anything: it stands for the earliest time.
    const int last = m_steps > 1 ? m_steps - 1 : 0;
    const int v = std::clamp(position, 0, last);
    const float f = last > 0 ? float(v) / float(last) : 0.0f;
    const qint64 c = m_photoTimes[m_earliest].toSecsSinceEpoch();
    const qint64 d = m_photoTimes[m_latest].toSecsSinceEpoch();
    // Only the fraction is a float: epoch seconds would lose whole minutes in one.
    const qint64 t = qint64(std::trunc(double(f) * double(d - c))) + c;
    m_currentTime = nearestPhotoTime(t);
}

QDateTime TimeFilter::nearestPhotoTime(qint64 secondsSinceEpoch) const
{
    QDateTime nearest;
    qint64 smallest = nearLimitSeconds;
    for (auto it = m_byTime.cbegin(); it != m_byTime.cend(); it = m_byTime.upperBound(it.key())) {
        const qint64 time = it.key().toSecsSinceEpoch();
        // Compared before subtracting, so that no moment can overflow the difference.
        if (secondsSinceEpoch <= time - nearLimitSeconds || secondsSinceEpoch >= time + nearLimitSeconds)
            continue;
        const qint64 difference = std::abs(secondsSinceEpoch - time);
        if (difference < smallest) {
            smallest = difference;
            nearest = it.key();
        }
    }
    return nearest;
}

std::vector<int> TimeFilter::visiblePhotos() const
{
    std::vector<int> visible;
    visible.reserve(size_t(m_photoTimes.size()));
    if (m_currentTime.isValid())
        for (auto it = m_byTime.cbegin(); it != m_byTime.cend() && it.key() <= m_currentTime; ++it)
            visible.push_back(it.value());
    for (int i = 0; i < m_photoTimes.size(); ++i)
        if (!m_photoTimes[i].isValid())
            visible.push_back(i);
    return visible;
}
