// Sparse models come from any reconstruction tool, in text or binary form,
// and NVM files from others: every reader must take any bytes without
// throwing, allocating beyond what the bytes could describe or leaving
// references that point nowhere. The first byte chooses the reader; the rest
// is the file.
#include <ColmapBinary.h>
#include <ColmapText.h>
#include <LensModel.h>
#include <NvmModels.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// Cameras and points for the images to refer to.
void prepare(Reconstruction &r, PointIds &ids)
{
    QString error;
    check(parseColmapCamerasText("1 SIMPLE_RADIAL 64 48 50 32 24 0.1\n2 PINHOLE 64 48 50 50 32 24\n", r, error));
    check(parseColmapPointsText("7 0 0 1 255 0 0 0.5 1 0\n9 1 1 2 0 255 0 0.5\n", r, ids, error));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    Reconstruction r;
    PointIds ids;
    QString error;
    const bool nvm = data[0] % 7 == 6;
    // An NVM file makes a reconstruction of its own.
    if (!nvm)
        prepare(r, ids);
    const std::size_t points = r.points.size(), cameras = r.cameras().size();
    bool ok = false;
    switch (data[0] % 7) {
    case 0:
        ok = parseColmapCamerasText(bytes, r, error);
        break;
    case 1:
        ok = parseColmapCamerasBinary(bytes, r, error);
        break;
    case 2:
        ok = parseColmapPointsText(bytes, r, ids, error);
        break;
    case 3:
        ok = parseColmapPointsBinary(bytes, r, ids, error);
        break;
    case 4:
        ok = parseColmapImagesText(bytes, ids, r, error);
        break;
    case 5:
        ok = parseColmapImagesBinary(bytes, ids, r, error);
        break;
    default:
        ok = parseNvmModel(bytes, data[0] / 7 % 3 - 1, [](const QString &) { return QSize(64, 48); }, r, error);
        break;
    }
    check(ok == error.isEmpty());
    // Every record stands for bytes of the file: eight at least, a line of its own in an NVM file.
    const std::size_t least = nvm ? 1 : 8;
    check((r.cameras().size() - cameras) * least <= size);
    check((r.points.size() - points) * least <= size);
    for (const ReconCamera &c : r.cameras())
        check(int(c.params.size()) == lensParameterCount(c.model) && c.width > 0 && c.height > 0);
    for (const ReconImage &image : r.images) {
        // An NVM camera line may leave its name empty: that photograph is then not found.
        check(r.camera(image.camera) != nullptr && (nvm || !image.name.isEmpty()));
        for (int p : image.points)
            check(p >= 0 && std::size_t(p) < r.points.size());
    }
    return 0;
}
