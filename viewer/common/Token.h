#pragma once
// The record every cached item carries: the priority the cache heaps order by,
// the next priority the controlling thread prepares, and the queue/use state.
#include <QAtomicInt>

template <class Priority>
struct Token {
    // Written only by updatePriorities while the owning heap's mutex is held.
    Priority priority{};
    // Written by the controlling thread at any time, without a lock.
    Priority nextPriority{};
    // -3 not queued; -1 queued, not usable; 0 loaded into the last cache and
    // idle; n > 0 in use by n consumers. Changed only atomically.
    QAtomicInt state{-3};

    // Consumer side: true when the token is usable, and then the caller must
    // release() it when done. A token that is not usable is left as it was.
    bool acquire()
    {
        if (state.fetchAndAddOrdered(1) >= 0)
            return true;
        state.fetchAndAddOrdered(-1);
        return false;
    }
    void release() { state.fetchAndAddOrdered(-1); }
};

// How the cache framework reaches the token record of an item: items that carry
// it as a base need nothing more; other item types may overload this for
// themselves (it is looked up by argument).
template <class Priority>
Token<Priority> *cacheToken(Token<Priority> *token)
{
    return token;
}

// Heap order: the lower live state first, then the lower priority. The state
// may change under a heap (consumers), which leaves the heap stale until rebuilt.
template <class Priority>
bool tokenLess(const Token<Priority> &a, const Token<Priority> &b)
{
    const int stateA = a.state.loadRelaxed();
    const int stateB = b.state.loadRelaxed();
    return stateA < stateB || (stateA == stateB && a.priority < b.priority);
}
