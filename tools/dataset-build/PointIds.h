#pragma once
// The reconstruction's own point ids, mapped to positions in
// Reconstruction::points, so that an image's observations can name them.
#include <cstdint>
#include <unordered_map>
#include <vector>

class PointIds {
public:
    // False when the id is already taken.
    bool add(std::int64_t id, int index) { return m_index.emplace(id, index).second; }
    // Appends the point's index; ids of no point (-1 for "none") are passed over.
    void observe(std::int64_t id, std::vector<int> &observed) const
    {
        const auto found = m_index.find(id);
        if (found != m_index.end())
            observed.push_back(found->second);
    }
    // Sorted, each point once: an image may measure a point twice.
    static void finish(std::vector<int> &observed);

private:
    std::unordered_map<std::int64_t, int> m_index;
};
