#include "PatchEncoder.h"

#include "RangeEncoder.h"

#include <LittleEndian.h>
#include <NormalEstimate.h>
#include <PatchStream.h>
#include <PositionCode.h>
#include <Zigzag.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tessary {

namespace {

constexpr int maxCount = 0xffff;
// The decoder turns the anchor into an f32; keeping it (and anchor + 2) within
// 24 bits keeps the cube's corners exact. Exponents stay where 2^e is a normal
// f32 with room for the cube's far corner.
constexpr int anchorBits = 23;
constexpr int minExponent = -126;
constexpr int maxExponent = 126;

// The smallest power-of-two step s = 2^exponent for which every position lies
// in [anchor * s, anchor * s + 2s] on every axis, anchor = floor(min / s).
bool placeBox(const std::vector<float> &positions, qint32 anchor[3], int &exponent)
{
    double lo[3] = {positions[0], positions[1], positions[2]};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (size_t i = 0; i < positions.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], double(positions[i + k]));
            hi[k] = std::max(hi[k], double(positions[i + k]));
        }
    double extent = 0, magnitude = 0;
    for (int k = 0; k < 3; ++k) {
        extent = std::max(extent, hi[k] - lo[k]);
        magnitude = std::max({magnitude, std::fabs(lo[k]), std::fabs(hi[k])});
    }
    // frexp: value < 2^e, and 2s >= extent needs e >= ilog2(extent) - 1.
    int e = minExponent, log = 0;
    if (magnitude > 0) {
        std::frexp(magnitude, &log);
        e = std::max(e, log - anchorBits);
    }
    if (extent > 0) {
        std::frexp(extent, &log);
        e = std::max(e, log - 2);
    }
    for (; e <= maxExponent; ++e) {
        const double s = std::ldexp(1.0, e);
        bool fits = true;
        for (int k = 0; k < 3 && fits; ++k) {
            const double a = std::floor(lo[k] / s);
            fits = (a + 2) * s >= hi[k];
            anchor[k] = qint32(a);
        }
        if (fits) {
            exponent = e;
            return isUsable(positionBox(anchor, e));
        }
    }
    return false;
}

// The correction whose decoded component comes closest to target: the rounded
// ideal may miss by one step because the decoder truncates.
qint32 bestCorrection(qint16 target, float prediction, int bits)
{
    const qint32 d = 1 << (bits - 1);
    const qint32 ideal = qint32(std::lround(double(target) * d / 32767.0 - double(prediction)));
    qint32 best = 0;
    int bestError = -1;
    for (const qint32 candidate : {ideal, ideal - 1, ideal + 1}) {
        const qint32 c = std::clamp(candidate, -d, d - 1);
        const int error = std::abs(int(normalComponent(c, prediction, bits)) - int(target));
        if (bestError < 0 || error < bestError) {
            best = c;
            bestError = error;
        }
    }
    return best;
}

}

bool PatchEncoder::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool PatchEncoder::check(const RawPatch &patch)
{
    const PatchQuantisation &q = m_quantisation;
    if (q.positionBits < 0 || q.positionBits > maxPositionBits)
        return fail(QStringLiteral("position bits must be 0 to %1").arg(maxPositionBits));
    if (q.normalBits < 1 || q.normalBits > patchstream::maxNormalBits)
        return fail(QStringLiteral("normal bits must be 1 to %1").arg(patchstream::maxNormalBits));
    if (std::any_of(q.colourBits.begin(), q.colourBits.end(), [](int b) { return b < 0 || b > patchstream::maxColourBits; }))
        return fail(QStringLiteral("colour bits must be 0 to %1").arg(patchstream::maxColourBits));
    const int nvert = patch.vertexCount();
    if (patch.positions.size() % 3 != 0)
        return fail(QStringLiteral("the positions do not come in threes"));
    // The position trie always holds at least one code.
    if (nvert == 0)
        return fail(QStringLiteral("a compressed patch needs at least one vertex"));
    if (nvert > maxCount || patch.faces.size() > size_t(3) * maxCount || patch.faces.size() % 3 != 0)
        return fail(QStringLiteral("a patch holds at most 65535 vertices and 65535 whole faces"));
    if ((patch.hasNormals() && patch.normals.size() != patch.positions.size())
        || (patch.hasColours() && patch.colours.size() != size_t(4) * size_t(nvert)))
        return fail(QStringLiteral("the normals or colours do not match the vertex count"));
    if (std::any_of(patch.faces.begin(), patch.faces.end(), [nvert](quint16 v) { return v >= nvert; }))
        return fail(QStringLiteral("a face index is not below the vertex count"));
    if (!std::all_of(patch.positions.begin(), patch.positions.end(), [](float p) { return std::isfinite(p); }))
        return fail(QStringLiteral("a position is not finite"));
    if (!placeBox(patch.positions, m_anchor, m_exponent))
        return fail(QStringLiteral("the positions are too large for the compressed form"));
    return true;
}

bool PatchEncoder::encode(const RawPatch &patch, EncodedPatch &out)
{
    m_error.clear();
    if (!check(patch))
        return false;
    quantisePositions(patch, out);
    const int nface = patch.faceCount();
    m_remapped.resize(patch.faces.size());
    for (size_t i = 0; i < patch.faces.size(); ++i)
        m_remapped[i] = out.vertexOrder[patch.faces[i]];

    out.stream.clear();
    RangeEncoder encoder(out.stream);
    encodeHeader(encoder, out, nface);
    const int codeBits = 3 * m_quantisation.positionBits;
    m_bitModels.assign(size_t(codeBits) + 1, FrequencyModel(patchstream::positionSymbols, patchstream::wideLimit));
    encodeTrie(encoder, m_codes.data(), out.nvert, codeBits - 1);
    if (patch.hasColours())
        encodeColours(encoder, patch);
    m_faceEncoder.encode(encoder, m_remapped.data(), nface, out.nvert, out.faces);
    out.statistics = m_faceEncoder.statistics();
    if (patch.hasNormals())
        encodeNormals(encoder, patch, out);
    encoder.flush();
    return true;
}

// Codes of the rounded steps; equal codes make one decoded vertex, which keeps
// the attributes of the first input vertex that has it.
void PatchEncoder::quantisePositions(const RawPatch &patch, EncodedPatch &out)
{
    const int bits = m_quantisation.positionBits;
    const PositionBox box = positionBox(m_anchor, m_exponent);
    const double cells = std::ldexp(1.0, bits);
    const qint64 lastCell = (qint64(1) << bits) - 1;
    const int nvert = patch.vertexCount();
    m_sorted.resize(size_t(nvert));
    for (int v = 0; v < nvert; ++v) {
        quint32 steps[3];
        for (int k = 0; k < 3; ++k) {
            const double t = (double(patch.positions[size_t(3 * v + k)]) - box.min[k]) / (double(box.max[k]) - box.min[k]);
            steps[k] = quint32(std::clamp<qint64>(std::llround(t * cells), 0, lastCell));
        }
        m_sorted[size_t(v)] = {interleaveCode(steps, bits), quint32(v)};
    }
    std::sort(m_sorted.begin(), m_sorted.end(), [](const VertexCode &a, const VertexCode &b) {
        return a.code < b.code || (a.code == b.code && a.vertex < b.vertex);
    });
    m_codes.clear();
    m_representative.clear();
    out.vertexOrder.resize(size_t(nvert));
    for (const VertexCode &c : m_sorted) {
        if (m_codes.empty() || m_codes.back() != c.code) {
            m_codes.push_back(c.code);
            m_representative.push_back(c.vertex);
        }
        out.vertexOrder[c.vertex] = quint16(m_codes.size() - 1);
    }
    out.nvert = int(m_codes.size());
    out.exponent = m_exponent;
}

void PatchEncoder::encodeHeader(RangeEncoder &encoder, const EncodedPatch &out, int nface) const
{
    encoder.encodeUniform(quint32(out.nvert), 65536);
    encoder.encodeUniform(quint32(nface), 65536);
    const PatchQuantisation &q = m_quantisation;
    for (const int byte : {q.positionBits, q.normalBits, q.colourBits[0], q.colourBits[1], q.colourBits[2]})
        encoder.encodeUniform(quint32(byte), 256);
    char anchor[12];
    writeLE<qint32>(anchor, m_anchor, 3);
    for (const char byte : anchor)
        encoder.encodeUniform(quint8(byte), 256);
    encoder.encodeUniform(zigzagSymbol(m_exponent), 65536);
}

// codes (sorted, distinct, equal above bit) as the decoder reads its trie:
// per bit 0 or 1 when all codes agree on it, else 2 and the 0 branch first;
// the 1 branch then goes on below that bit without a symbol of its own.
void PatchEncoder::encodeTrie(RangeEncoder &encoder, const quint64 *codes, int count, int bit)
{
    for (; bit >= 0; --bit) {
        const quint64 mask = quint64(1) << bit;
        const quint64 *ones = std::partition_point(codes, codes + count, [mask](quint64 c) { return !(c & mask); });
        const int zeros = int(ones - codes);
        FrequencyModel &model = m_bitModels[size_t(bit)];
        if (zeros == count) {
            encoder.encodeSymbol(model, 0);
        } else if (zeros == 0) {
            encoder.encodeSymbol(model, 1);
        } else {
            encoder.encodeSymbol(model, 2);
            encodeTrie(encoder, codes, zeros, bit - 1);
            codes = ones;
            count -= zeros;
        }
    }
}

// Per channel the steps between neighbouring vertices of the value cut to its
// bits; the decoder scales the running sum back, which gives the closest byte
// from below.
void PatchEncoder::encodeColours(RangeEncoder &encoder, const RawPatch &patch) const
{
    for (int channel = 0; channel < 3; ++channel) {
        const int bits = m_quantisation.colourBits[size_t(channel)];
        FrequencyModel steps(4 << bits, patchstream::narrowLimit);
        qint32 previous = 0;
        for (const quint32 v : m_representative) {
            const qint32 value = patch.colours[4 * size_t(v) + size_t(channel)] >> (patchstream::maxColourBits - bits);
            encoder.encodeSymbol(steps, int(zigzagSymbol(value - previous)));
            previous = value;
        }
    }
}

// The estimate must be the decoder's to the last bit, so it is made from the
// decoded positions and faces in the decoder's order and layout.
void PatchEncoder::encodeNormals(RangeEncoder &encoder, const RawPatch &patch, const EncodedPatch &out)
{
    const int nvert = out.nvert;
    const int nface = int(out.faces.size() / 3);
    const int bits = m_quantisation.normalBits;
    m_positionBytes.resize(size_t(12) * size_t(nvert));
    for (int v = 0; v < nvert; ++v) {
        float p[3];
        codePosition(positionBox(m_anchor, m_exponent), m_codes[size_t(v)], m_quantisation.positionBits, p);
        writeLE<float>(m_positionBytes.data() + 12 * v, p, 3);
    }
    m_faceBytes.resize(out.faces.size() * 2);
    writeLE<quint16>(m_faceBytes.data(), out.faces.data(), int(out.faces.size()));
    m_estimates.resize(size_t(3) * size_t(nvert));
    estimateNormals(m_positionBytes.data(), nvert, m_faceBytes.data(), nface, m_estimates.data());

    FrequencyModel corrections(2 << (bits - 1), patchstream::wideLimit);
    for (int k = 0; k < 2; ++k)
        for (int v = 0; v < nvert; ++v) {
            const float prediction = normalPrediction(m_estimates[size_t(3 * v + k)], bits);
            const qint16 target = patch.normals[3 * size_t(m_representative[size_t(v)]) + size_t(k)];
            encoder.encodeSymbol(corrections, int(zigzagSymbol(bestCorrection(target, prediction, bits))));
        }
    FrequencyModel signs(patchstream::signSymbols, patchstream::narrowLimit);
    for (const quint32 v : m_representative)
        encoder.encodeSymbol(signs, patch.normals[3 * size_t(v) + 2] < 0 ? 0 : 1);
}

}
