#pragma once
// Which photographs stay bright while the others dim: those taken up to the
// moment of the time filter slider, or those a point search found. Each bar's
// collection has its time filter; the one of the active bar is shown and
// applied, at the slider's position. GUI thread.
#include <dataset/TimeFilter.h>

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class ImageCollectionRenderer;

class PhotoFilter : public QObject {
    Q_OBJECT
public:
    // The slider's position that filters nothing.
    static constexpr int noFilter = 9;

    void setSteps(int steps) { m_steps = steps; }
    // The dates of each bar's photographs (a null renderer: no photographs
    // there); the filter is off and the slider goes back to no filter.
    void build(const std::array<const ImageCollectionRenderer *, 2> &renderers, int activeBar);
    void clear();
    // The filter of bar `bar` takes over, at the same position of the slider.
    void setActiveBar(int bar);

    // Position 0..9 of the slider; 9 turns the filter off. Clears a search.
    void setSliderPosition(int value);
    // Turns the filter on at the slider's moment, or off (key F7).
    void toggle();
    bool active() const { return m_active; }
    // The active bar's filter; null without photographs.
    const TimeFilter *timeFilter() const;
    // The moment of the active bar's filter, as a text.
    QString collectionTimeText() const { return m_collectionTimeText; }

    // Photographs of bar `bar` found seeing a point, best first.
    void setFound(int bar, std::vector<int> ids);
    void clearFound();
    int foundCollection() const { return m_foundCollection; }
    const std::vector<int> &foundPhotos() const { return m_foundPhotos; }

    // The bar whose photographs dim (-1: none) and those of it that stay
    // bright: the ones found, else the time filter's.
    int dimmedCollection() const;
    const std::vector<int> &brightPhotos() const;

signals:
    // The main window's slider is to show this position.
    void restoreSlider(int value);

private:
    void refresh();
    TimeFilter *activeFilter();

    int m_steps = 10;
    std::array<const ImageCollectionRenderer *, 2> renderers{};
    std::array<std::unique_ptr<TimeFilter>, 2> filters;
    int activeBar = -1;
    int sliderPosition = noFilter;
    bool m_active = false;
    std::vector<int> timeVisibility;
    QString m_collectionTimeText;
    int m_foundCollection = -1;
    std::vector<int> m_foundPhotos;
};
