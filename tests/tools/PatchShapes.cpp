/*
 * Builds small patches of known shape: regular surfaces, scattered points and deliberately awkward
 * meshes. Vertices made by addVertex get position, normal and colour together, which keeps the
 * three arrays in step, and addFace adds three vertex indices. Several awkward shapes take a
 * regular one and edit its arrays, so they depend on its vertex and face order. The random shapes
 * use fixed seeds and so repeat from run to run.
 */
#include "PatchShapes.h"

#include <QtAlgorithms>

#include <cmath>
#include <map>
#include <random>
#include <utility>

using tessary::RawPatch;

namespace PatchShapes {

namespace {

// Appends a vertex with its normal (normalised here) and a colour made from
// its index, so that neighbouring colours differ.
void addVertex(RawPatch &patch, float x, float y, float z, float nx, float ny, float nz)
{
    // Taken before the insert, so v is the new vertex's own index.
    const int v = patch.vertexCount();
    patch.positions.insert(patch.positions.end(), {x, y, z});
    // The normal passed in must not be zero, as it is divided by its length. Each component is
    // stored as a 16-bit fraction: (3, 0, 4) has length 5, and its x of 0.6 becomes 19660.
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    for (const float n : {nx, ny, nz})
        patch.normals.push_back(qint16(std::lround(n / length * 32767.0f)));
    // The casts wrap at 256, so v = 7 gives 259 and a first channel of 3. The square is taken in
    // 64 bits because v * v overflows an int from 46341 on.
    patch.colours.insert(patch.colours.end(),
                         {quint8(v * 37), quint8(255 - v * 11), quint8((qint64(v) * v) % 251), quint8(v * 5)});
}

void addFace(RawPatch &patch, int a, int b, int c)
{
    // Indices are stored in 16 bits, so a patch built here can address at most 65536 vertices.
    patch.faces.insert(patch.faces.end(), {quint16(a), quint16(b), quint16(c)});
}

}

RawPatch grid(int w, int h)
{
    RawPatch patch;
    // The height depends on x alone with slope 0.15 cos(0.5 x), hence a normal of (-slope, 0, 1).
    // Rows run along x, which is the order that at() relies on: with w = 2, at(1, 1) is 4.
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            addVertex(patch, float(i), float(j), 0.3f * std::sin(0.5f * float(i)), -0.15f * std::cos(0.5f * float(i)),
                      0.0f, 1.0f);
    const auto at = [w](int i, int j) { return j * (w + 1) + i; };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Both triangles share the diagonal and face +z. flippedGrid and splitVertices count
            // on two consecutive faces per square.
            addFace(patch, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            addFace(patch, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return patch;
}

// Starts from an octahedron and splits each face into four per level: 6 vertices and 8 faces at
// level 0, 18 and 32 at level 1. Level 6 has 16386 vertices; level 7 would have 65538, too many
// for 16-bit indices.
RawPatch sphere(int levels, float radius, const float center[3])
{
    std::vector<float> unit; // the sphere's points, 3 floats each
    std::vector<int> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f}) {
            float p[3] = {0, 0, 0};
            p[axis] = sign;
            unit.insert(unit.end(), p, p + 3);
        }
    // Corners 2 * axis (+axis) and 2 * axis + 1 (-axis). (+x, +y, +z) faces
    // out; each negative axis mirrors the face, so odd counts are turned.
    for (int s = 0; s < 8; ++s) {
        // The bits of s pick the sign per axis: s = 5 gives corners 1, 2 and 5, that is -x, +y and
        // -z. Two mirrorings cancel, so the order stays.
        const int x = s & 1, y = 2 + ((s >> 1) & 1), z = 4 + ((s >> 2) & 1);
        if (qPopulationCount(quint32(s)) % 2 == 1)
            faces.insert(faces.end(), {x, z, y});
        else
            faces.insert(faces.end(), {x, y, z});
    }
    for (int level = 0; level < levels; ++level) {
        // Remembers the middle of each edge, so that the two faces beside it share one vertex and
        // the surface stays closed.
        std::map<std::pair<int, int>, int> middles;
        const auto middle = [&](int a, int b) {
            // Neighbouring faces run along their common edge in opposite directions; ordering the
            // pair makes 4-9 and 9-4 the same key.
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            float m[3];
            float length = 0;
            for (int k = 0; k < 3; ++k) {
                // The sum need not be halved, since scaling to length 1 follows and puts the point
                // back on the sphere.
                m[k] = unit[size_t(3 * a + k)] + unit[size_t(3 * b + k)];
                length += m[k] * m[k];
            }
            for (float &c : m)
                c /= std::sqrt(length);
            unit.insert(unit.end(), m, m + 3);
            return middles[key] = int(unit.size() / 3) - 1;
        };
        std::vector<int> finer;
        for (size_t f = 0; f < faces.size(); f += 3) {
            const int a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, all wound like the face they replace.
            finer.insert(finer.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        faces.swap(finer);
    }
    RawPatch patch;
    for (size_t i = 0; i < unit.size(); i += 3)
        addVertex(patch, center[0] + radius * unit[i], center[1] + radius * unit[i + 1],
                  center[2] + radius * unit[i + 2], unit[i], unit[i + 1], unit[i + 2]);
    for (size_t f = 0; f < faces.size(); f += 3)
        addFace(patch, faces[f], faces[f + 1], faces[f + 2]);
    return patch;
}

RawPatch points(int count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    RawPatch patch;
    for (int v = 0; v < count; ++v) {
        // Separate declarators fix the order of the draws, which function arguments would not.
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        addVertex(patch, x, y, z, x, y, z);
    }
    return patch;
}

RawPatch twoTriangles()
{
    RawPatch patch;
    // The triangles share no vertex and lie apart, one over x 0 to 1, the other over 5 to 6.
    for (int t = 0; t < 2; ++t) {
        const float offset = 5.0f * float(t);
        addVertex(patch, offset, 0, 0, 0, 0, 1);
        addVertex(patch, offset + 1, 0, 0, 0, 0, 1);
        addVertex(patch, offset, 1, 0, 0, 0, 1);
        addFace(patch, 3 * t, 3 * t + 1, 3 * t + 2);
    }
    return patch;
}

RawPatch nonManifold()
{
    RawPatch patch;
    const float corners[][3] = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}, {0.5f, 0, 1},
                                {3, 0, 0}, {4, 1, 0}, {4, -1, 0}, {2, 1, 0}, {2, -1, 0},
                                {6, 0, 0}, {7, 0, 0}, {6, 1, 0}, {7, 1, 0}};
    for (const auto &c : corners)
        addVertex(patch, c[0], c[1], c[2], 0, 0, 1);
    addFace(patch, 0, 1, 2); // three faces on edge 0-1
    addFace(patch, 1, 0, 3);
    addFace(patch, 0, 1, 4);
    addFace(patch, 5, 6, 7); // bow tie at vertex 5
    addFace(patch, 5, 8, 9);
    // Both faces run along the shared edge from 11 to 12; with matching winding one would run from
    // 12 to 11.
    addFace(patch, 10, 11, 12); // a square whose second half is wound the other way
    addFace(patch, 11, 12, 13);
    return withoutNormals(patch);
}

RawPatch flippedGrid(int w, int h)
{
    RawPatch patch = withoutNormals(grid(w, h));
    // Nine indices are three faces, so faces 0, 3, 6 and so on are reversed by swapping two
    // corners.
    for (size_t f = 0; f < patch.faces.size(); f += 9)
        std::swap(patch.faces[f + 1], patch.faces[f + 2]);
    return patch;
}

RawPatch splitVertices(int w, int h)
{
    const RawPatch single = grid(w, h);
    const int n = single.vertexCount();
    RawPatch patch = single;
    patch.positions.insert(patch.positions.end(), single.positions.begin(), single.positions.end());
    patch.normals.insert(patch.normals.end(), single.normals.begin(), single.normals.end());
    // The copies keep the first vertex's colour, so either may stand for both.
    patch.colours.insert(patch.colours.end(), single.colours.begin(), single.colours.end());
    // The second triangle of each square moves to the copies: in a 1 x 1 grid with n = 4, face 0,
    // 3, 2 becomes 4, 7, 6. Each inner edge then lies between an original and a copied face, so no
    // two grid faces share an edge by index, only by position.
    for (size_t f = 3; f < patch.faces.size(); f += 6)
        for (size_t k = f; k < f + 3; ++k)
            patch.faces[k] = quint16(patch.faces[k] + n);
    // The sliver: vertex 0, a copy of it a hair away, and vertex 1.
    addVertex(patch, patch.positions[0] + 1e-6f, patch.positions[1], patch.positions[2], 0, 0, 1);
    const int hair = patch.vertexCount() - 1;
    // Replaces the colour and normal that addVertex made, so the new vertex differs from vertex 0
    // in position only.
    std::copy(single.colours.begin(), single.colours.begin() + 4, patch.colours.end() - 4);
    std::copy(single.normals.begin(), single.normals.begin() + 3, patch.normals.end() - 3);
    addFace(patch, 0, 1, hair);
    return patch;
}

RawPatch soup(int nvert, int nface)
{
    RawPatch patch = withoutNormals(points(nvert));
    std::mt19937 random(5);
    // Needs nvert of at least 1. Corners are drawn independently, so a face may name the same
    // vertex twice.
    std::uniform_int_distribution<int> corner(0, nvert - 1);
    for (int f = 0; f < nface; ++f)
        addFace(patch, corner(random), corner(random), corner(random));
    return patch;
}

// Works on its own copy, so the caller's patch keeps its normals.
RawPatch withoutNormals(RawPatch patch)
{
    patch.normals.clear();
    return patch;
}

RawPatch withoutColours(RawPatch patch)
{
    patch.colours.clear();
    return patch;
}

}
