/*
 * Decodes a range-coded patch into one raw array, section by section through a single
 * RangeDecoder. The order is fixed by the stream: counts, header, positions, colours, faces,
 * normals. Each section starts where the previous one left the decoder, so none can be skipped or
 * moved. Normals come last because their prediction reads the positions and faces already written
 * to the array. Errors travel up as a reason text or false, and decodePatch turns them into a
 * debug line and null.
 */
#include "PatchDecoder.h"

#include "FrequencyModel.h"
#include "LittleEndian.h"
#include "NormalEstimate.h"
#include "PatchStream.h"
#include "PositionCode.h"
#include "RangeDecoder.h"
#include "Signature.h"
#include "Zigzag.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace tessary {

using namespace patchstream;

namespace {

char *reject(const char *why)
{
    qDebug() << "invalid compressed patch:" << why;
    return nullptr;
}

constexpr const char *brokenStream = "the stream ends early or holds a code outside its model";

// A failed decoder explains the failure better than the section it stopped in.
char *reject(const RangeDecoder &decoder, const char *why)
{
    return reject(decoder.failed() ? brokenStream : why);
}

// Where the arrays of the raw layout start.
struct RawLayout {
    qint64 positions = 0;
    qint64 normals = 0;
    qint64 colours = 0;
    qint64 faces = 0;
    qint64 size = 0;

    RawLayout(const Signature &vertex, const Signature &face, int nvert, int nface)
    {
        // The counts take the first 4 bytes and each attribute is an array of its own. With 100
        // vertices of 12-byte positions and 6-byte normals, normals start at 1204 and colours at
        // 1804.
        positions = 4;
        normals = positions + qint64(nvert) * vertex.attributeSize(Signature::Position);
        colours = normals + qint64(nvert) * vertex.attributeSize(Signature::Normal);
        faces = 4 + qint64(nvert) * vertex.size();
        size = faces + qint64(nface) * face.size();
    }
};

struct StreamHeader {
    int positionBits = 0;
    int normalBits = 0;
    int colourBits[3] = {};
    PositionBox box{};
};

// Returns null for a usable header, otherwise the reason. Every field is read even when the vertex
// lacks the attribute, since skipping one would shift all that follows; only the range checks
// depend on the signature.
const char *readHeader(RangeDecoder &decoder, const Signature &vertex, StreamHeader &header)
{
    header.positionBits = int(decoder.decodeUniform(256));
    header.normalBits = int(decoder.decodeUniform(256));
    for (int &bits : header.colourBits)
        bits = int(decoder.decodeUniform(256));
    quint8 anchorBytes[12];
    for (quint8 &byte : anchorBytes)
        byte = quint8(decoder.decodeUniform(256));
    qint32 anchor[3];
    readLE<qint32>(reinterpret_cast<const char *>(anchorBytes), anchor, 3);
    const int exponent = zigzagValue(decoder.decodeUniform(65536));
    header.box = positionBox(anchor, exponent);

    if (decoder.failed())
        return brokenStream;
    if (header.positionBits > maxPositionBits)
        return "position codes do not fit 64 bits";
    // Zero bits would make the later shift by bits - 1 negative, which is undefined.
    if (vertex.has(Signature::Normal) && (header.normalBits == 0 || header.normalBits > maxNormalBits))
        return "unusable normal bits";
    if (vertex.has(Signature::Colour)
        && std::any_of(std::begin(header.colourBits), std::end(header.colourBits),
                       [](int bits) { return bits > maxColourBits; }))
        return "unusable colour bits";
    if (!isUsable(header.box))
        return "the position box is not finite or has no extent";
    return nullptr;
}

// The sorted codes as a binary trie, depth first, most significant bit first:
// per bit a symbol 0 or 1 (one branch) or 2 (both; the 0 branch first).
bool decodePositionCodes(RangeDecoder &decoder, int bits, int nvert, std::vector<quint64> &codes)
{
    const int codeBits = 3 * bits;
    std::vector<FrequencyModel> models(size_t(codeBits + 1), FrequencyModel(positionSymbols, wideLimit));
    codes.reserve(size_t(nvert));
    // Pending positions strictly decrease up the stack, as the descent only lowers j and a pop
    // resumes below the popped bit. One slot per code bit is therefore enough.
    int branches[3 * maxPositionBits]; // bit positions still to take their 1 branch
    int depth = 0;
    quint64 code = 0;
    int j = codeBits - 1;
    for (;;) {
        for (; j >= 0; --j) {
            int s = decoder.decodeSymbol(models[size_t(j)]);
            if (s == 2) {
                branches[depth++] = j;
                s = 0;
            }
            // Bit j is replaced, not just set, because below a branch the code still holds the
            // bits of the previous leaf. With 3 code bits, the symbols 0, 2, 1 give code 001; the
            // pending branch at bit 1 makes it 011, and a final symbol 0 clears bit 0 to give 010.
            code = (code & ~(quint64(1) << j)) | (quint64(s) << j);
        }
        // Tested before the push, so a stream can never yield more than nvert codes, and a failed
        // decoder ends the walk at the next leaf. The trie has at least one leaf, so nvert 0 is
        // refused here too.
        if (decoder.failed() || int(codes.size()) == nvert)
            return false;
        codes.push_back(code);
        if (depth == 0)
            return int(codes.size()) == nvert;
        // Resume at the deepest pending branch, which keeps the codes in ascending order.
        j = branches[--depth];
        code |= quint64(1) << j;
        --j;
    }
}

void writePositions(const std::vector<quint64> &codes, const StreamHeader &header, char *positions)
{
    for (size_t v = 0; v < codes.size(); ++v) {
        float p[3];
        codePosition(header.box, codes[v], header.positionBits, p);
        writeLE<float>(positions + 12 * v, p, 3);
    }
}

// Per channel, the running sum of signed steps, scaled from its bits to a byte
// of which only the low 8 bits are kept (so a channel of 0 bits is all 0).
void decodeColours(RangeDecoder &decoder, const int bits[3], int nvert, char *colours)
{
    // Each channel is coded for all vertices before the next one starts, with its own model and
    // sum, while the bytes are stored interleaved, 4 per vertex.
    for (int channel = 0; channel < 3; ++channel) {
        const qint64 cells = qint64(1) << bits[channel];
        FrequencyModel steps(int(4 * cells), narrowLimit);
        qint64 sum = 0;
        for (int v = 0; v < nvert; ++v) {
            sum += zigzagValue(quint32(decoder.decodeSymbol(steps)));
            // With 6 bits there are 64 cells, so a sum of 40 becomes 40 * 256 / 64 = 160.
            colours[4 * v + channel] = char(quint8((sum * 256) / cells));
        }
    }
    for (int v = 0; v < nvert; ++v)
        colours[4 * v + 3] = char(255);
}

// Grows triangles across a front of open edges. m_front is only appended to: dealt-with edges are
// marked and stay in place, so the previous and next indices remain valid. These links form rings
// in which an edge's b is the a of its next edge.
class FaceDecoder {
public:
    FaceDecoder(RangeDecoder &decoder, int nvert, int nface, char *faces)
        : m_decoder(decoder), m_nvert(nvert), m_faces(faces)
    {
        // Every face adds at most two edges, and a component's first one three.
        m_front.reserve(size_t(3) * size_t(nface));
        m_remaining = nface;
    }

    bool run();

private:
    // Accepts only 0 to nvert - 1, so the narrowing loses nothing and estimateNormals can later
    // use the index without a check of its own.
    bool index(qint32 prediction, quint16 &v)
    {
        const qint32 i = m_decoder.decodeIndex(m_magnitudes, prediction);
        if (m_decoder.failed() || i < 0 || i >= m_nvert)
            return false;
        v = quint16(i);
        return true;
    }
    void writeFace(quint16 a, quint16 b, quint16 c)
    {
        const quint16 face[3] = {a, b, c};
        writeLE<quint16>(m_faces + 6 * m_written++, face, 3);
        --m_remaining;
    }
    bool startComponent();
    bool extend(quint32 at);

    RangeDecoder &m_decoder;
    const int m_nvert;
    char *const m_faces;
    int m_remaining = 0;
    int m_written = 0;
    std::vector<FrontEdge> m_front;
    FrequencyModel m_symbols{faceSymbols, wideLimit};
    FrequencyModel m_magnitudes{magnitudeClasses, wideLimit};
};

// A component is started whenever the front runs out while faces remain, so
// separate pieces of a patch each get one.
bool FaceDecoder::run()
{
    // Each pass writes at most one face, so testing m_remaining before it keeps the writes within
    // nface faces. A pass that writes none still uses up an edge, and only written faces add
    // edges, so the loop ends.
    size_t cursor = 0;
    while (m_remaining > 0) {
        const bool ok = cursor == m_front.size() ? startComponent() : extend(quint32(cursor++));
        if (!ok)
            return false;
    }
    return !m_decoder.failed();
}

bool FaceDecoder::startComponent()
{
    quint16 t0 = 0, t1 = 0, t2 = 0;
    if (!index(0, t0) || !index(t0, t1) || !index(t1, t2))
        return false;
    writeFace(t0, t1, t2);
    const quint32 base = quint32(m_front.size());
    // With base 0, edge 0 is (t1, t2); its next is edge 1, (t2, t0), and its previous is edge 2,
    // (t0, t1).
    m_front.push_back({t1, t2, base + 2, base + 1, false});
    m_front.push_back({t2, t0, base, base + 2, false});
    m_front.push_back({t0, t1, base + 1, base, false});
    return true;
}

// The neighbours L and R are taken as they are when the edge comes up.
bool FaceDecoder::extend(quint32 at)
{
    const FrontEdge e = m_front[at];
    // An earlier edge has already used this one as its neighbour, and the stream holds no symbol
    // for it.
    if (e.processed)
        return true;
    m_front[at].processed = true;
    // Copies, because the cases below rewrite links in m_front and still need the old ones.
    const FrontEdge left = m_front[e.previous];
    const FrontEdge right = m_front[e.next];
    const int symbol = m_decoder.decodeSymbol(m_symbols);
    const quint32 n = quint32(m_front.size());
    quint16 v = 0;
    switch (symbol) {
    case 4: // border
        // No face is written. The edge stays linked, so a later edge can still find it as a
        // neighbour and take its vertex.
        return !m_decoder.failed();
    case 3: // closes on both neighbours
        // Three edges leave the front and none joins it; the ring is closed from left.previous to
        // right.next.
        m_front[e.previous].processed = true;
        m_front[e.next].processed = true;
        m_front[left.previous].next = right.next;
        m_front[right.next].previous = left.previous;
        v = left.a;
        break;
    case 1: // uses the previous edge
        // One edge replaces two: with left (7, 3) and e (3, 5), v is 7, the new edge is (7, 5) and
        // the face is (5, 3, 7).
        m_front[e.previous].processed = true;
        m_front[left.previous].next = n;
        m_front[e.next].previous = n;
        v = left.a;
        m_front.push_back({v, e.b, left.previous, e.next, false});
        break;
    case 2: // uses the next edge
        // The mirror case: with e (3, 5) and right (5, 8), v is 8 and the new edge is (3, 8).
        m_front[e.next].processed = true;
        m_front[right.next].previous = n;
        m_front[e.previous].next = n;
        v = right.b;
        m_front.push_back({e.a, v, e.previous, right.next, false});
        break;
    default: // a new vertex
        if (!index(std::min(e.a, e.b), v))
            return false;
        // The edge is split in two around v: n runs from e.a to v and n + 1 from v to e.b.
        m_front[e.previous].next = n;
        m_front[e.next].previous = n + 1;
        m_front.push_back({e.a, v, e.previous, n + 1, false});
        m_front.push_back({v, e.b, n, e.next, false});
        break;
    }
    // The shared edge is written backwards, from e.b to e.a, so that the new face winds the same
    // way as the one behind the edge.
    writeFace(e.b, e.a, v);
    return !m_decoder.failed();
}

// Components x then y of every vertex, corrections of the prediction from the
// decoded geometry; z from the unit length and a sign.
void decodeNormals(RangeDecoder &decoder, int bits, int nvert, const char *positions, int nface, const char *faces,
                   char *normals)
{
    std::vector<float> estimates(size_t(3) * size_t(nvert));
    estimateNormals(positions, nvert, faces, nface, estimates.data());
    // This makes 2^bits symbols, 256 for 8 bits; readHeader has ensured that bits is at least 1.
    FrequencyModel corrections(2 << (bits - 1), wideLimit);
    for (int k = 0; k < 2; ++k)
        for (int v = 0; v < nvert; ++v) {
            const float prediction = normalPrediction(estimates[size_t(3 * v + k)], bits);
            const qint32 correction = zigzagValue(quint32(decoder.decodeSymbol(corrections)));
            writeLE<qint16>(normals + 6 * v + 2 * k, normalComponent(correction, prediction, bits));
        }
    FrequencyModel signs(signSymbols, narrowLimit);
    for (int v = 0; v < nvert; ++v) {
        // z is derived from the stored, truncated x and y, so both components must be complete
        // before this loop.
        const qint16 x = readLE<qint16>(normals + 6 * v);
        const qint16 y = readLE<qint16>(normals + 6 * v + 2);
        writeLE<qint16>(normals + 6 * v + 4, normalZ(x, y, decoder.decodeSymbol(signs) != 0));
    }
}

}

char *decodePatch(const char *stream, int size, const Signature &vertex, const Signature &face, int &patchSize)
{
    patchSize = 0;
    if (!vertex.isDrawableVertex() || !face.isDrawableFace())
        return reject("the decoder cannot fill the file's vertex or face layout");
    RangeDecoder decoder(stream, std::max(size, 0));
    const int nvert = int(decoder.decodeUniform(65536));
    const int nface = int(decoder.decodeUniform(65536));
    if (decoder.failed())
        return reject(brokenStream);
    if (nface > 0 && !face.has(Signature::Indices))
        return reject("faces in a file without face indices");
    const RawLayout layout(vertex, face, nvert, nface);
    // The sizes are summed in 64 bits, so this test sees the true total before it is narrowed to
    // the int patchSize.
    if (layout.size > std::numeric_limits<int>::max())
        return reject("the patch is too large");

    // The unique_ptr frees the array on each rejection below; only the release at the end hands it
    // to the caller, who must delete[] it.
    std::unique_ptr<char[]> patch(new char[size_t(layout.size)]());
    char *const bytes = patch.get();
    writeLE<quint16>(bytes, quint16(nvert));
    writeLE<quint16>(bytes + 2, quint16(nface));

    StreamHeader header;
    if (const char *why = readHeader(decoder, vertex, header))
        return reject(why);
    std::vector<quint64> codes;
    if (!decodePositionCodes(decoder, header.positionBits, nvert, codes))
        return reject(decoder, "the position codes do not match the vertex count");
    writePositions(codes, header, bytes + layout.positions);
    if (vertex.has(Signature::Colour))
        decodeColours(decoder, header.colourBits, nvert, bytes + layout.colours);
    if (nface > 0 && !FaceDecoder(decoder, nvert, nface, bytes + layout.faces).run())
        return reject(decoder, "a face index is out of range");
    if (vertex.has(Signature::Normal))
        decodeNormals(decoder, header.normalBits, nvert, bytes + layout.positions, nface, bytes + layout.faces,
                      bytes + layout.normals);
    // decodeColours and decodeNormals report nothing themselves, so a stream that breaks off
    // inside the normals is caught here.
    if (decoder.failed())
        return reject(brokenStream);

    // Set only on success; after a rejection patchSize is still 0.
    patchSize = int(layout.size);
    return patch.release();
}

}
