#pragma once
// The camera's XML encoding, the element KormCamera: the contract between the
// converter that writes cameras and the viewer that reads them.
#include "Shot.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace korm {

// Strict reading (dataset index) first checks that all seven attributes exist;
// at the first missing one it stores that attribute's name in *missingAttribute
// and returns the default camera. Lenient reading (projects) checks nothing:
// a missing attribute reads as zeros, a missing rotation as the identity.
template <class T>
Shot<T> readCameraElement(const QDomElement &element, bool strict, QString *missingAttribute = nullptr);

// The element for a project file, created in the given document.
template <class T>
QDomElement writeCameraElement(const Shot<T> &camera, QDomDocument &document);

// The literal one-line element for a per-photograph camera file, line feed included.
template <class T>
QString writeCameraText(const Shot<T> &camera);

}
