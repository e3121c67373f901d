#include "StlReader.h"

#include "wrap/ply/TextNumber.h"

#include <QtEndian>

#include <algorithm>

namespace korm {

namespace {

constexpr size_t headerBytes = 80;
constexpr size_t facetBytes = 50;
constexpr size_t probeBytes = 128;

void addVertex(PolyMesh &mesh, const float p[3])
{
    CVertex v;
    std::copy(p, p + 3, v.position);
    mesh.vertices.push_back(v);
}

void addFacet(PolyMesh &mesh, const float corners[3][3])
{
    CFace face;
    for (int c = 0; c < 3; ++c) {
        face.v[c] = uint32_t(mesh.vertices.size());
        addVertex(mesh, corners[c]);
    }
    mesh.faces.push_back(face);
}

int readBinary(PolyMesh &mesh, ByteInput &in)
{
    if (!in.require(headerBytes + 4))
        return stl::PrematureEnd;
    const uint32_t count = qFromLittleEndian<uint32_t>(in.data() + headerBytes);
    in.skip(headerBytes + 4);
    const uint64_t backed = std::min<uint64_t>(count, in.remaining() / facetBytes);
    mesh.reserveVertices(3 * backed);
    mesh.reserveFaces(backed);
    float corners[3][3];
    for (uint32_t f = 0; f < count; ++f) {
        if (!in.require(facetBytes))
            return stl::PrematureEnd;
        const char *p = in.data() + 12; // the facet normal is not kept
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                corners[c][k] = qFromLittleEndian<float>(p + 12 * c + 4 * k);
        addFacet(mesh, corners);
        in.skip(facetBytes);
    }
    return stl::NoError;
}

// Keyword driven: "facet" opens a facet, "vertex" is followed by three
// numbers, "endfacet" closes it. Everything else ("solid", "normal", "outer",
// "loop", names) is passed over, so several solids in one file read as one.
int readAscii(PolyMesh &mesh, ByteInput &in)
{
    std::string_view word;
    in.line(word); // "solid" and the name
    bool inFacet = false;
    int corner = 0;
    float corners[3][3];
    while (in.token(word)) {
        if (word == "facet") {
            inFacet = true;
            corner = 0;
        } else if (word == "vertex" && inFacet) {
            float p[3];
            for (float &value : p)
                if (!in.token(word) || !parseNumber(word, value))
                    return stl::PrematureEnd;
            if (corner < 3)
                std::copy(p, p + 3, corners[corner]);
            ++corner;
        } else if (word == "endfacet" && inFacet) {
            if (corner == 3)
                addFacet(mesh, corners);
            inFacet = false;
        }
    }
    return inFacet ? stl::PrematureEnd : stl::NoError;
}

// "solid" and a name on the first line, then a facet or the end of the solid.
// A binary header may begin with "solid" too, but what follows is not text.
bool beginsAsText(std::string_view bytes)
{
    const size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos)
        return false;
    Words first(bytes.substr(0, newline)), second(bytes.substr(newline + 1));
    std::string_view word;
    if (!first.next(word) || word != "solid")
        return false;
    return second.next(word) && (word == "facet" || word == "endsolid");
}

}

bool isBinaryStl(ByteInput &in)
{
    in.require(headerBytes + 4 + probeBytes);
    const size_t have = in.available();
    if (have < headerBytes + 4)
        return false;
    const uint32_t count = qFromLittleEndian<uint32_t>(in.data() + headerBytes);
    if (uint64_t(count) * facetBytes + headerBytes + 4 == in.size())
        return true;
    // A count that does not fit the size: text, whatever bytes a name holds,
    // when the file begins as text does.
    if (beginsAsText(std::string_view(in.data(), have)))
        return false;
    const size_t probeEnd = std::min(have, headerBytes + 4 + probeBytes);
    for (size_t i = headerBytes + 4; i < probeEnd; ++i)
        if (static_cast<unsigned char>(in.data()[i]) & 0x80)
            return true;
    return false;
}

int readStlMesh(PolyMesh &mesh, ByteInput &in)
{
    return isBinaryStl(in) ? readBinary(mesh, in) : readAscii(mesh, in);
}

}
