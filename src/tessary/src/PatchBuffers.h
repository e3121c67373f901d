#pragma once
// GL buffer objects of one patch; GUI thread only, with the context current.
#include "TessaryToken.h"

namespace tessary {

// Loads the GL entry points once, if nobody has done it for this process yet.
void ensureGlFunctions();
// Copies the patch's vertex arrays and faces into new buffers; the bytes accounted.
int uploadPatch(TessaryToken *token);
// Deletes the patch's buffers; the bytes accounted.
int releaseBuffers(TessaryToken *token);

}
