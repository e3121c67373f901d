#pragma once
// Turns a raw patch into the compressed stream of a Tessary file (compression
// 2): positions quantised into a power-of-two cube and sent as a trie of their
// interleaved codes, colour steps per channel, faces along the decoder's edge
// front, and normals as corrections of the estimate the decoder makes from the
// decoded geometry. The stream is defined by decodePatch, which this mirrors.
#include "FaceEncoder.h"
#include "RawPatch.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace tessary {

struct PatchQuantisation {
    int positionBits = 16; // per axis, 0 to 21
    int normalBits = 10; // 1 to 15
    std::array<int, 3> colourBits{8, 8, 8}; // red, green, blue: 0 to 8
};

// What the decoder will rebuild, besides the stream itself.
struct EncodedPatch {
    QByteArray stream;
    // Input vertices whose codes collide become one decoded vertex, so there
    // may be fewer than the patch had.
    int nvert = 0;
    // Per input vertex, its decoded vertex: decoded vertices come in increasing
    // code order.
    std::vector<quint16> vertexOrder;
    // The decoded faces, three indices each, in decoded order. They are the
    // patch's faces in decoded indices, turned and reordered but with the same
    // orientation; faces that collided vertices made degenerate are kept.
    std::vector<quint16> faces;
    // The positions' cube has the side 2 * 2^exponent, so a quantisation step
    // is 2^(exponent + 1 - position bits).
    int exponent = 0;
    FaceStatistics statistics;
};

class PatchEncoder {
public:
    explicit PatchEncoder(const PatchQuantisation &quantisation = {}) : m_quantisation(quantisation) {}

    // False, with errorString(), for a patch the stream cannot carry or
    // quantisation settings out of range.
    bool encode(const RawPatch &patch, EncodedPatch &out);
    const QString &errorString() const { return m_error; }

private:
    struct VertexCode {
        quint64 code;
        quint32 vertex;
    };

    bool fail(const QString &why);
    bool check(const RawPatch &patch);
    void quantisePositions(const RawPatch &patch, EncodedPatch &out);
    void encodeHeader(RangeEncoder &encoder, const EncodedPatch &out, int nface) const;
    void encodeTrie(RangeEncoder &encoder, const quint64 *codes, int count, int bit);
    void encodeColours(RangeEncoder &encoder, const RawPatch &patch) const;
    void encodeNormals(RangeEncoder &encoder, const RawPatch &patch, const EncodedPatch &out);

    PatchQuantisation m_quantisation;
    qint32 m_anchor[3] = {};
    int m_exponent = 0;
    // Scratch kept between patches.
    std::vector<VertexCode> m_sorted;
    std::vector<quint64> m_codes; // per decoded vertex, increasing
    std::vector<quint32> m_representative; // the input vertex whose normal and colour it takes
    std::vector<quint16> m_remapped; // faces in decoded indices
    std::vector<FrequencyModel> m_bitModels;
    std::vector<char> m_positionBytes;
    std::vector<char> m_faceBytes;
    std::vector<float> m_estimates;
    FaceEncoder m_faceEncoder;
    QString m_error;
};

}
