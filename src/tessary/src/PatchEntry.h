#pragma once
// One record of the patch entry table: where a patch lies in the file and
// the sphere that bounds it.
#include <QtGlobal>

namespace tessary {

struct PatchEntry {
    static constexpr int bytes = 36;
    static constexpr int offsetUnit = 256;

    quint32 offset = 0; // in units of offsetUnit bytes
    quint32 size = 0;   // bytes
    float center[3] = {0, 0, 0};
    float radius = 0;
    // Normal cone: axis scaled by 32766, aperture term by 3276; carried, unused.
    qint16 cone[4] = {0, 0, 0, 0};

    // 64-bit: an offset of 2^24 units addresses byte 2^32.
    quint64 fileOffset() const { return quint64(offset) * offsetUnit; }

    static PatchEntry fromBytes(const char *data);
    void toBytes(char *data) const;
};

}
