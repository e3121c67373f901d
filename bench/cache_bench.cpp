// Cache chain figures.
//
// (a) The controlling thread's priority hand-over, CacheChain::updatePriorities,
//     with 100,000 queued tokens: new priorities are written, the call is timed,
//     and the workers get a few milliseconds before the next round, as between
//     two frames. Median and worst of 50 rounds against the 10 ms target, with
//     the workers running (the call may then wait for a worker that is
//     reordering the queue) and, as the reference, with them stopped.
// (b) The rate at which a running chain moves 1,000,000 tokens of one byte
//     from the queue through both levels, until all are usable in the last one.
#include <common/CacheChain.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

struct BenchToken : Token<float> {};

class ByteCache : public Cache<BenchToken> {
public:
    using Cache<BenchToken>::Cache;

protected:
    qint64 tokenSize(BenchToken *) override { return 1; }
    qint64 load(BenchToken *) override { return 1; }
    qint64 unload(BenchToken *) override { return 1; }
};

struct Chain {
    Chain(quint64 ramCapacity, quint64 gpuCapacity, std::size_t count) : ram(ramCapacity), gpu(gpuCapacity), tokens(count)
    {
        chain.addCache(&ram);
        chain.addCache(&gpu);
    }
    ~Chain()
    {
        chain.stop();
        chain.flush();
    }
    void prioritise(std::mt19937 &random)
    {
        std::uniform_real_distribution<float> priority(0, 1);
        for (BenchToken &token : tokens)
            token.nextPriority = priority(random);
    }

    ByteCache ram;
    ByteCache gpu;
    std::vector<BenchToken> tokens;
    CacheChain<BenchToken> chain;
};

struct Times {
    double first;
    double median;
    double worst;
};

// Times updatePriorities over `rounds` rounds of new priorities, with or without
// the workers running.
Times timeHandOver(bool running)
{
    constexpr std::size_t count = 100000;
    constexpr int rounds = 50;
    std::mt19937 random(1);
    Chain bench(2000, 1000, count);
    bench.prioritise(random);
    if (running)
        bench.chain.start();
    for (BenchToken &token : bench.tokens)
        bench.chain.addToken(&token);

    QElapsedTimer timer;
    timer.start();
    bench.chain.updatePriorities(); // also queues every token
    const double first = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QThread::msleep(5);
        bench.chain.checkIdle();
        bench.prioritise(random);
        timer.restart();
        bench.chain.updatePriorities();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {first, times[times.size() / 2], times.back()};
}

void priorityHandOver()
{
    constexpr double targetMs = 10;
    const Times alone = timeHandOver(false);
    const Times running = timeHandOver(true);
    std::printf("updatePriorities, 100000 tokens (target %.0f ms)\n", targetMs);
    std::printf("  workers running: first call (queues them) %.3f ms, median %.3f ms (%.3f of the target), "
                "worst %.3f ms (%.3f of the target)\n",
                running.first, running.median, running.median / targetMs, running.worst, running.worst / targetMs);
    std::printf("  workers stopped: first call %.3f ms, median %.3f ms, worst %.3f ms\n", alone.first, alone.median,
                alone.worst);
    std::printf("  (with running workers the call may wait for a worker reordering the 100000-token queue)\n");
}

void throughput()
{
    constexpr std::size_t count = 1000000;
    std::mt19937 random(2);
    Chain bench(count, count, count);
    bench.prioritise(random);
    bench.chain.start();

    QElapsedTimer timer;
    timer.start();
    for (BenchToken &token : bench.tokens)
        bench.chain.addToken(&token);
    bench.chain.updatePriorities();
    while (bench.gpu.used < count)
        QThread::msleep(1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%zu tokens through both levels in %.3f s: %.0f tokens/s\n", count, seconds, double(count) / seconds);
}

}

int main()
{
    priorityHandOver();
    throughput();
    return 0;
}
