#pragma once
// Keeps the photographs of a dataset streaming into memory and onto the
// graphics card in the order the user is likely to need them: it turns what
// the thumbnail bars and collection renderers show into priorities for the
// two tokens (thumbnail and full image) of every photo. The photos of
// collection A are numbered first, then those of B from offsetB. GUI thread.
#include "ImageGpu.h"
#include "ImageRam.h"

#include <common/CacheChain.h>

#include <QObject>
#include <QTimer>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <vector>

class QOpenGLWidget;

class PCController : public QObject {
    Q_OBJECT
public:
    PCController() = default;
    // Stops the workers and releases every image, if that was not done yet.
    ~PCController() override;

    // Creates the two caches with half of each budget (in megabytes) and starts
    // their workers. The GPU cache uploads in a context that shares with
    // shareWidget's; without one, nothing reaches the graphics card.
    void init(qint64 ramMegabytes, qint64 gpuMegabytes, QOpenGLWidget *shareWidget);
    // After init. The tokens are not owned; they are queued at the next update.
    void addPhoto(BaseToken *thumbnail, BaseToken *image);
    // The number of photos of collection A, once all are added.
    void setCollectionBOffset(int first) { offsetB = first; }
    void setRamCapacity(qint64 megabytes);
    void setGpuCapacity(qint64 megabytes);
    // How long a photo that failed to load is put off at first (see
    // ImageCache); before init.
    void setRetryDelay(int milliseconds) { retryDelayMs = milliseconds; }

    bool isPaused() const;
    void setPaused(bool on);
    // True when every worker sleeps with nothing it can do and none was woken
    // since the previous call: nothing left to load that may still load.
    bool isIdle();
    // Stops the workers and releases every texture and decoded image; the
    // controller is not used afterwards.
    void stopAndFlush();

    // Read access for the tests.
    quint64 ramCapacity() const { return ram ? quint64(ram->capacity) : 0; }
    quint64 gpuCapacity() const { return gpu ? quint64(gpu->capacity) : 0; }
    quint64 ramUsed() const { return ram ? quint64(ram->used) : 0; }
    quint64 gpuUsed() const { return gpu ? quint64(gpu->used) : 0; }
    int forcedImageId() const { return forcedImage; }
    int forcedThumbnailId() const { return forcedThumbnail; }
    int photoCount() const { return int(thumbnailTokens.size()); }

    // The byte budget of a cache given a share of megabytes: half of it.
    static quint64 halfBudget(qint64 megabytes);

signals:
    // A photograph's texture arrived on the graphics card.
    void texturesChanged();

public slots:
    // id -1: no forced full image.
    void forceVisibleHiRes_A(int id);
    void forceVisibleHiRes_B(int id);
    // id -1 leaves the forced thumbnail as it is.
    void forceVisibleLoRes_A(int id);
    void forceVisibleLoRes_B(int id);
    // The base priorities of the collection's first p.size() photos.
    void setImagesPriorities_A(std::vector<float> p);
    void setImagesPriorities_B(std::vector<float> p);

private slots:
    // Writes every token's next priority and hands them to the chain.
    void update();

private:
    // Wakes the workers when the first photo that was put off is due again:
    // nothing else may wake them by then.
    void retryIn(int milliseconds);
    void forceImage(int id, int offset);
    void forceThumbnail(int id, int offset);
    void setPriorities(const std::vector<float> &p, int offset);

    std::unique_ptr<ImageRam> ram;
    std::unique_ptr<ImageGpu> gpu;
    // Declared after the caches, which it drives: destroyed before them.
    std::unique_ptr<CacheChain<BaseToken>> chain;
    int forcedImage = -1;
    int forcedThumbnail = -1;
    QVector<BaseToken *> thumbnailTokens;
    QVector<BaseToken *> imageTokens;
    QVector<float> photoPriorities;
    const int offsetA = 0;
    int offsetB = 0;
    int retryDelayMs = ImageCache::defaultRetryDelayMs;
    QTimer retryTimer;
};
