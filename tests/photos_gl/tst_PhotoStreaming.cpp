// GLEW's header must come before any other GL header.
#include <GL/glew.h>

#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <photos/images/ImageToken.h>
#include <photos/cache/PCController.h>

#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <memory>

namespace {

constexpr int deadlineMs = 20000;

// Level 0 of a texture as a picture whose first row is the texture's first row.
QImage readTexture(GLuint texture, const QSize &size)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    QImage picture(size, QImage::Format_RGB32);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, picture.bits());
    return picture;
}

GLint boundFramebuffer()
{
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

}

// Photos stream through the controller's RAM and GPU caches into textures of
// the worker's own context, which the display widget's context draws from.
class TestPhotoStreaming : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_folder;
    std::unique_ptr<QOpenGLWidget> m_display;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        return TestFiles::writeFile(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        m_display = std::make_unique<QOpenGLWidget>();
        m_display->setFormat(format);
        m_display->resize(32, 32);
        m_display->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_display.get()));
        QTRY_VERIFY_WITH_TIMEOUT(m_display->isValid(), deadlineMs);
    }

    void cleanupTestCase() { m_display.reset(); }

    // The full image and the thumbnail of a photo get textures that the
    // display's context reads with the photo's pixels, although the forced
    // image before them is broken: that one is put off, not retried. A photo
    // wider than any texture goes up reduced to the largest. Stopping
    // releases every texture and leaves the display's context current.
    void texturesReachTheDisplay()
    {
        m_display->makeCurrent();
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        const QImage picture = PhotoFiles::markedPicture(64, 48);
        const QByteArray jpeg = PhotoFiles::jpegBytes(picture);
        const QString photo = writeFile("photo.jpg", jpeg);
        const QString wide = writeFile("wide.jpg", PhotoFiles::flatGrayJpeg(largest + 8, 8));
        const QString broken = writeFile("broken.jpg", jpeg.left(jpeg.size() / 2));
        ImageToken thumbnail(photo, 4), image(photo, 0);
        ImageToken wideThumbnail(wide, 4), wideImage(wide, 0);
        ImageToken brokenThumbnail(broken, 4), brokenImage(broken, 0);

        PCController controller;
        controller.init(64, 64, m_display.get());
        controller.addPhoto(&thumbnail, &image);
        controller.addPhoto(&wideThumbnail, &wideImage);
        controller.addPhoto(&brokenThumbnail, &brokenImage);
        controller.forceVisibleHiRes_A(2);
        QTRY_VERIFY_WITH_TIMEOUT(image.texture() != 0 && wideImage.texture() != 0, deadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(thumbnail.texture() != 0 && wideThumbnail.texture() != 0, deadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(controller.isIdle(), deadlineMs);
        QVERIFY(image.isOnGpu());
        QVERIFY(wideImage.isOnGpu());
        QVERIFY(brokenImage.failure.isSet());
        QCOMPARE(brokenImage.texture(), 0u);
        QVERIFY(!image.failure.isSet());
        QVERIFY(!wideImage.failure.isSet());

        m_display->makeCurrent();
        const QImage uploaded = readTexture(image.texture(), picture.size());
        const QImage decoded(image.ramData(), picture.width(), picture.height(), QImage::Format_RGB32);
        QVERIFY(PhotoFiles::largestDifference(uploaded, decoded) <= 1);
        QVERIFY(PhotoFiles::largestDifference(uploaded, picture) <= 48);
        QVERIFY(qGray(uploaded.pixel(1, 1)) < 40);
        QVERIFY(qGray(uploaded.pixel(62, 46)) > 215);

        glBindTexture(GL_TEXTURE_2D, wideImage.texture());
        GLint wideSize[2] = {0, 0};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &wideSize[0]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &wideSize[1]);
        QCOMPARE(QSize(wideSize[0], wideSize[1]), QSize(largest, 8));

        const GLuint names[] = {image.texture(), thumbnail.texture(), wideThumbnail.texture(), wideImage.texture()};
        const GLint framebuffer = boundFramebuffer();
        QCOMPARE(framebuffer, GLint(m_display->defaultFramebufferObject()));
        controller.stopAndFlush();
        QCOMPARE(boundFramebuffer(), framebuffer);
        for (ImageToken *token : {&image, &thumbnail, &wideThumbnail, &wideImage}) {
            QCOMPARE(token->texture(), 0u);
            QVERIFY(!token->isOnGpu());
        }
        for (const GLuint name : names)
            QVERIFY(!glIsTexture(name));
        m_display->doneCurrent();
    }
};

TORVEX_REGISTER_TEST(TestPhotoStreaming);
#include "tst_PhotoStreaming.moc"
