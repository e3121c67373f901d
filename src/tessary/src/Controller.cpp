#include <GL/glew.h>

#include "Controller.h"

#include "PatchBuffers.h"
#include "Tessary.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessary {

namespace {

Controller *current = nullptr;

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
    if (current == this)
        current = nullptr;
}

void Controller::start()
{
    if (started)
        return;
    chain.start();
    started = true;
}

void Controller::beginFrame()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    beginFrame(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Controller::beginFrame(qint64 now)
{
    qint64 dt = now - lastTime;
    if (dt == 0)
        dt = 1;
    lastTime = now;
    fps = 1000.0f / float(dt) * 0.2f + fps * 0.8f;
    if (targetFps > 0 && std::fabs(fps - targetFps) > 5) {
        error *= fps > targetFps ? 0.8f : 1.2f;
        error = std::max(error, 1.0f);
        renderer.targetError = error;
        prioritizer.targetError = error;
    }
    ++frame;
    prioritizer.frame = frame;
    deleteReleasedBuffers();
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
    lastStep.unlock();
    chain.resume();
}

}
