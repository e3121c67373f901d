#pragma once
// Sends the faces of a compressed patch. The decoder grows faces along a front
// of directed edges; this encoder runs the same front, and for each edge that
// comes up tells the decoder how the unsent face across it closes (symbols 0 to
// 3) or that there is none (4). When the front runs out a component starts
// from any unsent face, so every face list comes through, including
// non-manifold, inconsistently oriented and degenerate faces.
#include "RangeEncoder.h"

#include <FrequencyModel.h>
#include <PatchStream.h>

#include <QtGlobal>

#include <array>
#include <vector>

namespace tessary {

struct FaceStatistics {
    static constexpr int edgeSymbolCount = patchstream::faceSymbols;
    // How often each edge symbol was sent: 0 new vertex, 1 previous edge,
    // 2 next edge, 3 both, 4 border.
    std::array<int, edgeSymbolCount> edgeSymbols{};
    int components = 0;
};

class FaceEncoder {
public:
    // faces: nface triangles, every index below nvert. decoded receives the
    // faces as the decoder writes them: the same triangles, each turned so that
    // the edge it was reached by comes first, in the order they are sent.
    void encode(RangeEncoder &encoder, const quint16 *faces, int nface, int nvert, std::vector<quint16> &decoded);

    const FaceStatistics &statistics() const { return m_statistics; }

private:
    void buildCorners(int nvert);
    void send(int face, std::vector<quint16> &decoded, quint16 x, quint16 y, quint16 z);
    int findFace(quint16 from, quint16 to, quint16 &third) const;
    int nextUnsent();
    void startComponent(RangeEncoder &encoder, std::vector<quint16> &decoded);
    void extend(RangeEncoder &encoder, quint32 at, std::vector<quint16> &decoded);

    const quint16 *m_faces = nullptr;
    int m_nface = 0;
    // Corners (3 * face + k) of the unsent faces, grouped by their vertex:
    // vertex v owns m_corners[m_first[v] .. m_first[v] + m_count[v]).
    std::vector<quint32> m_first;
    std::vector<quint32> m_count;
    std::vector<quint32> m_corners;
    std::vector<quint32> m_slot; // where each corner sits in m_corners
    std::vector<bool> m_sent;
    int m_unsentFrom = 0;
    std::vector<patchstream::FrontEdge> m_front;
    FrequencyModel m_symbols{patchstream::faceSymbols, patchstream::wideLimit};
    FrequencyModel m_magnitudes{patchstream::magnitudeClasses, patchstream::wideLimit};
    FaceStatistics m_statistics;
};

}
