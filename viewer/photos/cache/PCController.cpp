/*
 * Gives every thumbnail and full image a load priority and lets the RAM and GPU caches work
 * through them. A request from a view only changes the stored ids or base priorities; update()
 * then writes nextPriority for every token and passes them to the chain in one go. A failed load
 * comes back through retryIn, whose timer runs update() again once the wait is over. init has to
 * come before any slot that ends in update(), which uses the chain without testing it.
 */
#include "PCController.h"

#include <photos/images/BaseToken.h>

#include <algorithm>

namespace {

constexpr float basePriority = 0.5f;
constexpr double imageShare = 0.001;
constexpr float forcedThumbnailPriority = 1000.0f;
// Equals a base priority of 5 times imageShare: a forced image beats the full images of photos
// with a lower base, yet yields to thumbnails whose base is above 0.005, such as the initial 0.5.
constexpr float forcedImagePriority = 0.005f;
// The caches start unbounded; init gives them their budgets.
constexpr quint64 initialCapacity = 2147483647;

// A photo that failed to load ranks below every other until it is due for
// another try; then it competes again (and sinks at once if it fails again).
void setNextPriority(BaseToken *token, float priority)
{
    cacheToken(token)->nextPriority = token->failure.putsOff() ? failedPriority(priority) : priority;
}

}

PCController::~PCController()
{
    stopAndFlush();
}

quint64 PCController::halfBudget(qint64 megabytes)
{
    // Negative budgets count as zero, since the cast to unsigned would make them enormous. For 3
    // megabytes, bytes is 3145728 and the result 1572864.
    const quint64 bytes = quint64(std::max<qint64>(megabytes, 0)) * 1024 * 1024;
    return bytes - bytes / 2;
}

void PCController::init(qint64 ramMegabytes, qint64 gpuMegabytes, QOpenGLWidget *shareWidget)
{
    chain = std::make_unique<CacheChain<BaseToken>>();
    ram = std::make_unique<ImageRam>(initialCapacity, retryDelayMs);
    ram->setObjectName(QStringLiteral("mem"));
    gpu = std::make_unique<ImageGpu>(initialCapacity, retryDelayMs);
    gpu->setObjectName(QStringLiteral("gpu"));
    retryTimer.setSingleShot(true);
    retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&retryTimer, &QTimer::timeout, this, &PCController::update);
    for (ImageCache *cache : {static_cast<ImageCache *>(ram.get()), static_cast<ImageCache *>(gpu.get())})
        connect(cache, &ImageCache::loadFailed, this, &PCController::retryIn);
    // The context, the budgets and both caches must be in place before start() sets the workers
    // going.
    gpu->createContext(shareWidget);
    connect(gpu.get(), &ImageGpu::texturesChanged, this, &PCController::texturesChanged);
    setRamCapacity(ramMegabytes);
    setGpuCapacity(gpuMegabytes);
    chain->addCache(ram.get());
    chain->addCache(gpu.get());
    chain->start();
}

void PCController::addPhoto(BaseToken *thumbnail, BaseToken *image)
{
    thumbnailTokens.append(thumbnail);
    imageTokens.append(image);
    chain->addToken(thumbnail);
    chain->addToken(image);
    photoPriorities.append(basePriority);
}

void PCController::setRamCapacity(qint64 megabytes)
{
    if (ram)
        ram->capacity = halfBudget(megabytes);
}

void PCController::setGpuCapacity(qint64 megabytes)
{
    if (gpu)
        gpu->capacity = halfBudget(megabytes);
}

bool PCController::isPaused() const
{
    return chain && chain->isPaused();
}

void PCController::setPaused(bool on)
{
    if (!chain || on == chain->isPaused())
        return;
    if (on)
        chain->pause();
    else
        chain->resume();
}

bool PCController::isIdle()
{
    return !chain || chain->quietSinceLastCheck();
}

void PCController::stopAndFlush()
{
    retryTimer.stop();
    if (!chain)
        return;
    // Stopping resumes a paused chain first, so that its workers can leave.
    chain->stop();
    // The flush comes after stop(), because the GPU worker gives its context back to this thread
    // only when it stops.
    gpu->runWithContext([this] { chain->flush(); });
}

void PCController::forceVisibleHiRes_A(int id)
{
    forceImage(id, offsetA);
}

void PCController::forceVisibleHiRes_B(int id)
{
    forceImage(id, offsetB);
}

void PCController::forceVisibleLoRes_A(int id)
{
    forceThumbnail(id, offsetA);
}

void PCController::forceVisibleLoRes_B(int id)
{
    forceThumbnail(id, offsetB);
}

void PCController::setImagesPriorities_A(std::vector<float> p)
{
    setPriorities(p, offsetA);
}

void PCController::setImagesPriorities_B(std::vector<float> p)
{
    setPriorities(p, offsetB);
}

void PCController::forceImage(int id, int offset)
{
    // Photo 3 of collection B is stored as 123 when offsetB is 120; a negative id clears the
    // forced image.
    forcedImage = id < 0 ? -1 : id + offset;
    update();
}

void PCController::forceThumbnail(int id, int offset)
{
    if (id < 0)
        return;
    forcedThumbnail = id + offset;
    update();
}

void PCController::setPriorities(const std::vector<float> &p, int offset)
{
    // A bar may know more photos than were added; those are not ours.
    const qsizetype room = std::max<qsizetype>(photoPriorities.size() - offset, 0);
    // With 10 photos, offsetB 6 and 7 values, room is 4 and the last 3 values are dropped. Photos
    // beyond a shorter list keep their old priority.
    const qsizetype count = std::min<qsizetype>(qsizetype(p.size()), room);
    for (qsizetype i = 0; i < count; ++i)
        photoPriorities[offset + i] = p[std::size_t(i)];
    update();
}

void PCController::retryIn(int milliseconds)
{
    // A running timer is only ever shortened: with 800 ms left, 300 restarts it and 1200 changes
    // nothing. A negative wait starts no timer.
    if (milliseconds >= 0 && (!retryTimer.isActive() || retryTimer.remainingTime() > milliseconds))
        retryTimer.start(milliseconds);
}

void PCController::update()
{
    const int count = int(thumbnailTokens.size());
    for (int i = 0; i < count; ++i) {
        const float base = photoPriorities.at(i);
        setNextPriority(thumbnailTokens.at(i), i == forcedThumbnail ? forcedThumbnailPriority : base);
        setNextPriority(imageTokens.at(i), i == forcedImage ? forcedImagePriority : float(base * imageShare));
    }
    // A photo still put off now (the timer may fire a little early) sets it again.
    retryTimer.stop();
    for (const QVector<BaseToken *> *tokens : {&thumbnailTokens, &imageTokens})
        for (const BaseToken *token : *tokens)
            if (token->failure.isSet())
                retryIn(int(token->failure.msUntilRetry()));
    // Comes last, so that the chain finds every token's nextPriority already written.
    chain->updatePriorities();
}
