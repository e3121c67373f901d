// Camera elements arrive from dataset index and project files that anyone can
// write: both readers must take any element, and what the writers make of the
// result must read back.
#include <korm/CameraElement.h>

#include <QDomDocument>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Whatever the camera holds, the text form is well-formed and complete.
void writeAndReadBack(const korm::Shotf &camera)
{
    QDomDocument text;
    if (!text.setContent(korm::writeCameraText(camera)))
        abort();
    QString missing;
    korm::readCameraElement<float>(text.documentElement(), true, &missing);
    if (!missing.isNull())
        abort();

    QDomDocument project;
    const QDomElement element = korm::writeCameraElement(camera, project);
    korm::readCameraElement<float>(element, false);
}

void readCamera(const QDomElement &element)
{
    QString missing;
    writeAndReadBack(korm::readCameraElement<float>(element, true, &missing));
    writeAndReadBack(korm::readCameraElement<float>(element, false));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    if (!document.setContent(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    const QDomElement root = document.documentElement();
    readCamera(root);
    readCamera(root.firstChildElement());
    return 0;
}
