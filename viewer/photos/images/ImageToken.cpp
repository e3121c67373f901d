/*
 * Forwards the caches' load and drop calls to the format chosen at construction, and announces
 * each change by signal. Without a format the loads fail and the queries give null, 0 or -1.
 */
#include "ImageToken.h"

#include "DXT1.h"
#include "JPG.h"

namespace {

std::unique_ptr<ImageFormat> formatFor(const QString &path)
{
    if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return std::make_unique<JPG>(path);
    if (path.endsWith(QLatin1String(".dds"), Qt::CaseInsensitive))
        return std::make_unique<DXT1>(path);
    return nullptr;
}

}

// formatFor reads the parameter, not the member of the same name, which is initialized last.
ImageToken::ImageToken(const QString &path, int level) : format(formatFor(path)), level(level), path(path) {}

ImageToken::~ImageToken() = default;

bool ImageToken::loadRam()
{
    if (!format || !format->loadRam(level))
        return false;
    m_aspect = float(double(format->width(level)) / format->height(level));
    emit aspectChanged(m_aspect);
    emit RAMchanged(format->data());
    return true;
}

bool ImageToken::loadGpu()
{
    onGpu = format && format->loadGpu(level);
    // Sent after a failure too, with whatever name the format then holds.
    emit GPUchanged(texture());
    return onGpu;
}

int ImageToken::dropRam()
{
    // Sent before the memory is freed, so that a directly connected receiver can let go of the
    // pointer in time.
    emit RAMchanged(nullptr);
    return format && format->dropRam(level);
}

int ImageToken::dropGpu()
{
    onGpu = false;
    emit GPUchanged(0);
    return format && format->dropGpu(level);
}

uchar *ImageToken::ramData()
{
    return format ? format->data() : nullptr;
}

uint ImageToken::texture()
{
    return format ? format->texture() : 0;
}

QString ImageToken::failureReason() const
{
    return format ? format->failureReason() : QStringLiteral("the file is neither a JPEG (.jpg) nor a DDS (.dds) picture");
}

qint64 ImageToken::byteSize()
{
    return format ? format->byteSize(level) : -1;
}
