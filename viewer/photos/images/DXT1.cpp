#include <GL/glew.h>

#include "DXT1.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Only regular files: opening a pipe waits for a writer, and a device need not end.
bool openRegularFile(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

}

DXT1::DXT1(const QString &path) : m_path(path) {}

const DdsChain &DXT1::chain()
{
    std::call_once(m_headerRead, [this] {
        QFile file(m_path);
        if (!openRegularFile(file))
            return;
        const QByteArray header = file.read(DdsChain::fieldBytes);
        m_chain = DdsChain::fromHeader(header.constData(), header.size());
    });
    return m_chain;
}

int DXT1::width(int level)
{
    return chain().levelWidth(level);
}

int DXT1::height(int level)
{
    return chain().levelHeight(level);
}

qint64 DXT1::byteSize(int level)
{
    return chain().levelBytes(level);
}

uchar *DXT1::data()
{
    return m_buf.get();
}

uint DXT1::texture()
{
    return m_tex;
}

bool DXT1::loadRam(int level)
{
    if (!chain().isLevel(level))
        return false;
    QFile file(m_path);
    const qint64 offset = chain().levelOffset(level), bytes = chain().levelBytes(level);
    if (!openRegularFile(file) || offset + bytes > file.size() || !file.seek(offset))
        return false;
    std::unique_ptr<uchar[]> buf(new uchar[size_t(bytes)]);
    if (file.read(reinterpret_cast<char *>(buf.get()), bytes) != bytes)
        return false;
    m_buf = std::move(buf);
    return true;
}

bool DXT1::dropRam(int level)
{
    if (!chain().isLevel(level))
        return false;
    m_buf.reset();
    return true;
}

bool DXT1::loadGpu(int level)
{
    if (!chain().isLevel(level) || !m_buf)
        return false;
    GLuint name = m_tex;
    if (!glIsTexture(name))
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!glIsTexture(name)) {
        glDeleteTextures(1, &name);
        m_tex = 0;
        return false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, width(level), height(level), 0,
                           GLsizei(byteSize(level)), m_buf.get());
    // The name is announced only once the texture is complete, for the display
    // context that shares it and reads it at any time.
    glFinish();
    m_tex = name;
    return true;
}

bool DXT1::dropGpu(int level)
{
    if (!chain().isLevel(level))
        return false;
    const GLuint name = m_tex.exchange(0);
    glDeleteTextures(1, &name);
    return true;
}
