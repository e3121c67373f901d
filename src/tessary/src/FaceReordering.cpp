#include "FaceReordering.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tessary {

namespace {

// Indices are u16, so no vertex above this one can be used.
constexpr int maxVertices = 65536;
// The live count of a vertex is one byte.
constexpr int maxUses = 255;
// Corner counts are 32-bit; patches hold at most 65535 faces.
constexpr int maxFaces = std::numeric_limits<int>::max() / 4;

// Vertices whose fans ran out, most recent on top. A ring of 1024 slots holds
// at most 1023 of them; pushing onto a full ring forgets the oldest.
class DeadEndRing {
public:
    void push(quint16 v)
    {
        m_slots[m_top] = v;
        m_top = (m_top + 1) & mask;
        if (m_count < capacity)
            ++m_count;
    }
    bool pop(quint16 &v)
    {
        if (m_count == 0)
            return false;
        m_top = (m_top - 1) & mask;
        --m_count;
        v = m_slots[m_top];
        return true;
    }

private:
    static constexpr int slotCount = 1024;
    static constexpr int mask = slotCount - 1;
    static constexpr int capacity = slotCount - 1;
    quint16 m_slots[slotCount];
    int m_top = 0;
    int m_count = 0;
};

// Working arrays, kept per thread so that a stream of patches reuses them.
struct Scratch {
    std::vector<quint16> in;        // the faces as given
    std::vector<quint16> out;       // the faces in output order
    std::vector<int> live;          // per vertex: uses by triangles not yet emitted
    std::vector<quint32> start;     // per vertex: first slot of its triangle list
    std::vector<quint32> triangles; // per-vertex triangle lists, increasing order
    std::vector<qint64> timestamp;  // wide enough for any cache size
    std::vector<quint8> done;       // per triangle
};

// Fills live, start and triangles; false when a vertex is out of range or used
// too often.
bool buildAdjacency(Scratch &s, int nface, int nvert)
{
    const std::size_t corners = std::size_t(nface) * 3;
    s.live.assign(nvert, 0);
    for (std::size_t i = 0; i < corners; ++i) {
        const int v = s.in[i];
        if (v >= nvert || ++s.live[v] > maxUses)
            return false;
    }
    s.start.resize(std::size_t(nvert) + 1);
    quint32 sum = 0;
    for (int v = 0; v < nvert; ++v) {
        s.start[v] = sum;
        sum += quint32(s.live[v]);
    }
    s.start[nvert] = sum;
    // Filling in triangle order keeps every list increasing; start[v] walks to
    // the end of v's list and is moved back afterwards.
    s.triangles.resize(corners);
    for (std::size_t i = 0; i < corners; ++i)
        s.triangles[s.start[s.in[i]]++] = quint32(i / 3);
    for (int v = nvert; v > 0; --v)
        s.start[v] = s.start[v - 1];
    s.start[0] = 0;
    return true;
}

// Emits the triangles of s.in into s.out in fanning order. Works on plain
// pointers: the per-triangle byte flags would otherwise make the compiler
// reload every array's address after each store.
void fanOut(Scratch &s, int nvert, int k)
{
    const quint16 *in = s.in.data();
    quint16 *out = s.out.data();
    int *live = s.live.data();
    const quint32 *start = s.start.data();
    const quint32 *triangles = s.triangles.data();
    qint64 *timestamp = s.timestamp.data();
    quint8 *done = s.done.data();
    DeadEndRing deadEnds;

    std::size_t emitted = 0;
    qint64 time = qint64(k) + 1;
    int cursor = 0;
    int fan = 0;
    while (true) {
        // The fan's candidates are the corners it emits.
        const std::size_t fanStart = emitted;
        for (quint32 i = start[fan], end = start[fan + 1]; i < end; ++i) {
            const quint32 t = triangles[i];
            if (done[t])
                continue;
            done[t] = 1;
            for (int corner = 0; corner < 3; ++corner) {
                const quint16 v = in[std::size_t(t) * 3 + corner];
                out[emitted++] = v;
                deadEnds.push(v);
                --live[v];
                if (time - timestamp[v] > k)
                    timestamp[v] = time++;
            }
        }

        // The neighbour that will still be in the cache after its own fan, the
        // oldest such first; failing that, any neighbour with triangles left.
        int next = -1;
        qint64 best = -1;
        for (std::size_t i = fanStart; i < emitted; ++i) {
            const quint16 v = out[i];
            if (live[v] <= 0)
                continue;
            const qint64 age = time - timestamp[v];
            const qint64 priority = age + 2 * live[v] <= k ? age : 0;
            if (priority > best) {
                best = priority;
                next = v;
            }
        }
        quint16 v;
        while (next < 0 && deadEnds.pop(v)) {
            if (live[v] > 0)
                next = v;
        }
        while (next < 0 && ++cursor < nvert) {
            if (live[cursor] > 0)
                next = cursor;
        }
        if (next < 0)
            return;
        fan = next;
    }
}

}

bool reorderFaces(quint16 *faces, int nface, int nvert, int cacheSize)
{
    if (cacheSize <= 0 || nface <= 0 || nvert < 4 || nface > maxFaces)
        return false;
    nvert = std::min(nvert, maxVertices);
    const std::size_t corners = std::size_t(nface) * 3;

    thread_local Scratch s;
    s.in.assign(faces, faces + corners);
    if (!buildAdjacency(s, nface, nvert))
        return false;
    s.timestamp.assign(nvert, 0);
    s.done.assign(nface, 0);
    s.out.resize(corners);
    fanOut(s, nvert, cacheSize);
    std::copy(s.out.begin(), s.out.end(), faces);
    return true;
}

}
