#pragma once
// Maps the capture times of a collection's photographs onto the positions of
// the time filter slider and tells which photographs were taken up to the
// chosen moment. Photographs whose time does not parse cannot be filtered by
// date: they are always visible and the slider spans the dated ones only. A
// photograph without a time text at all (projects carry none) is undated too.
#include <QDateTime>
#include <QList>
#include <QMultiMap>
#include <QStringList>

#include <vector>

class TimeFilter {
public:
    // photoCount photographs; times holds the text of the first ones, by position.
    TimeFilter(const QStringList &times, int photoCount, int steps);

    int steps() const { return m_steps; }
    // Photograph indices of the earliest and latest dated photographs; -1 without any.
    int earliest() const { return m_earliest; }
    int latest() const { return m_latest; }
    // Invalid when no photograph is dated.
    QDateTime currentTime() const { return m_currentTime; }

    // Moves the moment to position 0..steps-1 (clamped) of the span between the
    // earliest and the latest photograph, snapped to the nearest photograph time.
    void setSliderPosition(int position);
    // The photograph time nearest to the moment, the earlier one on ties; invalid
    // when none lies within 99999999 seconds.
    QDateTime nearestPhotoTime(qint64 secondsSinceEpoch) const;
    // Dated photographs up to the current moment in ascending time, then every
    // undated one in photograph order.
    std::vector<int> visiblePhotos() const;

private:
    int m_steps = 0;
    QList<QDateTime> m_photoTimes;
    int m_earliest = -1;
    int m_latest = -1;
    QDateTime m_currentTime;
    // Dated photographs only; among equal times the one inserted last comes first.
    QMultiMap<QDateTime, int> m_byTime;
};
