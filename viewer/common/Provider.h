#pragma once
// A prioritised queue of tokens: an interval heap that gives both the best and
// the worst token at once. It heads a cache chain, and every Cache is one too
// (the level the next cache draws from). It derives from QThread only so that a
// Cache can be a queue and a worker thread at once; a bare provider never runs.
#include "IntervalHeap.h"
#include "Token.h"
#include "WakeGate.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <vector>

template <class T>
class Provider : public QThread {
public:
    // The heap operations require `mutex` to be held by the caller.
    void push(T *token)
    {
        heap.push_back(token);
        intervalHeapInsert(heap.data(), heap.size() - 1, Order());
    }
    T *popMin()
    {
        T *token = intervalHeapPopLeast(heap.data(), heap.size(), Order());
        heap.pop_back();
        return token;
    }
    T *popMax()
    {
        T *token = intervalHeapPopGreatest(heap.data(), heap.size(), Order());
        heap.pop_back();
        return token;
    }
    T *least() const { return heap.front(); }
    T *greatest() const { return heap[intervalHeapGreatest(heap.size())]; }

    // Restores the heap order after a priority update, then drops the least
    // tokens beyond maxTokens; they become unqueued (state -3).
    void rebuild()
    {
        if (!dirty)
            return;
        intervalHeapMake(heap.data(), heap.size(), Order());
        dirty = false;
        if (maxTokens < 0)
            return;
        while (heap.size() > static_cast<std::size_t>(maxTokens)) {
            // Queued tokens are at -1; subtracting (rather than storing -3) stays
            // right while a consumer briefly holds the token and backs off.
            cacheToken(least())->state.fetchAndAddOrdered(-2);
            popMin();
        }
    }

    // Takes over the priorities the controlling thread prepared and wakes the
    // consumer; the heap is reordered lazily at its next rebuild.
    void updatePriorities()
    {
        {
            QMutexLocker lock(&mutex);
            for (T *token : heap) {
                auto *record = cacheToken(token);
                record->priority = record->nextPriority;
            }
            dirty = true;
        }
        gate.open();
    }

    // Interval heap of tokens this level holds; not owned.
    std::vector<T *> heap;
    // At most this many tokens stay queued after a rebuild; -1 is no limit.
    int maxTokens = -1;
    // Priorities were copied since the last rebuild.
    bool dirty = false;
    // Protects heap, dirty and maxTokens.
    QMutex mutex;
    // Wakes the worker that consumes from this level.
    WakeGate gate;

private:
    struct Order {
        bool operator()(T *a, T *b) const { return tokenLess(*cacheToken(a), *cacheToken(b)); }
    };
};
