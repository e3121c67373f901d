#include "PhotoFilter.h"

#include <photos/collection/ImageCollectionRenderer.h>

void PhotoFilter::build(const std::array<const ImageCollectionRenderer *, 2> &photos, int bar)
{
    clear();
    renderers = photos;
    activeBar = bar;
    refresh();
    emit restoreSlider(noFilter);
}

// A bar's filter is made when the bar is first used: most datasets are only
// ever navigated on one.
TimeFilter *PhotoFilter::activeFilter()
{
    if (activeBar != 0 && activeBar != 1)
        return nullptr;
    std::unique_ptr<TimeFilter> &filter = filters[std::size_t(activeBar)];
    const ImageCollectionRenderer *photos = renderers[std::size_t(activeBar)];
    if (!filter && photos) {
        QStringList times;
        for (const PhotoInfo &info : photos->photoInfos())
            times.append(info.time);
        filter = std::make_unique<TimeFilter>(times, photos->photoCount(), m_steps);
    }
    return filter.get();
}

void PhotoFilter::clear()
{
    for (auto &filter : filters)
        filter.reset();
    renderers = {};
    activeBar = -1;
    sliderPosition = noFilter;
    m_active = false;
    timeVisibility.clear();
    m_collectionTimeText.clear();
    clearFound();
}

void PhotoFilter::setActiveBar(int bar)
{
    if (bar == activeBar)
        return;
    activeBar = bar;
    // Photographs found belong to the other collection.
    clearFound();
    refresh();
}

void PhotoFilter::setSliderPosition(int value)
{
    clearFound();
    sliderPosition = value;
    m_active = value != noFilter;
    if (!m_active && timeFilter())
        emit restoreSlider(noFilter);
    refresh();
}

// Turned on, it shows the slider's moment at once: the photographs of that
// moment, not none until the slider moves.
void PhotoFilter::toggle()
{
    m_active = !m_active;
    if (!m_active)
        emit restoreSlider(noFilter);
    refresh();
}

// The active filter follows the slider; its moment is the one shown.
void PhotoFilter::refresh()
{
    TimeFilter *filter = activeFilter();
    if (!filter) {
        timeVisibility.clear();
        m_collectionTimeText.clear();
        return;
    }
    if (m_active)
        filter->setSliderPosition(sliderPosition);
    timeVisibility = filter->visiblePhotos();
    m_collectionTimeText = filter->currentTime().toString(Qt::TextDate);
}

const TimeFilter *PhotoFilter::timeFilter() const
{
    return activeBar == 0 || activeBar == 1 ? filters[std::size_t(activeBar)].get() : nullptr;
}

void PhotoFilter::setFound(int bar, std::vector<int> ids)
{
    m_foundCollection = bar;
    m_foundPhotos = std::move(ids);
}

void PhotoFilter::clearFound()
{
    m_foundCollection = -1;
    m_foundPhotos.clear();
}

int PhotoFilter::dimmedCollection() const
{
    if (m_foundCollection >= 0)
        return m_foundCollection;
    return m_active ? activeBar : -1;
}

const std::vector<int> &PhotoFilter::brightPhotos() const
{
    return m_foundCollection >= 0 ? m_foundPhotos : timeVisibility;
}
