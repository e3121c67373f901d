#pragma once
// Small patches of known shape for the encoder's tests: every vertex carries a
// unit normal (scaled by 32767) and an RGBA colour unless a shape says not.
#include <RawPatch.h>

namespace PatchShapes {

// (w + 1) x (h + 1) vertices over a gentle wave, two faces per square, all
// facing +z.
tessary::RawPatch grid(int w, int h);
// An octahedron split `levels` times, pushed onto a sphere; closed, facing out.
tessary::RawPatch sphere(int levels, float radius, const float center[3]);
// count scattered points, no faces.
tessary::RawPatch points(int count);
// Two triangles that share no vertex.
tessary::RawPatch twoTriangles();
// Three faces on one edge, a bow tie (two faces sharing only a vertex) and a
// face wound against its neighbour; no normals.
tessary::RawPatch nonManifold();
// A grid whose every third face is wound the other way; no normals.
tessary::RawPatch flippedGrid(int w, int h);
// A grid whose every vertex comes twice (the faces of each square use either
// copy), and one sliver face between a vertex and a copy of it moved by far
// less than a quantisation step.
tessary::RawPatch splitVertices(int w, int h);

// nface faces of random corners among nvert points: repeated and degenerate
// faces, edges shared by many faces either way round.
tessary::RawPatch soup(int nvert, int nface);

tessary::RawPatch withoutNormals(tessary::RawPatch patch);
tessary::RawPatch withoutColours(tessary::RawPatch patch);

}
