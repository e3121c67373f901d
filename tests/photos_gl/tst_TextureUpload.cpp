// GLEW's header must come before any other GL header.
#include <GL/glew.h>

#include "TestRegistry.h"

#include "OffscreenFrame.h"
#include "PhotoFiles.h"

#include <photos/images/BoxFilter.h>
#include <photos/images/DdsChain.h>
#include <photos/images/ImageToken.h>
#include <photos/images/JPG.h>
#include <photos/gl/maxTextureSize.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <algorithm>
#include <vector>

namespace {

// Leaves the texture bound to GL_TEXTURE_2D. readTexture() and the compression query in
// dxt1Upload() rely on that binding and bind nothing themselves.
QSize textureSize(GLuint texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    return QSize(width, height);
}

// A level of the texture as a picture whose first row is the texture's first row.
QImage readTexture(GLuint texture, int level = 0)
{
    const QSize size = textureSize(texture, level);
    // RGB32 keeps a pixel in 32 bits, laid out on a little-endian machine as B, G, R and a filler
    // byte, which is the order GL_BGRA bytes arrive in. The fourth byte may differ between
    // pictures and carries no colour.
    QImage picture(size, QImage::Format_RGB32);
    // QImage starts its rows on 4 byte boundaries, and rows of 4 byte pixels fill them exactly, so
    // GL's rows and the picture's rows stay in step at any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, picture.bits());
    return picture;
}

QImage ramPicture(ImageToken &token, const QSize &size)
{
    // The inner QImage only borrows the token's buffer. copy() gives the result pixels of its own,
    // so it stays valid after dropRam(). The caller must pass the size the RAM picture really has,
    // since nothing here checks it.
    return QImage(token.ramData(), size.width(), size.height(), QImage::Format_RGB32).copy();
}

}

// Each test writes a picture into the temporary folder, opens it as an ImageToken, decodes it with
// loadRam() and then uploads it with loadGpu(). The result is checked by reading the texture back
// from GL and by counting GPUchanged signals. The GL context from initTestCase() and the global
// maxTextureSize are shared by the tests, so a test that changes the limit puts it back before its
// first check can return.
class TestTextureUpload : public QObject {
    Q_OBJECT
private:
    OffscreenFrame m_frame{8};
    QTemporaryDir m_folder;

    // An empty path stands for a failed write.
    QString writeJpeg(const QString &name, const QImage &picture)
    {
        const QString path = m_folder.filePath(name);
        return TestFiles::writeFile(path, PhotoFiles::jpegBytes(picture)) ? path : QString();
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails. The context has to
    // exist first, because glewInit() looks up entry points in the current one.
    void initTestCase()
    {
        QVERIFY(m_frame.create());
        const GLenum glew = glewInit();
        QVERIFY(glew == GLEW_OK || glew == 4); // 4: no GLX display on EGL, the entry points are there
        // GLEW exposes this function as a pointer that stays null when it was not found. Since an
        // error code is accepted above, the pointer itself has to be tested.
        QVERIFY(glGenerateMipmap);
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        // The tallest picture in jpegUpload_data() is 1000 pixels high and must fit without being
        // reduced.
        QVERIFY(largest >= 1024);
        maxTextureSize = largest;
    }

    // The texture holds the decoded pixels, top row first, as the drawing
    // code maps them; a full image gets its mipmaps, a thumbnail is small.
    void jpegUpload_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("texture");
        QTest::newRow("full image") << QSize(64, 48) << 0 << QSize(64, 48);
        QTest::newRow("full image of many strips") << QSize(300, 1000) << 0 << QSize(300, 1000);
        // The thumbnail keeps the proportions at a width of 256: 600 * 256 / 1000 = 153.6, rounded
        // to 154.
        QTest::newRow("thumbnail") << QSize(1000, 600) << 4 << QSize(256, 154);
    }
    void jpegUpload()
    {
        QFETCH(QSize, size);
        QFETCH(int, level);
        QFETCH(QSize, texture);
        const QImage source = PhotoFiles::markedPicture(size.width(), size.height());
        ImageToken token(writeJpeg(QStringLiteral("upload%1.jpg").arg(level), source), level);
        // The spy has to exist before loadGpu(), or the one signal it counts would be missed.
        QSignalSpy gpu(&token, &BaseToken::GPUchanged);
        QVERIFY(token.loadRam());
        QVERIFY(token.loadGpu());
        QVERIFY(token.isOnGpu());
        QVERIFY(token.texture() != 0);
        QCOMPARE(gpu.count(), 1);
        QCOMPARE(gpu.at(0).at(0).toUInt(), token.texture());
        // Four bytes a pixel, plus a third for the smaller levels. 64 x 48 gives 3072 * 4 * 4 / 3
        // = 16384. Dividing last keeps the rounding to a single truncation.
        QCOMPARE(token.byteSize(), qint64(texture.width()) * texture.height() * 4 * 4 / 3);
        QCOMPARE(textureSize(token.texture(), 0), texture);
        QCOMPARE(textureSize(token.texture(), 1), texture / 2);

        const QImage uploaded = readTexture(token.texture());
        QVERIFY(PhotoFiles::largestDifference(uploaded, ramPicture(token, texture)) <= 1);
        // One pixel in from the corners, the top left must be dark and the bottom right light, so
        // a picture turned by half a circle cannot pass.
        QVERIFY(qGray(uploaded.pixel(1, 1)) < 40);
        QVERIFY(qGray(uploaded.pixel(texture.width() - 2, texture.height() - 2)) > 215);
        // Only the full image has the source's size and can be compared pixel by pixel. The wide
        // tolerance leaves room for JPEG loss.
        if (level == 0)
            QVERIFY(PhotoFiles::largestDifference(uploaded, source) <= 48);
        // Every smaller level averages the one above it, down to a single pixel.
        QImage above = uploaded;
        // Sides halve rounding down and stop at 1: 64 x 48 goes through 32 x 24, 16 x 12, 8 x 6, 4
        // x 3 and 2 x 1 to 1 x 1. Each level is compared with an average of the level read back
        // above it, so rounding differences do not add up along the chain.
        for (int mip = 1; above.width() > 1 || above.height() > 1; ++mip) {
            const QImage averaged =
                shrinkByBoxFilter(above, std::max(1, above.width() / 2), std::max(1, above.height() / 2));
            above = readTexture(token.texture(), mip);
            QCOMPARE(above.size(), averaged.size());
            QVERIFY2(PhotoFiles::largestDifference(above, averaged) <= 1, qPrintable(QString::number(mip)));
        }
        QCOMPARE(token.dropRam(), 1);
    }

    void byteSizeWithMipmaps()
    {
        ImageToken token(writeJpeg("hundred.jpg", PhotoFiles::markedPicture(100, 50)), 0);
        QVERIFY(token.loadRam());
        // 100 * 50 * 4 * 4 / 3 is 26666.67, cut to 26666. The size already counts the mipmaps
        // while the picture is only in RAM.
        QCOMPARE(token.byteSize(), qint64(26666));
    }

    // Larger than the context takes (or before the limit is known): no
    // texture, and the caches are told so.
    void refusesOversizedPictures_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("limit unknown") << 0;
        QTest::newRow("one pixel short") << 63;
    }
    void refusesOversizedPictures()
    {
        QFETCH(int, limit);
        ImageToken token(writeJpeg("wide.jpg", PhotoFiles::markedPicture(64, 16)), 0);
        // Decoded under the real limit, so loadGpu() meets a picture 64 pixels wide when the limit
        // has dropped to 63 or 0.
        QVERIFY(token.loadRam());
        const int largest = maxTextureSize.exchange(limit);
        QSignalSpy gpu(&token, &BaseToken::GPUchanged);
        const bool uploaded = token.loadGpu();
        // Restored before the checks: a failing QVERIFY returns at once and would leave the small
        // limit to the tests that follow.
        maxTextureSize = largest;
        QVERIFY(!uploaded);
        QVERIFY(!token.isOnGpu());
        QCOMPARE(token.texture(), 0u);
        QCOMPARE(gpu.count(), 1);
        QCOMPARE(gpu.at(0).at(0).toUInt(), 0u);
    }

    void dropGpuDeletesTheTexture()
    {
        ImageToken token(writeJpeg("dropped.jpg", PhotoFiles::markedPicture(32, 32)), 0);
        QVERIFY(token.loadRam());
        QVERIFY(token.loadGpu());
        // Kept aside because the token's own name is 0 after the drop, and GL must be asked about
        // the old one.
        const GLuint name = token.texture();
        // Created after the upload, so the only signal counted is the one from dropGpu().
        QSignalSpy gpu(&token, &BaseToken::GPUchanged);
        QCOMPARE(token.dropGpu(), 1);
        QVERIFY(!glIsTexture(name));
        QCOMPARE(token.texture(), 0u);
        QVERIFY(!token.isOnGpu());
        QCOMPARE(gpu.count(), 1);
        QCOMPARE(gpu.at(0).at(0).toUInt(), 0u);
    }

    // A DDS thumbnail goes up compressed, at its level's size, and shows the
    // source's quadrants in place.
    void dxt1Upload()
    {
        const QString path = m_folder.filePath("quadrants.dds");
        QString error;
        QVERIFY2(PhotoFiles::convertPicture(PhotoFiles::quadrantPicture(256, 128),
                                            {"-define", "dds:compression=dxt1", "-define", "dds:mipmaps=4"},
                                            "DDS:" + path, error),
                 qPrintable(error));
        // Level 4 of a 256 x 128 picture measures 256 >> 4 by 128 >> 4, which is 16 x 8.
        ImageToken token(path, 4);
        QVERIFY(token.loadRam());
        QVERIFY(token.loadGpu());
        QVERIFY(token.texture() != 0);
        QCOMPARE(textureSize(token.texture(), 0), QSize(16, 8));
        GLint compressed = 0;
        // Asks about the texture that textureSize() has just bound.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        QCOMPARE(compressed, GL_TRUE);
        const QImage uploaded = readTexture(token.texture());
        // The quadrants of a 16 x 8 picture meet at x = 8 and y = 4, so each point lies well
        // inside a different one. GL decompresses the level when it is read back.
        for (const QPoint &p : {QPoint(2, 1), QPoint(13, 1), QPoint(2, 6), QPoint(13, 6)})
            QVERIFY2(PhotoFiles::largestDifference(uploaded.copy(p.x(), p.y(), 1, 1),
                                                   PhotoFiles::quadrantPicture(16, 8).copy(p.x(), p.y(), 1, 1))
                         <= 8,
                     qPrintable(QStringLiteral("pixel %1, %2").arg(p.x()).arg(p.y())));
        QCOMPARE(token.dropGpu(), 1);
        QCOMPARE(token.texture(), 0u);
    }

    // An upload that the driver refuses is a failed load, not a texture name
    // to draw: here a level wider than the driver takes, let through by a
    // limit that claims more than the context's. Within the real limit, the
    // first level that fits goes up.
    void refusedUploadFails_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("claimWider");
        QTest::addColumn<int>("shownLevel");
        // A shown level of -1 means that no texture may result. With one level there is nothing
        // smaller to fall back on.
        QTest::newRow("driver refuses the upload") << 1 << true << -1;
        QTest::newRow("level 1 fits") << 2 << false << 1;
    }
    void refusedUploadFails()
    {
        QFETCH(int, levels);
        QFETCH(bool, claimWider);
        QFETCH(int, shownLevel);
        const int largest = maxTextureSize;
        // Twice the limit makes level 0 too wide while level 1 fits exactly: with a limit of 16384
        // the file is 32768 wide and its level 1 is 16384.
        const int wide = 2 * largest;
        if (wide > DdsChain::largestSide)
            QSKIP("the driver takes textures as wide as any DDS header may give");
        const QString path = m_folder.filePath(QStringLiteral("strip%1.dds").arg(levels));
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::numberedChain(wide, 4, levels, levels)));
        ImageToken token(path, 0);
        // With the raised limit the token's own size check lets the level through, so the refusal
        // has to come from the driver.
        if (claimWider)
            maxTextureSize = wide;
        const bool read = token.loadRam();
        const bool uploaded = read && token.loadGpu();
        maxTextureSize = largest;
        QVERIFY(read);
        QCOMPARE(uploaded, shownLevel >= 0);
        QCOMPARE(token.isOnGpu(), uploaded);
        if (!uploaded) {
            QCOMPARE(token.texture(), 0u);
            QVERIFY2(token.failureReason().startsWith("the graphics driver refused the texture (GL error 0x"),
                     qPrintable(token.failureReason()));
            // loadGpu() must have taken the error off GL's queue, otherwise the next glGetError()
            // would report it against an unrelated call.
            QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
            // Leaves before the shifts below, which are undefined for a shown level of -1.
            return;
        }
        QCOMPARE(textureSize(token.texture(), 0), QSize(wide >> shownLevel, std::max(1, 4 >> shownLevel)));
        QCOMPARE(token.dropGpu(), 1);
    }

    // A photograph larger than the largest texture goes up reduced to it.
    void oversizedPhotographGoesUpReduced()
    {
        // Lowered before loadRam(), unlike in refusesOversizedPictures(), so decoding already
        // knows the limit. 200 x 100 becomes 64 x 32, the largest size of the same shape that
        // fits; plain halving would have stopped at 50 x 25.
        const int largest = maxTextureSize.exchange(64);
        ImageToken token(writeJpeg("reduced.jpg", PhotoFiles::markedPicture(200, 100)), 0);
        const bool uploaded = token.loadRam() && token.loadGpu();
        maxTextureSize = largest;
        QVERIFY2(uploaded, qPrintable(token.failureReason()));
        QCOMPARE(textureSize(token.texture(), 0), QSize(64, 32));
        const QImage shown = readTexture(token.texture());
        QVERIFY(qGray(shown.pixel(1, 1)) < 40);
        QVERIFY(qGray(shown.pixel(62, 30)) > 215);
        QCOMPARE(token.dropGpu(), 1);
    }
};

TORVEX_REGISTER_TEST(TestTextureUpload);
#include "tst_TextureUpload.moc"
