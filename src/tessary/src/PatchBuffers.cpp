/*
 * Moves a loaded patch into two GL buffers and deletes them again. uploadPatch takes the counts
 * from the patch's first 4 bytes, which size the vertex block and place the face block right
 * behind it. Both directions return the same token size, so the accounting balances.
 */
#include <GL/glew.h>

#include "PatchBuffers.h"

#include "LittleEndian.h"
#include "Tessary.h"

namespace tessary {

void ensureGlFunctions()
{
    if (!glGenBuffers)
        glewInit();
}

int uploadPatch(TessaryToken *token)
{
    const Tessary &file = *token->tessary;
    token->nvert = readLE<quint16>(token->data);
    token->nface = readLE<quint16>(token->data + 2);
    const GLsizeiptr vertexBytes = GLsizeiptr(token->nvert) * file.vertexSignature().size();
    const GLsizeiptr faceBytes = GLsizeiptr(token->nface) * file.faceSignature().size();
    const char *vertices = token->data + 4;

    glGenBuffers(1, &token->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, token->vbo);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &token->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, token->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, faceBytes, vertices + vertexBytes, GL_STATIC_DRAW);
    return token->size;
}

int releaseBuffers(TessaryToken *token)
{
    // glDeleteBuffers ignores the name 0, so after the reset below a repeated release deletes
    // nothing.
    glDeleteBuffers(1, &token->vbo);
    glDeleteBuffers(1, &token->ibo);
    token->vbo = 0;
    token->ibo = 0;
    return token->size;
}

}
