#pragma once
// Compressed patch streams as the builder makes them: the position bits come
// from the patch's extent and the position error that does not matter.
#include "RawPatch.h"

#include <QByteArray>

namespace tessary {

// Position bits for a patch of this extent (largest edge of its box):
// enough for `tolerance`, within 16 to 21.
int positionBits(double extent, double tolerance);

// The patch's compressed stream; empty, with the encoder's reason in `why`,
// if the encoder refuses the patch.
QByteArray compressPatch(const RawPatch &patch, double tolerance, QString &why);

// The patch a compressed stream decodes to, as the viewer will see it; false
// for a stream the decoder refuses.
bool decodeStream(const QByteArray &stream, const Signature &vertex, const Signature &face, RawPatch &patch);

}
