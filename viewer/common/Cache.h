#pragma once
// One level of a cache chain with a byte budget and a worker thread of its own.
// The worker pulls the best token from its input level while there is room (or
// while that token beats its own worst one), and evicts its worst token back to
// the input while dropping it still leaves the level over its budget.
// Subclasses say what loading and unloading a token means at this level.
#include "BackgroundPriority.h"
#include "Provider.h"
#include "ThreadEndOrdering.h"

#include <QMutexLocker>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <utility>

template <class T>
class Cache : public Provider<T> {
public:
    explicit Cache(quint64 capacity) : capacity(capacity) {}

    // One worker step each; true when it did work. Used by run() and only ever
    // from one thread at a time.
    bool evictOne();
    bool loadOne();
    // Unloads every token back into the input. Only while the worker does not run.
    void flush();

    // Set when the chain starts, on its last cache: tokens loaded here become usable.
    bool isLast = false;
    std::atomic<bool> quitRequested{false};
    // The level this cache draws tokens from and returns evicted tokens to.
    Provider<T> *input = nullptr;
    // Byte budget (64-bit: budgets of several GiB are normal); the controlling
    // thread may change it at any time.
    std::atomic<quint64> capacity;
    // Bytes held; changed by the worker (and by flush while it is stopped).
    std::atomic<quint64> used{0};

    // The worker is inside a step (a load may take long).
    std::atomic<bool> stepping{false};

    // Called on pause and stop.
    virtual void interrupt() {}

protected:
    void run() override;
    // Byte counts are 64-bit: a single large photo alone exceeds 2 GiB.
    // Bytes the token occupies in this level.
    virtual qint64 tokenSize(T *token) = 0;
    // Bytes the token now occupies here, or a negative value when it failed.
    virtual qint64 load(T *token) = 0;
    // Bytes freed.
    virtual qint64 unload(T *token) = 0;
    virtual void onStart() {}
    virtual void onStop() {}

private:
    void unloadAccounted(T *token) { used -= static_cast<quint64>(unload(token)); }
};

template <class T>
void Cache<T>::run()
{
    lowerCurrentThreadPriority();
    onStart();
    WakeGate &inputGate = input->gate;
    while (!quitRequested) {
        inputGate.wait();
        QMutexLocker step(&inputGate.stepMutex);
        if (quitRequested)
            break;
        // Raised before the gate closes, so that whoever finds the gate
        // closed by this step also finds the step under way.
        stepping = true;
        // The step takes the wake-up, so a worker without work sleeps instead
        // of polling until someone closes its gate; one that comes during the
        // step opens the gate again and is not lost.
        inputGate.close();
        if (evictOne() || loadOne())
            inputGate.open();
        stepping = false;
    }
    quitRequested = false;
    onStop();
    announceThreadEnd(this);
}

template <class T>
bool Cache<T>::evictOne()
{
    const quint64 budget = capacity;
    const quint64 held = used;
    if (held <= budget)
        return false;
    T *worst;
    {
        QMutexLocker lock(&this->mutex);
        if (this->heap.empty())
            return false;
        // No rebuild here: after a priority update this may act on the old order.
        worst = this->least();
        const qint64 size = tokenSize(worst);
        const quint64 bytes = size > 0 ? static_cast<quint64>(size) : 0;
        // Keep the worst token while dropping it would bring the level to or below
        // its budget: a level may stay over budget by less than its worst token.
        if (bytes >= held || held - bytes <= budget)
            return false;
        if (isLast) {
            int state = 0;
            if (!cacheToken(worst)->state.testAndSetOrdered(0, -1, state) && state > -1) {
                // A consumer holds it: its live state now puts it elsewhere.
                this->popMin();
                this->push(worst);
                return true;
            }
        }
        this->popMin();
    }
    QMutexLocker lock(&input->mutex);
    unloadAccounted(worst);
    input->push(worst);
    return true;
}

template <class T>
bool Cache<T>::loadOne()
{
    bool overBudget;
    bool haveWorst = false;
    // The worst priority is copied under the own mutex, which guards it.
    decltype(cacheToken(std::declval<T *>())->priority) worstPriority{};
    {
        QMutexLocker lock(&this->mutex);
        this->rebuild();
        overBudget = used > capacity;
        if (overBudget && !this->heap.empty()) {
            haveWorst = true;
            worstPriority = cacheToken(this->least())->priority;
        }
    }
    // Over budget with nothing of its own left to evict, a token loaded now would
    // be evicted again at once (the bytes are held by the next level up).
    if (overBudget && !haveWorst)
        return false;

    T *candidate = nullptr;
    {
        QMutexLocker lock(&input->mutex);
        input->rebuild();
        if (!input->heap.empty()) {
            const auto *best = cacheToken(input->greatest());
            // Against the worst one, priorities only: the states differ between levels.
            if (best->state.loadRelaxed() >= -1 && (!haveWorst || worstPriority < best->priority))
                candidate = input->popMax();
        }
    }
    if (!candidate)
        return false;

    const qint64 bytes = load(candidate);
    if (bytes < 0) {
        // Back to where it came from; not work, so the gate stays as it was.
        QMutexLocker lock(&input->mutex);
        input->push(candidate);
        return false;
    }
    used += static_cast<quint64>(bytes);
    {
        QMutexLocker lock(&this->mutex);
        if (isLast)
            cacheToken(candidate)->state.fetchAndAddOrdered(1);
        this->push(candidate);
    }
    this->gate.open();
    return true;
}

template <class T>
void Cache<T>::flush()
{
    std::vector<T *> tokens;
    {
        QMutexLocker lock(&this->mutex);
        tokens.swap(this->heap);
    }
    {
        QMutexLocker lock(&input->mutex);
        for (T *token : tokens) {
            unloadAccounted(token);
            if (isLast)
                cacheToken(token)->state.testAndSetOrdered(0, -1);
            input->push(token);
        }
    }
    if (used != 0) {
        std::fputs("Cache size after flush is not ZERO!\n", stderr);
        used = 0;
    }
}
