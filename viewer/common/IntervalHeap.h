#pragma once
// Interval heap (a double-ended priority queue) over a plain array. Positions
// 2k and 2k+1 form node k: the even one holds the node's least element, the odd
// one its greatest, and every node's interval lies inside its parent's (node
// (k-1)/2). So the least element is at 0 and the greatest at 1, or at 0 when the
// heap holds a single element. `less(a, b)` is the strict order; "a is greater
// than b" is taken as less(b, a). Nothing here allocates: the caller owns the
// array and appends or drops its last slot.
#include <cstddef>
#include <utility>

namespace intervalheap_detail {

inline std::size_t parentLeast(std::size_t i) { return (i / 2 - 1) / 2 * 2; }
inline std::size_t parentGreatest(std::size_t i) { return parentLeast(i) + 1; }

// Moves the element at even position i up while its ancestor's least is greater.
template <class E, class Less>
void siftUpLeast(E *a, std::size_t i, Less less)
{
    while (i >= 2) {
        const std::size_t up = parentLeast(i);
        if (!less(a[i], a[up]))
            return;
        std::swap(a[i], a[up]);
        i = up;
    }
}

// Moves the element at odd position i up while its ancestor's greatest is less.
template <class E, class Less>
void siftUpGreatest(E *a, std::size_t i, Less less)
{
    while (i >= 2) {
        const std::size_t up = parentGreatest(i);
        if (!less(a[up], a[i]))
            return;
        std::swap(a[i], a[up]);
        i = up;
    }
}

}

// Position of the greatest element of a non-empty heap of `size` elements.
inline std::size_t intervalHeapGreatest(std::size_t size) { return size > 1 ? 1 : 0; }

// Insertion step: a[0..i) is a valid heap and a[i] the new element; afterwards
// a[0..i] is a valid heap.
template <class E, class Less>
void intervalHeapInsert(E *a, std::size_t i, Less less)
{
    using namespace intervalheap_detail;
    if (i % 2 == 1) {
        if (less(a[i], a[i - 1])) {
            std::swap(a[i - 1], a[i]);
            siftUpLeast(a, i - 1, less);
        } else {
            siftUpGreatest(a, i, less);
        }
        return;
    }
    if (i == 0)
        return;
    const std::size_t b = parentGreatest(i);
    if (less(a[b], a[i])) {
        std::swap(a[b], a[i]);
        siftUpGreatest(a, b, less);
    } else {
        siftUpLeast(a, i, less);
    }
}

// Turns an arbitrary array into a valid heap by inserting every element in
// position order; cheap when the order has changed little.
template <class E, class Less>
void intervalHeapMake(E *a, std::size_t size, Less less)
{
    for (std::size_t i = 0; i < size; ++i)
        intervalHeapInsert(a, i, less);
}

// Removes and returns the least of `size` (> 0) elements; afterwards a[0..size-1)
// is a valid heap and the last slot is free.
template <class E, class Less>
E intervalHeapPopLeast(E *a, std::size_t size, Less less)
{
    E least = std::move(a[0]);
    const std::size_t n = size - 1;
    if (n == 0)
        return least;
    a[0] = std::move(a[n]);
    std::size_t i = 0;
    for (;;) {
        if (i + 1 < n && less(a[i + 1], a[i]))
            std::swap(a[i], a[i + 1]);
        std::size_t child = 2 * i + 2; // least position of the first child node
        if (child >= n)
            break;
        if (child + 2 < n && less(a[child + 2], a[child]))
            child += 2;
        if (!less(a[child], a[i]))
            break;
        std::swap(a[i], a[child]);
        i = child;
    }
    return least;
}

// Removes and returns the greatest of `size` (> 0) elements; afterwards
// a[0..size-1) is a valid heap and the last slot is free.
template <class E, class Less>
E intervalHeapPopGreatest(E *a, std::size_t size, Less less)
{
    if (size <= 2)
        return std::move(a[size - 1]);
    E greatest = std::move(a[1]);
    const std::size_t n = size - 1;
    a[1] = std::move(a[n]);
    std::size_t i = 1;
    for (;;) {
        if (less(a[i], a[i - 1]))
            std::swap(a[i - 1], a[i]);
        // The greatest of the child nodes; a node with one element keeps it at its even position.
        std::size_t best = n;
        for (std::size_t least = 2 * i; least <= 2 * i + 2 && least < n; least += 2) {
            const std::size_t top = least + 1 < n ? least + 1 : least;
            if (best == n || less(a[best], a[top]))
                best = top;
        }
        if (best == n || !less(a[i], a[best]))
            break;
        std::swap(a[i], a[best]);
        if (best % 2 == 0)
            break; // a lone element in the last node is a leaf
        i = best;
    }
    return greatest;
}
