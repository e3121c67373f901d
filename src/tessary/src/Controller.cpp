#include <GL/glew.h>

#include "Controller.h"

#include "PatchBuffers.h"
#include "Tessary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessary {

namespace {

Controller *current = nullptr;

// How long streaming() waits at most for the workers to be between steps and
// their gates closed. A step that is not a patch being read ends in
// microseconds, and a worker woken a moment ago gives its gate back as soon
// as it runs; past this wait (a busy machine) the answer is a safe true.
constexpr int settleWaitMs = 5;

// Keeps the worker that consumes from the gate between two steps; false,
// with nothing locked, while it reads a patch (`loading`, when it can) or
// when the deadline passed.
bool park(WakeGate &gate, const std::atomic<bool> *loading, const QDeadlineTimer &deadline)
{
    while (!gate.stepMutex.tryLock(1)) {
        if ((loading && *loading) || deadline.hasExpired())
            return false;
        // A step that ended without work would otherwise start the next one.
        gate.close();
    }
    return true;
}

// Closes the gate for certain; false when the deadline passed first. A
// worker waking on it holds its permit for an instant, during which close()
// finds the gate not open although it opens again right after.
bool shut(WakeGate &gate, const QDeadlineTimer &deadline)
{
    if (gate.close())
        return true;
    gate.open();
    while (!gate.close()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

enum class StageWork { None, Later, Now };

// Whether the level holds a token whose priority satisfies the test.
template <class Test>
bool holds(Provider<TessaryToken> &level, Test test)
{
    QMutexLocker lock(&level.mutex);
    return std::any_of(level.heap.begin(), level.heap.end(),
                       [&test](const TessaryToken *token) { return test(token->priority); });
}

// What the stage's worker, parked between two steps, would do by the rule of
// its step: evict while over budget, or take its input's best token. A token
// whose last load failed would only fail again, and stands in the way of the
// others only until the next frame's priorities put it below them. A stage
// too full to take the best token will take one some frames later when it
// holds a patch the walk no longer reaches, whose priority shrinks every
// frame, and its input one the walk still reaches.
StageWork stageWork(Cache<TessaryToken> &stage, Provider<TessaryToken> &input, int frame)
{
    const quint64 used = stage.used;
    const quint64 budget = stage.capacity;
    bool haveWorst = false;
    PatchPriority worst;
    quint64 worstSize = 0;
    {
        QMutexLocker lock(&stage.mutex);
        stage.rebuild();
        if (used > budget && !stage.heap.empty()) {
            haveWorst = true;
            worst = stage.least()->priority;
            worstSize = quint64(std::max(stage.least()->size, 0));
        }
    }
    if (used > budget) {
        if (!haveWorst)
            return StageWork::None;
        if (worstSize < used && used - worstSize > budget)
            return StageWork::Now;
    }
    {
        QMutexLocker lock(&input.mutex);
        input.rebuild();
        if (input.heap.empty())
            return StageWork::None;
        const TessaryToken *best = input.greatest();
        if (best->state.loadRelaxed() < -1)
            return StageWork::None;
        if (best->loadFailed) {
            // The next walk of a model still drawn ranks it below the others.
            const bool demotedNextFrame = !best->priority.failed && best->nextPriority.frame == frame;
            return demotedNextFrame ? StageWork::Later : StageWork::None;
        }
        if (!haveWorst || worst < best->priority)
            return StageWork::Now;
    }
    const bool fading = holds(stage, [frame](const PatchPriority &p) { return p.aged && p.frame == frame; });
    const bool reached = fading && holds(input, [](const PatchPriority &p) { return !p.aged && !p.failed && p.value > 0; });
    return reached ? StageWork::Later : StageWork::None;
}

// Keeps the tokens of other models in a level's heap; the removed ones go to `removed`.
void removeTokens(Provider<TessaryToken> &level, const Tessary *t, std::vector<TessaryToken *> &removed)
{
    auto &heap = level.heap;
    const auto kept = std::stable_partition(heap.begin(), heap.end(),
                                            [t](const TessaryToken *token) { return token->tessary != t; });
    removed.assign(kept, heap.end());
    heap.erase(kept, heap.end());
    level.dirty = true;
    level.rebuild();
}

}

Controller &Controller::instance()
{
    static Controller controller;
    current = &controller;
    return controller;
}

Controller *Controller::existing()
{
    return current;
}

Controller::Controller()
{
    provider.maxTokens = queueLength;
    chain.addCache(&ram);
    chain.addCache(&gpu);
}

Controller::~Controller()
{
    QObject::disconnect(quitConnection);
    if (current == this)
        current = nullptr;
}

void Controller::start()
{
    if (started)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && !quitConnection)
        quitConnection = QObject::connect(application, &QCoreApplication::aboutToQuit, application, [this] { stop(); });
    chain.start();
    started = true;
}

void Controller::stop()
{
    if (!started)
        return;
    chain.stop();
    chain.flush();
    started = false;
}

qint64 Controller::clock()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void Controller::beginFrame()
{
    beginFrame(clock());
}

void Controller::beginFrame(qint64 now)
{
    qint64 dt = now - lastTime;
    if (dt == 0)
        dt = 1;
    lastTime = now;
    // dt is the last frame's: only a frame of a moving view tells how fast
    // the view follows the user. A still view's frames come at the pace of
    // the mouse hovering or of patches arriving, and an idle pause before
    // the first frame of a move is no frame at all.
    if (viewMoved) {
        fps = 1000.0f / float(dt) * 0.2f + fps * 0.8f;
        if (targetFps > 0 && std::fabs(fps - targetFps) > 5) {
            error *= fps > targetFps ? 0.8f : 1.2f;
            error = std::max(error, finestError);
            renderer.targetError = error;
            prioritizer.targetError = error;
        }
    }
    ++frame;
    prioritizer.frame = frame;
    deleteReleasedBuffers();
}

void Controller::takeView(const Frustum &view)
{
    viewMoved = stillness.look(view, lastTime);
    if (targetFps <= 0) {
        refinable = false;
        return;
    }
    const float target = stillness.still(lastTime) ? finestError : error;
    // Before the loop's first adjustment (error 0) the walks keep their target.
    if (target >= finestError) {
        renderer.targetError = target;
        prioritizer.targetError = target;
    }
    refinable = renderer.targetError > finestError;
}

qint64 Controller::refineDelay() const
{
    return refineDelay(clock());
}

qint64 Controller::refineDelay(qint64 now) const
{
    if (!refinable)
        return -1;
    return std::max<qint64>(0, stillness.stillAt() - now);
}

void Controller::deleteReleasedBuffers()
{
    QMutexLocker lock(&gpu.releaseMutex);
    if (gpu.releaseList.empty() && orphanBuffers.empty())
        return;
    ensureGlFunctions();
    for (TessaryToken *token : gpu.releaseList) {
        if (token->vbo != 0)
            releaseBuffers(token);
    }
    gpu.releaseList.clear();
    if (!orphanBuffers.empty()) {
        glDeleteBuffers(GLsizei(orphanBuffers.size()), orphanBuffers.data());
        orphanBuffers.clear();
    }
}

void Controller::endFrame(bool push)
{
    if (push && !requests.empty()) {
        QMutexLocker lock(&provider.mutex);
        for (TessaryToken *token : requests)
            provider.push(token);
        requests.clear();
    }
    chain.updatePriorities();
}

// A false answer is given only while both workers are parked between steps,
// every gate is closed and no stage can move a token: nothing changes in the
// stages until an endFrame hands over new requests or priorities, and that
// frame asks again. So no patch arrives unseen after a false answer.
bool Controller::streaming()
{
    if (!started || chain.isPaused())
        return false;
    const QDeadlineTimer deadline(settleWaitMs);
    // Workers sleep after the step they are in, unless it did work.
    chain.checkIdle();
    if (!park(provider.gate, &ram.loading, deadline))
        return true;
    if (!park(ram.gate, nullptr, deadline)) {
        provider.gate.stepMutex.unlock();
        return true;
    }
    bool going = true;
    if (shut(provider.gate, deadline) && shut(ram.gate, deadline)) {
        // What the heaps hold now is all there is.
        const StageWork ramWork = stageWork(ram, provider, frame);
        const StageWork gpuWork = stageWork(gpu, ram, frame);
        if (ramWork == StageWork::Now)
            provider.gate.open();
        if (gpuWork == StageWork::Now)
            ram.gate.open();
        bool queueEmpty;
        {
            QMutexLocker lock(&provider.mutex);
            queueEmpty = provider.heap.empty();
        }
        // Patches the full queue dropped come back with the next walk.
        const bool requeued = queueEmpty && prioritizer.dropped();
        going = requeued || ramWork != StageWork::None || gpuWork != StageWork::None;
    }
    ram.gate.stepMutex.unlock();
    provider.gate.stepMutex.unlock();
    return going || (renderer.missing && renderer.missing->state.loadAcquire() >= 0);
}

void Controller::forget(Tessary *t)
{
    chain.pause();
    // A pause leaves the last stage's step running; wait for it as well, so
    // that no worker holds a token outside the heaps.
    QMutexLocker lastStep(&ram.gate.stepMutex);

    std::vector<TessaryToken *> removed;
    // Patches on the GPU keep their RAM copy, still counted by the RAM stage.
    const auto freeRam = [this, t](TessaryToken *token) { ram.used -= quint64(t->unloadPatch(token)); };
    const auto keepBuffers = [this](TessaryToken *token) {
        if (token->vbo != 0)
            orphanBuffers.insert(orphanBuffers.end(), {token->vbo, token->ibo});
        token->vbo = 0;
        token->ibo = 0;
    };
    {
        QMutexLocker lock(&gpu.mutex);
        removeTokens(gpu, t, removed);
        for (TessaryToken *token : removed) {
            gpu.used -= quint64(token->size);
            keepBuffers(token);
            freeRam(token);
        }
    }
    {
        QMutexLocker lock(&gpu.releaseMutex);
        auto &list = gpu.releaseList;
        for (TessaryToken *token : list) {
            if (token->tessary == t)
                keepBuffers(token);
        }
        list.erase(std::remove_if(list.begin(), list.end(), [t](const TessaryToken *token) { return token->tessary == t; }),
                   list.end());
    }
    {
        QMutexLocker lock(&ram.mutex);
        removeTokens(ram, t, removed);
        for (TessaryToken *token : removed)
            freeRam(token);
    }
    {
        QMutexLocker lock(&provider.mutex);
        removeTokens(provider, t, removed);
    }
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [t](const TessaryToken *token) { return token->tessary == t; }),
                   requests.end());
    if (renderer.missing && renderer.missing->tessary == t)
        renderer.missing = nullptr;
    // The walks remember the model they took last.
    if (renderer.tessary == t)
        renderer.tessary = nullptr;
    if (prioritizer.tessary == t)
        prioritizer.tessary = nullptr;
    lastStep.unlock();
    chain.resume();
}

}
