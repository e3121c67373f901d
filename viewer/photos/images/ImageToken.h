#pragma once
// The token of one image file, full picture or thumbnail, as the photo caches
// move it: the format is chosen by the file name's ending (".jpg" or ".dds",
// in any letter case). A file of any other kind never loads and has no size.
#include "BaseToken.h"
#include "ImageFormat.h"

#include <common/Token.h>

#include <QString>

#include <atomic>
#include <memory>

class ImageToken : public BaseToken, public Token<float> {
    Q_OBJECT
public:
    // level: 0 for the full picture; above 0 for a thumbnail (the mipmap level
    // of a DDS chain, a reduced decode of a JPEG).
    ImageToken(const QString &path, int level);
    ~ImageToken() override;

    bool loadRam() override;
    bool loadGpu() override;
    int dropRam() override;
    int dropGpu() override;
    uchar *ramData() override;
    uint texture() override;
    qint64 byteSize() override;
    Token<float> *cacheRecord() override { return this; }
    QString source() const override { return path; }
    QString failureReason() const override;
    float aspect() const override { return m_aspect.load(); }

    // Read by the drawing thread without a lock.
    bool isOnGpu() const { return onGpu.load(); }

signals:
    void aspectChanged(float aspect);

private:
    std::atomic<bool> onGpu{false};
    std::atomic<float> m_aspect{0};
    std::unique_ptr<ImageFormat> format;
    int level;
    QString path;
};
