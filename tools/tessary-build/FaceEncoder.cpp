#include "FaceEncoder.h"

#include <algorithm>

namespace tessary {

namespace {

enum EdgeSymbol { NewVertex = 0, PreviousEdge = 1, NextEdge = 2, BothEdges = 3, Border = 4 };

}

void FaceEncoder::encode(RangeEncoder &encoder, const quint16 *faces, int nface, int nvert,
                         std::vector<quint16> &decoded)
{
    m_faces = faces;
    m_nface = nface;
    m_symbols = FrequencyModel(patchstream::faceSymbols, patchstream::wideLimit);
    m_magnitudes = FrequencyModel(patchstream::magnitudeClasses, patchstream::wideLimit);
    m_statistics = {};
    m_sent.assign(size_t(nface), false);
    m_unsentFrom = 0;
    m_front.clear();
    m_front.reserve(size_t(3) * size_t(nface));
    decoded.clear();
    decoded.reserve(size_t(3) * size_t(nface));
    buildCorners(nvert);

    // The decoder stops as soon as the last face is out: no symbol follows it.
    size_t cursor = 0;
    while (int(decoded.size()) < 3 * nface) {
        if (cursor == m_front.size())
            startComponent(encoder, decoded);
        else
            extend(encoder, quint32(cursor++), decoded);
    }
}

void FaceEncoder::buildCorners(int nvert)
{
    m_first.assign(size_t(nvert) + 1, 0);
    m_count.assign(size_t(nvert), 0);
    for (int c = 0; c < 3 * m_nface; ++c)
        ++m_count[m_faces[c]];
    for (int v = 0; v < nvert; ++v)
        m_first[size_t(v) + 1] = m_first[size_t(v)] + m_count[size_t(v)];
    m_corners.resize(size_t(3) * size_t(m_nface));
    m_slot.resize(m_corners.size());
    std::fill(m_count.begin(), m_count.end(), 0);
    for (int c = 0; c < 3 * m_nface; ++c) {
        const quint16 v = m_faces[c];
        const quint32 slot = m_first[v] + m_count[v]++;
        m_corners[slot] = quint32(c);
        m_slot[size_t(c)] = slot;
    }
}

// Writes the face as the decoder will and drops its corners from the lookup.
void FaceEncoder::send(int face, std::vector<quint16> &decoded, quint16 x, quint16 y, quint16 z)
{
    decoded.insert(decoded.end(), {x, y, z});
    m_sent[size_t(face)] = true;
    for (int c = 3 * face; c < 3 * face + 3; ++c) {
        const quint16 v = m_faces[c];
        const quint32 last = m_corners[m_first[v] + --m_count[v]];
        m_corners[m_slot[size_t(c)]] = last;
        m_slot[last] = m_slot[size_t(c)];
    }
}

// An unsent face holding the directed edge from -> to, searched among the
// corners of whichever end has fewer; -1 when there is none.
int FaceEncoder::findFace(quint16 from, quint16 to, quint16 &third) const
{
    const bool atFrom = m_count[from] <= m_count[to];
    const quint16 v = atFrom ? from : to;
    const quint32 *corner = m_corners.data() + m_first[v];
    const quint32 *end = corner + m_count[v];
    for (; corner != end; ++corner) {
        const quint32 face = *corner / 3;
        const quint32 k = *corner % 3;
        const quint16 *f = m_faces + 3 * face;
        const quint16 after = f[(k + 1) % 3];
        const quint16 before = f[(k + 2) % 3];
        if (atFrom ? after == to : before == from) {
            third = atFrom ? before : after;
            return int(face);
        }
    }
    return -1;
}

int FaceEncoder::nextUnsent()
{
    while (m_sent[size_t(m_unsentFrom)])
        ++m_unsentFrom;
    return m_unsentFrom;
}

// Three indices, each predicted by the one before (the first by 0), and the
// face's three edges as a closed loop.
void FaceEncoder::startComponent(RangeEncoder &encoder, std::vector<quint16> &decoded)
{
    const int face = nextUnsent();
    const quint16 *t = m_faces + 3 * face;
    encoder.encodeIndex(m_magnitudes, t[0], 0);
    encoder.encodeIndex(m_magnitudes, t[1], t[0]);
    encoder.encodeIndex(m_magnitudes, t[2], t[1]);
    const quint16 t0 = t[0], t1 = t[1], t2 = t[2];
    send(face, decoded, t0, t1, t2);
    const quint32 base = quint32(m_front.size());
    m_front.push_back({t1, t2, base + 2, base + 1, false});
    m_front.push_back({t2, t0, base, base + 2, false});
    m_front.push_back({t0, t1, base + 1, base, false});
    ++m_statistics.components;
}

// The decoder's front update for each symbol, with its neighbours L and R
// copied as they are when the edge comes up.
void FaceEncoder::extend(RangeEncoder &encoder, quint32 at, std::vector<quint16> &decoded)
{
    const patchstream::FrontEdge e = m_front[at];
    if (e.processed)
        return;
    m_front[at].processed = true;
    const patchstream::FrontEdge left = m_front[e.previous];
    const patchstream::FrontEdge right = m_front[e.next];
    // The decoder writes (b, a, v): the face across the edge runs b -> a.
    quint16 v = 0;
    const int face = findFace(e.b, e.a, v);
    int symbol = Border;
    if (face >= 0)
        symbol = v == left.a ? (v == right.b ? BothEdges : PreviousEdge) : v == right.b ? NextEdge : NewVertex;
    encoder.encodeSymbol(m_symbols, symbol);
    ++m_statistics.edgeSymbols[size_t(symbol)];

    const quint32 n = quint32(m_front.size());
    switch (symbol) {
    case Border:
        return;
    case BothEdges:
        m_front[e.previous].processed = true;
        m_front[e.next].processed = true;
        m_front[left.previous].next = right.next;
        m_front[right.next].previous = left.previous;
        break;
    case PreviousEdge:
        m_front[e.previous].processed = true;
        m_front[left.previous].next = n;
        m_front[e.next].previous = n;
        m_front.push_back({v, e.b, left.previous, e.next, false});
        break;
    case NextEdge:
        m_front[e.next].processed = true;
        m_front[right.next].previous = n;
        m_front[e.previous].next = n;
        m_front.push_back({e.a, v, e.previous, right.next, false});
        break;
    default:
        encoder.encodeIndex(m_magnitudes, v, std::min(e.a, e.b));
        m_front[e.previous].next = n;
        m_front[e.next].previous = n + 1;
        m_front.push_back({e.a, v, e.previous, n + 1, false});
        m_front.push_back({v, e.b, n, e.next, false});
        break;
    }
    send(face, decoded, e.b, e.a, v);
}

}
