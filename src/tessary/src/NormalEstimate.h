#pragma once
// Normals of a compressed patch are predicted from the decoded positions and
// faces and corrected by the stream. All arithmetic is f32, in the order
// written, so that an encoder reproduces the prediction bit for bit.
#include <QtGlobal>

namespace tessary {

// positions: nvert x 3 f32, faces: nface x 3 u16, both little-endian as in the
// raw patch layout (need not be aligned); every face index below nvert.
// estimates (3 x nvert floats) receives, per vertex, the sum over its faces, in
// face order, of (B - A) x (C - A) for corners A, B, C, scaled to unit length
// when not zero.
void estimateNormals(const char *positions, int nvert, const char *faces, int nface, float *estimates);

// bits: the normal bits m (1 to 15), d = 2^(m - 1).
// d * estimate, clamped to 1 - d .. d - 1; 0 for a NaN estimate.
float normalPrediction(float estimate, int bits);
// truncate((correction + prediction) * 32767 / d), kept within the s16 range.
qint16 normalComponent(qint32 correction, float prediction, int bits);
// The third component of a unit normal scaled by 32767 from the other two.
qint16 normalZ(qint16 x, qint16 y, bool positive);

}
