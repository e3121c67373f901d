/*
 * Moves one level of a DDS file from disk to memory and from there to a texture, still compressed.
 * The header is parsed on first need and decides which levels exist and where they lie; loadRam
 * then replaces an oversized level by a smaller one and remembers which it read. loadGpu relies on
 * that buffer, so loadRam has to succeed first. Failures go through fail, which records the reason
 * and returns false.
 */
#include <GL/glew.h>

#include "DXT1.h"

#include <photos/gl/GlErrors.h>
#include <photos/gl/maxTextureSize.h>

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
    // Callers on other threads wait until the first has finished. The lambda returns normally even
    // when the file cannot be opened, so that outcome is kept too and the file is not tried again.
    std::call_once(m_headerRead, [this] {
        QFile file(m_path);
        if (!openRegularFile(file))
            return;
        m_opened = true;
        const QByteArray header = file.read(DdsChain::headBytes);
        m_chain = DdsChain::fromHeader(header.constData(), header.size());
    });
    return m_chain;
}

int DXT1::shownLevel(int level)
{
    // With a limit of 16384, level 0 of a 20000 x 10000 chain gives level 1, 10000 x 5000.
    const int fitting = chain().fittingLevel(level, maxTextureSize);
    return fitting >= 0 ? fitting : level;
}

QString DXT1::headProblem()
{
    const DdsChain &c = chain();
    if (!m_opened)
        return QStringLiteral("the file cannot be opened");
    switch (c.head) {
    case DdsChain::Head::Dxt1:
        break;
    case DdsChain::Head::Short:
        return QStringLiteral("the file is shorter than a DDS header");
    case DdsChain::Head::NotDds:
        return QStringLiteral("the file is no DDS file");
    case DdsChain::Head::OtherCompression: {
        // Percent-encoding keeps unprintable bytes out of the message: a code of four zero bytes
        // reads %00%00%00%00.
        const QByteArray code(reinterpret_cast<const char *>(&c.fourCC), 4);
        return QStringLiteral("the DDS file holds pictures coded as \"%1\"; only DXT1 is read")
            .arg(QString::fromLatin1(code.toPercentEncoding()));
    }
    case DdsChain::Head::BadSides:
        return QStringLiteral("the DDS header gives a side of 0 or above %1 pixels").arg(DdsChain::largestSide);
    }
    return QString();
}

int DXT1::width(int level)
{
    return chain().levelWidth(shownLevel(level));
}

int DXT1::height(int level)
{
    return chain().levelHeight(shownLevel(level));
}

qint64 DXT1::byteSize(int level)
{
    return chain().levelBytes(shownLevel(level));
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
    const DdsChain &c = chain();
    if (c.head != DdsChain::Head::Dxt1)
        return fail(headProblem());
    if (!c.isLevel(level))
        return fail(QStringLiteral("the DDS file holds %1 levels, not level %2").arg(c.levels).arg(level));
    const int shown = c.fittingLevel(level, maxTextureSize);
    if (shown < 0)
        return fail(QStringLiteral("no level of the DDS file from level %1 on fits in the largest texture (%2)")
                        .arg(level)
                        .arg(maxTextureSize.load()));
    QFile file(m_path);
    const qint64 offset = c.levelOffset(shown), bytes = c.levelBytes(shown);
    // The size is compared before the buffer is allocated, so a header that promises more than the
    // file holds costs no memory.
    if (!openRegularFile(file) || offset + bytes > file.size() || !file.seek(offset))
        return fail(QStringLiteral("the DDS file ends before level %1").arg(shown));
    std::unique_ptr<uchar[]> buf(new uchar[size_t(bytes)]);
    if (file.read(reinterpret_cast<char *>(buf.get()), bytes) != bytes)
        return fail(QStringLiteral("the DDS file ends before level %1").arg(shown));
    // Reached only after a full read; a failed load leaves the earlier buffer and its level as
    // they were.
    m_buf = std::move(buf);
    m_bufLevel = shown;
    return true;
}

bool DXT1::dropRam(int level)
{
    if (!chain().isLevel(level))
        return false;
    m_buf.reset();
    m_bufLevel = -1;
    return true;
}

bool DXT1::loadGpu(int level)
{
    if (!chain().isLevel(level) || !m_buf)
        return fail(QStringLiteral("the level is not in memory"));
    // Errors left by earlier calls would otherwise be blamed on this upload.
    takeGlErrors();
    // A texture from an earlier load is reused, keeping its name.
    GLuint name = m_tex;
    if (!glIsTexture(name))
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A generated name counts as a texture only once it has been bound, so this test has to follow
    // the bind.
    if (!glIsTexture(name)) {
        glDeleteTextures(1, &name);
        m_tex = 0;
        return fail(QStringLiteral("the graphics driver gave no texture"));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const DdsChain &c = chain();
    // The level goes in as the texture's level 0, whatever its place in the chain; no smaller ones
    // follow, hence the plain linear filter above. The sides come from m_bufLevel, not from the
    // level asked for, because the buffer may hold a smaller one.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, c.levelWidth(m_bufLevel),
                           c.levelHeight(m_bufLevel), 0, GLsizei(c.levelBytes(m_bufLevel)), m_buf.get());
    // The name is announced only once the texture is complete, for the display
    // context that shares it and reads it at any time.
    glFinish();
    if (const GLenum error = takeGlErrors()) {
        glDeleteTextures(1, &name);
        m_tex = 0;
        return fail(glRefusalText(error));
    }
    m_tex = name;
    return true;
}

bool DXT1::dropGpu(int level)
{
    if (!chain().isLevel(level))
        return false;
    // Swapping in 0 first means that texture() stops giving out the name before it is deleted;
    // deleting name 0 does nothing.
    const GLuint name = m_tex.exchange(0);
    glDeleteTextures(1, &name);
    return true;
}
