#include "ThumbnailBarLists.h"

#include <dataset/ImageCollection.h>

#include <algorithm>
#include <limits>

void ThumbnailBarLists::add(const ImageCollection &collection)
{
    const int first = photoCount();
    // The photograph of each shot element, -1 for one that cannot be projected.
    std::vector<int> photoOfElement(std::size_t(collection.imageCount()), -1);
    for (int i = 0; i < collection.shotCount(); ++i) {
        const int element = collection.shotPosition(i);
        photoOfElement[std::size_t(element)] = first + i;
        // Saturated: a sem at the end of the range must not wrap round.
        const long long sem = static_cast<long long>(collection.sem(element)) + first;
        m_sems.push_back(int(std::min<long long>(sem, std::numeric_limits<int>::max())));
    }
    for (int element : collection.idToPosition()) {
        const int photo = photoOfElement[std::size_t(element)];
        if (photo >= 0)
            m_order.push_back(photo);
    }
}
