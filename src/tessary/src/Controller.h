#pragma once
// The patch pipeline of the process: the request queue, the RAM and GPU
// stages with their worker threads, the two walks, and the frame-rate loop
// that adapts their target error. Everything but the stage threads runs on
// the GUI thread, which owns the GL context.
#include "GpuCache.h"
#include "Prioritizer.h"
#include "RamCache.h"
#include "Renderer.h"
#include "TessaryToken.h"
#include "ViewStillness.h"

#include <CacheChain.h>

#include <QMetaObject>
#include <QtGlobal>

#include <vector>

namespace tessary {

class Tessary;

class Controller {
public:
    static constexpr int queueLength = 300;
    static constexpr quint64 ramBudget = 256000000;
    static constexpr quint64 gpuBudget = 128000000;
    // The floor of the adaptive target error, and the target of a still view:
    // the finest cut the budgets hold.
    static constexpr float finestError = 1.0f;

    // The process's controller, created on first call and destroyed at exit.
    static Controller &instance();
    // The process's controller while it exists; null before the first
    // instance() call and once destroyed.
    static Controller *existing();

    // A controller of its own; its threads run only after start().
    Controller();
    // Stops the threads, if they run, and flushes the stages from the GPU down.
    ~Controller();
    Controller(const Controller &) = delete;
    Controller &operator=(const Controller &) = delete;

    // Starts the stage threads; later calls do nothing until stop(). They are
    // stopped when the application is about to quit: at exit the application
    // object is gone, and a read in flight could no longer end.
    void start();
    // Ends the stage threads, cutting short a patch read in flight, and
    // flushes the stages from the GPU down.
    void stop();
    // Adapts the target error to the frame rate, advances the frame and
    // deletes the GL buffers the GPU stage released.
    void beginFrame();
    // The same with the time given, in milliseconds on a steady clock.
    void beginFrame(qint64 now);
    // Takes the frame's view, before its walks: a moving view keeps the
    // adaptive target, a still one gets finestError. Frames of a still view
    // teach the frame-rate loop nothing. With targetFps 0 the targets stay.
    void takeView(const Frustum &view);
    // Milliseconds from now until a frame of the unchanged view would draw a
    // finer cut than the last frame did (0: at once); -1 when the last frame
    // was drawn at the finest target.
    qint64 refineDelay() const;
    qint64 refineDelay(qint64 now) const;
    // With push, queues the new requests; then every level takes over the
    // next priorities and its worker wakes.
    void endFrame(bool push);
    // Asked after a frame's drawing: true while the stages can still bring the
    // drawn cut nearer to the one the walks want (a patch loading, a stage
    // able to take or evict a patch, or the patch that stopped the last render
    // arrived), so another frame is worth drawing. It closes the stages'
    // gates, so that idle workers stop polling, and opens those of the stages
    // with work left.
    bool streaming();
    // Takes every token of a model that is going away out of the queue and
    // the stages, freeing its patches; their GL buffers are deleted at the
    // next beginFrame. Afterwards no thread touches the model or its tokens.
    void forget(Tessary *tessary);

    std::vector<TessaryToken *> requests;
    RamCache ram{ramBudget};
    GpuCache gpu{gpuBudget};
    Renderer renderer;
    Prioritizer prioritizer{requests};
    int frame = 0;
    float fps = 0;
    float targetFps = 30;
    float error = 0;
    qint64 lastTime = 0;
    bool started = false;

private:
    static qint64 clock();
    void deleteReleasedBuffers();

    ViewStillness stillness;
    // Whether the view of the last frame differed from the one before; true
    // until a view is given, so that the loop runs on every frame then.
    bool viewMoved = true;
    // The last frame's target was coarser than finestError.
    bool refinable = false;

    // Destroyed first: stopping and flushing needs the stages.
    CacheChain<TessaryToken> chain;
    // GL buffers of forgotten tokens, deleted at the next beginFrame.
    std::vector<unsigned> orphanBuffers;
    // The application's aboutToQuit, connected to stop().
    QMetaObject::Connection quitConnection;

public:
    // Head of the chain.
    Provider<TessaryToken> &provider = chain.provider;
};

}
