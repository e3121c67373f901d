/*
 * Checks the interval heap functions, which keep the least and the greatest element of one array
 * within reach, against plain references. The vectors hold pointers to Item objects, and itemLess
 * gives the order. The random test puts a heap and an unordered list through the same pushes and
 * pops, rebuilds the heap after changing items under it, and checks its shape after each step; the
 * other two cover tiny heaps and a full drain from both ends. A pop does not shorten the vector,
 * so the caller must do that before using the heap again.
 */
#include "TestRegistry.h"

#include <common/IntervalHeap.h>

#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Ordered like tokens: by state, then by key; both may change under the heap.
struct Item {
    int state;
    int key;
};

bool itemLess(const Item *a, const Item *b)
{
    return a->state < b->state || (a->state == b->state && a->key < b->key);
}

// Elements of equal rank may come out in either order, so a pop is checked for its rank and not
// for the same pointer.
bool equivalent(const Item *a, const Item *b) { return !itemLess(a, b) && !itemLess(b, a); }

// Every node ordered and inside its parent's interval.
bool isIntervalHeap(const std::vector<Item *> &a)
{
    const std::size_t n = a.size();
    for (std::size_t least = 0; least < n; least += 2) {
        // With an odd count the last node has one element, which serves as both ends and so must
        // lie within the parent's interval on both sides.
        const std::size_t greatest = least + 1 < n ? least + 1 : least;
        if (itemLess(a[greatest], a[least]))
            return false;
        if (least == 0)
            continue;
        // Node i occupies slots 2i and 2i + 1, and its parent is node (i - 1) / 2. For least = 6
        // that is node 3 with parent node 1, so up = 2: slot 6 must not be below slot 2, nor slot
        // 7 above slot 3.
        const std::size_t up = (least / 2 - 1) / 2 * 2;
        if (itemLess(a[least], a[up]) || itemLess(a[up + 1], a[greatest]))
            return false;
    }
    return true;
}

}

class TestIntervalHeap : public QObject {
    Q_OBJECT
private slots:
    // Random pushes and pops against a plain reference list. Few distinct keys
    // and states make equal elements common; now and then keys and states change
    // under the heap, which is stale until it is rebuilt.
    void randomOperations_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("distinctKeys");
        QTest::newRow("mostly distinct") << 1u << 100000;
        QTest::newRow("many equal") << 2u << 4;
        QTest::newRow("all equal keys") << 3u << 1;
        QTest::newRow("another seed") << 4u << 50;
    }

    void randomOperations()
    {
        QFETCH(unsigned, seed);
        QFETCH(int, distinctKeys);
        std::mt19937 random(seed);
        // The standard fixes the numbers mt19937 gives for a seed but not what its distributions
        // make of them, so a plain remainder keeps a failing step reproducible on other platforms.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

        std::vector<Item> items(600);
        std::vector<Item *> heap, reference;
        std::vector<Item *> spare;
        for (Item &item : items)
            spare.push_back(&item);

        for (int step = 0; step < 20000; ++step) {
            const int op = pick(100);
            // An empty reference forces a push, and an empty spare turns a push into a pop, so
            // neither a pop nor a rebuild meets an empty heap.
            if ((op < 50 || reference.empty()) && !spare.empty()) {
                Item *item = spare.back();
                spare.pop_back();
                *item = Item{pick(3) - 1, pick(distinctKeys)};
                heap.push_back(item);
                intervalHeapInsert(heap.data(), heap.size() - 1, itemLess);
                reference.push_back(item);
            } else if (op < 97 && !reference.empty()) {
                const bool least = op % 2 == 0;
                const auto expected = least ? std::min_element(reference.begin(), reference.end(), itemLess)
                                            : std::max_element(reference.begin(), reference.end(), itemLess);
                Item *popped = least ? intervalHeapPopLeast(heap.data(), heap.size(), itemLess)
                                     : intervalHeapPopGreatest(heap.data(), heap.size(), itemLess);
                heap.pop_back();
                QVERIFY2(equivalent(popped, *expected), qPrintable(QStringLiteral("step %1").arg(step)));
                // Erases the pointer that came out, since *expected may be another item of equal
                // rank that is still in the heap.
                reference.erase(std::find(reference.begin(), reference.end(), popped));
                spare.push_back(popped);
            } else {
                for (Item *item : reference) {
                    if (pick(4) == 0)
                        item->key = pick(distinctKeys);
                    if (pick(8) == 0)
                        item->state = pick(3) - 1;
                }
                intervalHeapMake(heap.data(), heap.size(), itemLess);
            }
            QVERIFY2(isIntervalHeap(heap), qPrintable(QStringLiteral("step %1").arg(step)));
            // The shape check would miss an element that was lost or stored twice; sorting both
            // lists by address compares which items they hold.
            if (step % 97 == 0) {
                std::vector<Item *> sortedHeap = heap, sortedReference = reference;
                std::sort(sortedHeap.begin(), sortedHeap.end());
                std::sort(sortedReference.begin(), sortedReference.end());
                QVERIFY(sortedHeap == sortedReference);
            }
        }
    }

    // A heap of one element has its greatest at position 0; of two, at 1.
    void smallHeaps()
    {
        Item low{0, 1}, high{0, 2};
        std::vector<Item *> heap{&high};
        QCOMPARE(intervalHeapGreatest(heap.size()), std::size_t(0));
        QCOMPARE(intervalHeapPopGreatest(heap.data(), heap.size(), itemLess), &high);

        heap = {&high, &low};
        intervalHeapMake(heap.data(), heap.size(), itemLess);
        QCOMPARE(heap[0], &low);
        QCOMPARE(heap[intervalHeapGreatest(heap.size())], &high);
        QCOMPARE(intervalHeapPopGreatest(heap.data(), heap.size(), itemLess), &high);
        heap.pop_back();
        QCOMPARE(heap, std::vector<Item *>{&low});
        QCOMPARE(intervalHeapPopLeast(heap.data(), heap.size(), itemLess), &low);
    }

    // Draining from both ends of a rebuilt array yields the sorted order.
    void drainsInOrder()
    {
        std::mt19937 random(7);
        std::vector<Item> items(257);
        std::vector<Item *> heap;
        for (Item &item : items) {
            item = Item{0, static_cast<int>(random() % 1000)};
            heap.push_back(&item);
        }
        std::vector<int> sorted;
        for (const Item &item : items)
            sorted.push_back(item.key);
        std::sort(sorted.begin(), sorted.end());

        intervalHeapMake(heap.data(), heap.size(), itemLess);
        std::size_t low = 0, high = sorted.size();
        while (!heap.empty()) {
            // Sizes 255, 252 and so on down to 3 take the greatest, 85 pops in all, and the other
            // 172 take the least, so low and high both end at 172.
            if (heap.size() % 3 == 0)
                QCOMPARE(intervalHeapPopGreatest(heap.data(), heap.size(), itemLess)->key, sorted[--high]);
            else
                QCOMPARE(intervalHeapPopLeast(heap.data(), heap.size(), itemLess)->key, sorted[low++]);
            heap.pop_back();
        }
        QCOMPARE(low, high);
    }
};

TORVEX_REGISTER_TEST(TestIntervalHeap);
#include "tst_IntervalHeap.moc"
