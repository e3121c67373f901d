#pragma once
// The camera's XML encoding, the element KormCamera: the contract between the
// converter that writes cameras and the viewer that reads them.
#include "NumberText.h"
#include "Shot.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLatin1StringView>
#include <QString>

namespace korm {

// Strict reading (dataset index) first checks that all seven attributes exist;
// at the first missing one it stores that attribute's name in *missingAttribute
// and returns the default camera. Lenient reading (projects) checks nothing:
// a missing attribute reads as zeros, a missing rotation as the identity.
// Attributes is any attribute set with has(name) and value(name), so that a
// streaming reader can use it without building a document.
template <class T, class Attributes>
Shot<T> readCameraAttributes(const Attributes &attributes, bool strict, QString *missingAttribute = nullptr);

template <class T>
Shot<T> readCameraElement(const QDomElement &element, bool strict, QString *missingAttribute = nullptr);

// The element for a project file, created in the given document.
template <class T>
QDomElement writeCameraElement(const Shot<T> &camera, QDomDocument &document);

// The literal one-line element for a per-photograph camera file, line feed included.
template <class T>
QString writeCameraText(const Shot<T> &camera);

template <class T, class Attributes>
Shot<T> readCameraAttributes(const Attributes &attributes, bool strict, QString *missingAttribute)
{
    static const QLatin1StringView names[] = {
        QLatin1StringView("TranslationVector"), QLatin1StringView("RotationMatrix"),
        QLatin1StringView("FocalMm"),           QLatin1StringView("ViewportPx"),
        QLatin1StringView("CenterPx"),          QLatin1StringView("PixelSizeMm"),
        QLatin1StringView("LensDistortion")};
    if (strict) {
        for (QLatin1StringView name : names) {
            if (!attributes.has(name)) {
                if (missingAttribute)
                    *missingAttribute = name;
                return Shot<T>();
            }
        }
    }

    Shot<T> camera;
    const auto translation = attributes.value(names[0]);
    const Pieces t = blankSections(translation);
    camera.viewpoint = Point3<T>(T(-realAt(t, 0)), T(-realAt(t, 1)), T(-realAt(t, 2)));

    camera.rotation = matrixFromText<T>(attributes.value(names[1]));
    camera.FocalMm = T(toReal(attributes.value(names[2])));

    const auto viewport = attributes.value(names[3]);
    const Pieces v = blankSections(viewport);
    camera.ViewportPx = Point2i(intAt(v, 0), intAt(v, 1));

    // The principal point is stored in whole pixels: 320.5 does not read as an integer and gives 0.
    const auto center = attributes.value(names[4]);
    const Pieces c = blankSections(center);
    camera.CenterPx = Point2<T>(T(intAt(c, 0)), T(intAt(c, 1)));

    const auto pixelSize = attributes.value(names[5]);
    const Pieces p = blankSections(pixelSize);
    camera.PixelSizeMm = Point2<T>(T(realAt(p, 0)), T(realAt(p, 1)));

    const auto distortion = attributes.value(names[6]);
    const Pieces k = blankSections(distortion);
    camera.distortionK[0] = T(realAt(k, 0));
    camera.distortionK[1] = T(realAt(k, 1));
    return camera;
}

}
