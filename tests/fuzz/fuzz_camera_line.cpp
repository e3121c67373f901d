// A camera line comes from a clipboard or a host: any text must be either
// refused, leaving the camera alone, or read as a whole camera whose own line
// reads back to the very same camera.
#include <korm/CameraLine.h>

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

bool finite(const korm::Shotf &c)
{
    bool all = std::isfinite(c.FocalMm) && std::isfinite(c.PixelSizeMm.x) && std::isfinite(c.PixelSizeMm.y) &&
               std::isfinite(c.CenterPx.x) && std::isfinite(c.CenterPx.y) && std::isfinite(c.distortionK[0]) &&
               std::isfinite(c.distortionK[1]);
    for (int i = 0; i < 16; ++i)
        all = all && std::isfinite(c.rotation[i]);
    for (int i = 0; i < 3; ++i)
        all = all && std::isfinite(c.viewpoint[i]);
    return all;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    korm::Shotf camera;
    camera.FocalMm = 12345;
    const korm::Shotf untouched = camera;
    QString attribute;
    if (korm::readCameraLine(line, camera, &attribute) != korm::CameraLineResult::Ok) {
        check(camera == untouched);
        return 0;
    }
    check(finite(camera));
    const QString written = korm::writeCameraLine(camera);
    check(!written.contains(u'\n') && written.size() <= korm::maxCameraLineLength);
    korm::Shotf back;
    check(korm::readCameraLine(written, back) == korm::CameraLineResult::Ok);
    check(back == camera);
    return 0;
}
