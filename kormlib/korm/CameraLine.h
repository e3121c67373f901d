#pragma once
// A camera as one line of text: the element KormCamera with all seven
// attributes, the form in which a view is copied, pasted and sent by a host.
// The dataset readers take malformed numbers as 0; a line is refused instead
// unless it holds a whole camera, since it comes from a clipboard or a host
// and a camera of zeros would only leave the user nowhere.
#include "Shot.h"

#include <QString>
#include <QStringView>

namespace korm {

enum class CameraLineResult {
    Ok,
    // Longer than any camera line: maxCameraLineLength.
    TooLong,
    // Not one well-formed empty XML element.
    NotAnElement,
    // An element, but not KormCamera.
    NotACamera,
    MissingAttribute,
    // An attribute with another count of numbers than a camera has there.
    WrongCount,
    // A piece that is not a finite number (not an integer in ViewportPx).
    BadNumber,
    // The 3 x 3 block of RotationMatrix is not a rotation.
    NotARotation,
};

constexpr int maxCameraLineLength = 4096;

// No line end. The seven attributes in the dataset index's order; every real in
// the fewest digits that read back as the same value, so that the camera read
// back is the same camera; CenterPx in whole pixels, as every element has it.
QString writeCameraLine(const Shotf &camera);

// Blanks around the element are ignored, and so are attributes a camera does
// not have. On Ok `camera` is the camera read as the dataset index reads it;
// otherwise it is left alone and `attribute` names the attribute at fault, if any.
CameraLineResult readCameraLine(QStringView line, Shotf &camera, QString *attribute = nullptr);

}
