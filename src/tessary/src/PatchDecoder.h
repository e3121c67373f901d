#pragma once
// Rebuilds a raw patch from its compressed stream: counts, positions, colours,
// faces and normals, in the raw layout of a Tessary patch.
#include <QtGlobal>

namespace tessary {

class Signature;

// The patch as a new[] array of exactly 4 + nvert x vertex size + nface x face
// size bytes (patchSize); attributes the stream does not carry are zero.
// Returns null, with a debug line, for a stream that is invalid (truncated,
// inconsistent counts, indices out of range, unusable header values) or for
// signatures the decoder cannot fill: positions must be 3 f32, normals 3 s16,
// colours 4 u8 and, when the patch has faces, face indices 3 u16.
char *decodePatch(const char *stream, int size, const Signature &vertex, const Signature &face, int &patchSize);

}
