#pragma once
// The lists a thumbnail bar is set up with, built from the collections placed
// on it, in order. The bar's thumbnails are the photographs as the bar's
// collection renderer numbers them: the projectable shots of each collection,
// one collection after the other. The strip shows them by shot id, collection
// after collection; shots that cannot be projected have no photograph and no
// thumbnail. A photograph's grouping key is its shot's sem plus the number of
// photographs of the collections before it.
#include <vector>

class ImageCollection;

class ThumbnailBarLists {
public:
    void add(const ImageCollection &collection);

    int photoCount() const { return int(m_sems.size()); }
    // The photograph at each strip position.
    const std::vector<int> &order() const { return m_order; }
    // Each photograph's grouping key.
    const std::vector<int> &sems() const { return m_sems; }

private:
    std::vector<int> m_order;
    std::vector<int> m_sems;
};
