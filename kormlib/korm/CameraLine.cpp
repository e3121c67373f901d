/*
 * Writes a camera as one line of XML and reads it back, refusing a line at the first check it
 * fails. Reading goes from cheap to costly checks: length, XML shape, then for each attribute its
 * presence, count and number syntax. Only then does readCameraAttributes build the camera, whose
 * rotation is tested before the caller's camera is touched. The table forms drives the attribute
 * checks and has to stay in step with that reader, which would itself turn malformed numbers into
 * zeros.
 */
#include "CameraLine.h"

#include "CameraElement.h"

#include <QLatin1StringView>
#include <QXmlStreamReader>

#include <cmath>

namespace korm {

namespace {

const QLatin1StringView elementName("KormCamera");

// The two cuts differ on a double blank: "1  2" is three pieces with AtEachBlank, the middle one
// empty, but two with AtBlankRuns.
enum class Cut { AtEachBlank, AtBlankRuns };
enum class Kind { Real, Integer };

// What a camera holds in each attribute, cut as the element's readers cut it.
struct AttributeForm {
    QLatin1StringView name;
    int count;
    Cut cut;
    Kind kind;
};

// The order decides which attribute is reported when several are at fault, and readCameraLine
// relies on RotationMatrix being entry 1. TranslationVector needs four numbers although the reader
// uses only the first three.
const AttributeForm forms[] = {
    {QLatin1StringView("TranslationVector"), 4, Cut::AtEachBlank, Kind::Real},
    {QLatin1StringView("RotationMatrix"), 16, Cut::AtBlankRuns, Kind::Real},
    {QLatin1StringView("FocalMm"), 1, Cut::AtEachBlank, Kind::Real},
    {QLatin1StringView("ViewportPx"), 2, Cut::AtEachBlank, Kind::Integer},
    {QLatin1StringView("CenterPx"), 2, Cut::AtEachBlank, Kind::Real},
    {QLatin1StringView("PixelSizeMm"), 2, Cut::AtEachBlank, Kind::Real},
    {QLatin1StringView("LensDistortion"), 2, Cut::AtEachBlank, Kind::Real},
};

// A rotation's rows are unit vectors at right angles, in a right-handed frame;
// the slack takes a matrix written with six digits.
constexpr double rotationSlack = 1e-3;

// The readers read reals as doubles and narrow them to the camera's floats.
bool isNumber(QStringView piece, Kind kind)
{
    const QByteArray ascii = piece.toLatin1();
    const std::string_view text(ascii.constData(), size_t(ascii.size()));
    if (kind == Kind::Integer) {
        int value = 0;
        return readCNumber(text, value) == NumberRead::Ok;
    }
    double value = 0;
    // The test is made after narrowing because 1e39 is a finite double but becomes infinite as a
    // float. It also refuses "inf" and "nan", which std::from_chars accepts.
    return readCNumber(text, value) == NumberRead::Ok && std::isfinite(float(value));
}

CameraLineResult checkAttribute(const AttributeForm &form, QStringView value)
{
    // An empty value cut at each blank is still one empty piece, so FocalMm="" passes the count
    // and fails as BadNumber.
    const Pieces pieces = form.cut == Cut::AtEachBlank ? blankSections(value) : blankSeparated(value);
    if (pieces.size() != form.count)
        return CameraLineResult::WrongCount;
    for (QStringView piece : pieces)
        if (!isNumber(piece, form.kind))
            return CameraLineResult::BadNumber;
    return CameraLineResult::Ok;
}

// Compares each pair of rows, a row with itself included, against the identity: 1 for the same
// row, 0 for two different ones. Sums are taken in double so that float rounding does not use up
// the slack.
bool isRotation(const Matrix44f &m)
{
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            double product = 0;
            for (int c = 0; c < 3; ++c)
                product += double(m(a, c)) * double(m(b, c));
            // A first row of (1.0004, 0, 0) gives 1.0008 and passes; (1.001, 0, 0) gives about
            // 1.002 and fails.
            if (std::fabs(product - (a == b ? 1.0 : 0.0)) > rotationSlack)
                return false;
        }
    // A mirror such as diag(1, 1, -1) passes all the products above; only the sign of the triple
    // product, here -1, tells it from a rotation.
    const Point3<double> x(m(0, 0), m(0, 1), m(0, 2)), y(m(1, 0), m(1, 1), m(1, 2)), z(m(2, 0), m(2, 1), m(2, 2));
    return dot(cross(x, y), z) > 0;
}

// Gives readCameraAttributes the has and value it asks for. It only refers to the attributes, and
// the views it returns point into their text, so they must outlive it.
struct StreamAttributes {
    const QXmlStreamAttributes &attributes;
    bool has(QLatin1StringView name) const { return attributes.hasAttribute(name); }
    QStringView value(QLatin1StringView name) const { return attributes.value(name); }
};

// The one element of the line, or why there is none.
CameraLineResult readElement(QStringView line, QXmlStreamAttributes &attributes)
{
    QXmlStreamReader xml(line.trimmed().toString());
    bool seenElement = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            break;
        case QXmlStreamReader::StartElement:
            if (seenElement)
                return CameraLineResult::NotAnElement;
            seenElement = true;
            if (xml.qualifiedName() != elementName)
                return CameraLineResult::NotACamera;
            attributes = xml.attributes();
            // The next token must close the element, so text, a child or a comment inside it is
            // refused. The short form ending in "/>" reports an EndElement too.
            if (xml.readNext() != QXmlStreamReader::EndElement)
                return CameraLineResult::NotAnElement;
            break;
        // Comments, processing instructions, a DTD and the Invalid token of a parse error all end
        // here.
        default:
            return CameraLineResult::NotAnElement;
        }
    }
    return xml.hasError() || !seenElement ? CameraLineResult::NotAnElement : CameraLineResult::Ok;
}

}

QString writeCameraLine(const Shotf &camera)
{
    // Joins with exactly one blank, since a second one would count as an extra empty piece when
    // the line is read.
    const auto numbers = [](std::initializer_list<float> values) {
        QString text;
        for (float v : values)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + formatRealExact(v);
        return text;
    };
    QString rotation;
    for (int i = 0; i < 16; ++i)
        rotation += (i ? QStringLiteral(" ") : QString()) + formatRealExact(camera.rotation[i]);
    const Point3f &c = camera.viewpoint;
    // The translation is the negated viewpoint followed by a fixed 1: viewpoint (1, 2, 3) is
    // written "-1 -2 -3 1", and reading negates it again. Each arg call fills the lowest place
    // markers still left, so the calls must follow the order of the numbers.
    return QStringLiteral("<KormCamera TranslationVector=\"%1 1\" RotationMatrix=\"%2\" FocalMm=\"%3\" "
                          "ViewportPx=\"%4 %5\" CenterPx=\"%6 %7\" PixelSizeMm=\"%8\" LensDistortion=\"%9\"/>")
        .arg(numbers({-c.x, -c.y, -c.z}), rotation, formatRealExact(camera.FocalMm))
        .arg(camera.ViewportPx.x)
        .arg(camera.ViewportPx.y)
        .arg(truncatedToInt(camera.CenterPx.x))
        .arg(truncatedToInt(camera.CenterPx.y))
        .arg(numbers({camera.PixelSizeMm.x, camera.PixelSizeMm.y}),
             numbers({camera.distortionK[0], camera.distortionK[1]}));
}

CameraLineResult readCameraLine(QStringView line, Shotf &camera, QString *attribute)
{
    // The length is tested before parsing and before trimming, so surrounding blanks count towards
    // the limit.
    if (line.size() > maxCameraLineLength)
        return CameraLineResult::TooLong;
    QXmlStreamAttributes attributes;
    // These failures concern no single attribute and leave *attribute as it was.
    if (const CameraLineResult element = readElement(line, attributes); element != CameraLineResult::Ok)
        return element;
    for (const AttributeForm &form : forms) {
        CameraLineResult result = CameraLineResult::MissingAttribute;
        if (attributes.hasAttribute(form.name))
            result = checkAttribute(form, attributes.value(form.name));
        if (result != CameraLineResult::Ok) {
            if (attribute)
                *attribute = form.name;
            return result;
        }
    }
    // The loop has already found all seven names, so the strict check cannot fail here and needs
    // no place for a missing name.
    const Shotf read = readCameraAttributes<float>(StreamAttributes{attributes}, true);
    if (!isRotation(read.rotation)) {
        if (attribute)
            *attribute = forms[1].name;
        return CameraLineResult::NotARotation;
    }
    camera = read;
    return CameraLineResult::Ok;
}

}
