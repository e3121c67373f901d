#pragma once
// Drives a chain of caches behind one head queue: the controlling thread adds
// tokens, hands over new priorities, and starts, pauses and stops the workers;
// it never waits for a load. Every operation belongs to the controlling thread.
#include "Cache.h"

#include <QMutexLocker>
#include <QtGlobal>

#include <vector>

template <class T>
class CacheChain {
public:
    CacheChain() = default;
    CacheChain(const CacheChain &) = delete;
    CacheChain &operator=(const CacheChain &) = delete;
    ~CacheChain()
    {
        if (!stopped) {
            stop();
            flush();
        }
    }

    // Appends a cache that draws from the current end of the chain. Not owned;
    // every cache is added before start().
    void addCache(Cache<T> *cache)
    {
        cache->input = caches.empty() ? static_cast<Provider<T> *>(&provider) : caches.back();
        caches.push_back(cache);
        checkedOpens.push_back(cache->input->gate.openCount());
    }

    // Queues an unqueued token at the next updatePriorities; a queued one is left alone.
    void addToken(T *token)
    {
        if (cacheToken(token)->state.testAndSetOrdered(-3, -1))
            pending.push_back(token);
    }

    // Every level takes over the tokens' nextPriority and its worker wakes.
    void updatePriorities()
    {
        if (!pending.empty()) {
            QMutexLocker lock(&provider.mutex);
            for (T *token : pending)
                provider.push(token);
            pending.clear();
        }
        provider.updatePriorities();
        for (Cache<T> *cache : caches)
            cache->updatePriorities();
    }

    void start()
    {
        if (!stopped)
            return;
        if (!caches.empty())
            caches.back()->isLast = true;
        for (Cache<T> *cache : caches)
            cache->start();
        stopped = false;
    }

    void stop()
    {
        if (stopped)
            return;
        // Paused workers sit behind locked gates and held step locks, where they
        // would never see the request.
        resume();
        for (Cache<T> *cache : caches)
            cache->quitRequested = true;
        for (Cache<T> *cache : caches)
            cache->interrupt();
        for (Cache<T> *cache : caches)
            cache->input->gate.open();
        for (Cache<T> *cache : caches) {
            cache->wait();
            observeThreadEnd(cache);
        }
        stopped = true;
    }

    // Freezes the workers without ending them: every gate is locked, and every
    // worker but the last one's has finished its step when this returns.
    // A stopped chain has nothing to freeze: its gates would stay locked.
    void pause()
    {
        if (paused || stopped)
            return;
        for (Cache<T> *cache : caches)
            cache->input->gate.lock();
        for (Cache<T> *cache : caches)
            cache->interrupt();
        for (std::size_t i = 0; i + 1 < caches.size(); ++i)
            caches[i]->input->gate.stepMutex.lock();
        paused = true;
    }

    void resume()
    {
        if (!paused)
            return;
        for (Cache<T> *cache : caches)
            cache->input->gate.unlock();
        for (std::size_t i = 0; i + 1 < caches.size(); ++i)
            caches[i]->input->gate.stepMutex.unlock();
        paused = false;
    }

    bool isPaused() const { return paused; }

    // Closes every gate, last cache first; true when no worker was woken since
    // the previous call. Workers close their gates as they take a wake-up, so
    // the openings are counted rather than seen.
    bool checkIdle()
    {
        bool idle = true;
        for (std::size_t i = caches.size(); i-- > 0;) {
            WakeGate &gate = caches[i]->input->gate;
            if (gate.close())
                idle = false;
            const quint32 opens = gate.openCount();
            if (opens != checkedOpens[i])
                idle = false;
            checkedOpens[i] = opens;
        }
        return idle;
    }

    // True when every worker sleeps with nothing to do and none was woken
    // since the previous call. Unlike checkIdle it leaves the gates as they
    // are: workers close their own as they take a wake-up, and a gate shut
    // from outside before its worker passes it would keep that worker from
    // work it still has.
    bool quietSinceLastCheck()
    {
        bool quiet = true;
        for (std::size_t i = 0; i < caches.size(); ++i) {
            const WakeGate &gate = caches[i]->input->gate;
            // The gate before the step flag: a step raises its flag before it
            // closes the gate.
            if (gate.isOpen() || caches[i]->stepping)
                quiet = false;
            const quint32 opens = gate.openCount();
            if (opens != checkedOpens[i])
                quiet = false;
            checkedOpens[i] = opens;
        }
        return quiet;
    }

    // Unloads every cache, last first, and forgets the queued tokens; their
    // states stay as they are. Only while stopped.
    void flush()
    {
        Q_ASSERT(stopped);
        for (auto cache = caches.rbegin(); cache != caches.rend(); ++cache)
            (*cache)->flush();
        QMutexLocker lock(&provider.mutex);
        provider.heap.clear();
    }

    // Head of the chain.
    Provider<T> provider;

private:
    // Tokens added since the last updatePriorities.
    std::vector<T *> pending;
    bool paused = false;
    bool stopped = true;
    // In chain order; not owned.
    std::vector<Cache<T> *> caches;
    // Openings of each cache's input gate at the last checkIdle.
    std::vector<quint32> checkedOpens;
};
