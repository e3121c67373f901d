/*
 * Turns a raw patch into a compressed stream and back. On the way out the patch's largest box edge
 * and the tolerance set the position bits, and a fresh encoder runs with them, its other settings
 * left at their defaults. On the way back the decoder's bytes are parsed by RawPatch::fromBytes.
 */
#include "PatchCompression.h"

#include "PatchEncoder.h"

#include <PatchDecoder.h>
#include <PositionCode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessary {

namespace {

constexpr int minPositionBits = 16;

double extentOf(const RawPatch &patch)
{
    if (patch.positions.empty())
        return 0;
    double extent = 0;
    for (int axis = 0; axis < 3; ++axis) {
        float lo = patch.positions[size_t(axis)], hi = lo;
        for (size_t i = size_t(axis); i < patch.positions.size(); i += 3) {
            lo = std::min(lo, patch.positions[i]);
            hi = std::max(hi, patch.positions[i]);
        }
        // Subtracted as double, since two huge floats of opposite sign could overflow a float.
        extent = std::max(extent, double(hi) - lo);
    }
    return extent;
}

}

int positionBits(double extent, double tolerance)
{
    // The encoder's power-of-two cube may be up to four times the extent.
    const double steps = 4 * extent / tolerance;
    // Negated so that NaN, as from 0 / 0, also takes the minimum.
    if (!(steps > 1))
        return minPositionBits;
    // Extent 10 with tolerance 0.0001 gives 400000 steps, log2 about 18.6, so 19 bits.
    const double bits = std::ceil(std::log2(steps));
    // The upper limit is tested before the cast because infinite bits do not fit an int.
    return bits >= maxPositionBits ? maxPositionBits : std::max(minPositionBits, int(bits));
}

QByteArray compressPatch(const RawPatch &patch, double tolerance, QString &why)
{
    PatchQuantisation quantisation;
    quantisation.positionBits = positionBits(extentOf(patch), tolerance);
    PatchEncoder encoder(quantisation);
    EncodedPatch encoded;
    if (!encoder.encode(patch, encoded)) {
        why = encoder.errorString();
        return {};
    }
    return encoded.stream;
}

bool decodeStream(const QByteArray &stream, const Signature &vertex, const Signature &face, RawPatch &patch)
{
    int size = 0;
    const std::unique_ptr<char[]> decoded(decodePatch(stream.constData(), int(stream.size()), vertex, face, size));
    // A point patch reads the same under the triangle layout (it has no faces).
    return decoded && RawPatch::fromBytes(decoded.get(), size, vertex, Signature::face(), patch);
}

}
