/*
 * Converts a camera between Shot and its KormCamera form. Reading wraps the DOM element in a small
 * adapter and leaves the parsing to readCameraAttributes. Writing exists twice: writeCameraElement
 * fills a DOM element, while writeCameraText prints the tag directly, with its own attribute order
 * and some fixed values. A change to the encoding therefore has to be considered in both.
 */
#include "CameraElement.h"

namespace korm {

namespace {

// Gives readCameraAttributes the has and value calls it is handed a source for. It holds a
// reference, so the element must outlive it.
struct DomAttributes {
    const QDomElement &element;
    bool has(QLatin1StringView name) const { return element.hasAttribute(name); }
    QString value(QLatin1StringView name) const { return element.attribute(name); }
};

}

template <class T>
Shot<T> readCameraElement(const QDomElement &element, bool strict, QString *missingAttribute)
{
    return readCameraAttributes<T>(DomAttributes{element}, strict, missingAttribute);
}

static QString pair(double a, double b)
{
    return formatReal(a) + u' ' + formatReal(b);
}

template <class T>
QDomElement writeCameraElement(const Shot<T> &camera, QDomDocument &document)
{
    QDomElement element = document.createElement(QStringLiteral("KormCamera"));
    // The translation is the negated viewpoint followed by a fixed 1: a viewpoint of (1, 2, 3) is
    // stored as -1, -2, -3, 1.
    element.setAttribute(QStringLiteral("TranslationVector"),
                         QStringLiteral("%1 %2 %3 1")
                             .arg(formatReal(-camera.viewpoint.x), formatReal(-camera.viewpoint.y),
                                  formatReal(-camera.viewpoint.z)));
    // All 16 entries are written, each followed by a blank, so the value ends in a blank.
    QString rotation;
    for (int i = 0; i < 16; ++i)
        rotation += formatReal(camera.rotation[i]) + u' ';
    element.setAttribute(QStringLiteral("RotationMatrix"), rotation);
    // The DOM library formats this number itself, whereas the other real values go through
    // formatReal.
    element.setAttribute(QStringLiteral("FocalMm"), double(camera.FocalMm));
    element.setAttribute(QStringLiteral("LensDistortion"), pair(camera.distortionK[0], camera.distortionK[1]));
    element.setAttribute(QStringLiteral("PixelSizeMm"), pair(camera.PixelSizeMm.x, camera.PixelSizeMm.y));
    element.setAttribute(QStringLiteral("ViewportPx"),
                         QStringLiteral("%1 %2").arg(camera.ViewportPx.x).arg(camera.ViewportPx.y));
    // The centre is stored as whole numbers here; writeCameraText keeps its fraction.
    element.setAttribute(QStringLiteral("CenterPx"), QStringLiteral("%1 %2")
                                                         .arg(truncatedToInt(camera.CenterPx.x))
                                                         .arg(truncatedToInt(camera.CenterPx.y)));
    // The element is returned unattached; the caller decides whether it goes into the document.
    return element;
}

template <class T>
QString writeCameraText(const Shot<T> &camera)
{
    QString text = QStringLiteral("<KormCamera ");
    text += QStringLiteral("TranslationVector=\"%1 %2 %3 1\" ")
                .arg(formatReal(-camera.viewpoint.x), formatReal(-camera.viewpoint.y), formatReal(-camera.viewpoint.z));
    // Distortion here and the pixel size below are constants, so cameras that differ only in those
    // give the same text.
    text += QStringLiteral("LensDistortion=\"0 0\" ");
    text += QStringLiteral("ViewportPx=\"%1 %2\" ").arg(camera.ViewportPx.x).arg(camera.ViewportPx.y);
    text += QStringLiteral("PixelSizeMm=\"1 1\" ");
    text += QStringLiteral("CenterPx=\"%1\" ").arg(pair(camera.CenterPx.x, camera.CenterPx.y));
    text += QStringLiteral("FocalMm=\"%1\" ").arg(formatReal(camera.FocalMm));
    text += QStringLiteral("RotationMatrix=\"");
    // Only the upper three rows come from the matrix; the last row is the fixed "0 0 0 1" appended
    // after the loop.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            text += formatReal(camera.rotation(r, c)) + u' ';
    text += QStringLiteral("0 0 0 1\" ");
    text += QStringLiteral("/>\n");
    return text;
}

// The template bodies are in this source file, so other sources can link only against the float
// and double versions instantiated here. Another number type needs its own lines.
template Shot<float> readCameraElement<float>(const QDomElement &, bool, QString *);
template Shot<double> readCameraElement<double>(const QDomElement &, bool, QString *);
template QDomElement writeCameraElement<float>(const Shot<float> &, QDomDocument &);
template QDomElement writeCameraElement<double>(const Shot<double> &, QDomDocument &);
template QString writeCameraText<float>(const Shot<float> &);
template QString writeCameraText<double>(const Shot<double> &);

}
