#pragma once
// Tokens of known sizes and a cache level whose loads and unloads only count,
// for driving the cache framework without real data.
#include <common/Cache.h>
#include <common/CacheChain.h>

#include <QElapsedTimer>
#include <QList>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

struct FakeToken : Token<float> {
    FakeToken(int id, qint64 size, float priority) : id(id), size(size)
    {
        this->priority = priority;
        nextPriority = priority;
    }
    const int id;
    const qint64 size;
    std::atomic<bool> failing{false};
};

class FakeCache : public Cache<FakeToken> {
public:
    explicit FakeCache(quint64 capacity) : Cache<FakeToken>(capacity) {}

    // Load calls, successful loads and unloads so far.
    std::atomic<int> attempts{0};
    std::atomic<int> loads{0};
    std::atomic<int> unloads{0};
    // Makes every load take this long, to keep the workers busy.
    std::atomic<int> loadMicroseconds{0};

protected:
    qint64 tokenSize(FakeToken *token) override { return token->size; }
    qint64 load(FakeToken *token) override
    {
        if (const int us = loadMicroseconds)
            QThread::usleep(static_cast<unsigned long>(us));
        ++attempts;
        if (token->failing)
            return -1;
        ++loads;
        return token->size;
    }
    qint64 unload(FakeToken *token) override
    {
        ++unloads;
        return token->size;
    }
};

using FakeChain = CacheChain<FakeToken>;

// Ids of the tokens a level holds, ascending.
inline QList<int> heldIds(Provider<FakeToken> &level)
{
    QMutexLocker lock(&level.mutex);
    QList<int> ids;
    for (const FakeToken *token : level.heap)
        ids.append(token->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Calls `done` until it returns true, for at most 20 s; unlike the QTRY macros
// it calls it exactly once per try, so it may have side effects.
template <class Done>
bool pollUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

inline void addAll(FakeChain &chain, const std::vector<std::unique_ptr<FakeToken>> &tokens)
{
    for (const auto &token : tokens)
        chain.addToken(token.get());
}

// Tokens 0..n-1 with the given sizes and priorities.
inline std::vector<std::unique_ptr<FakeToken>> makeTokens(const QList<qint64> &sizes, const QList<float> &priorities)
{
    std::vector<std::unique_ptr<FakeToken>> tokens;
    for (int i = 0; i < sizes.size(); ++i)
        tokens.push_back(std::make_unique<FakeToken>(i, sizes[i], priorities[i]));
    return tokens;
}

// One cache behind the head queue. It is marked last at once, so that a test
// can also run its steps by hand without starting the worker.
struct SingleLevel {
    explicit SingleLevel(quint64 capacity) : cache(capacity)
    {
        chain.addCache(&cache);
        cache.isLast = true;
    }

    // Puts a loaded, usable token straight into the cache.
    void hold(FakeToken *token)
    {
        token->state.storeRelaxed(0);
        QMutexLocker lock(&cache.mutex);
        cache.push(token);
        cache.used += static_cast<quint64>(token->size);
    }

    // Queues tokens in the provider with their priorities taken over.
    void offer(const std::vector<std::unique_ptr<FakeToken>> &tokens)
    {
        addAll(chain, tokens);
        chain.updatePriorities();
    }

    FakeCache cache;
    FakeChain chain; // destroyed first, so it can still stop the worker
};

// A RAM-like level feeding a GPU-like one.
struct TwoLevels {
    TwoLevels(quint64 ramCapacity, quint64 gpuCapacity) : ram(ramCapacity), gpu(gpuCapacity)
    {
        chain.addCache(&ram);
        chain.addCache(&gpu);
    }

    FakeCache ram;
    FakeCache gpu;
    FakeChain chain; // destroyed first, so it can still stop the workers
};
