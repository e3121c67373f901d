// A camera as one line of text, as views are copied, pasted and sent by a
// host: written exactly, read back to the same camera, and refused whole when
// it is not a complete camera.
#include "TestRegistry.h"

#include <korm/CameraElement.h>
#include <korm/CameraLine.h>

#include <QDomDocument>
#include <QTest>

#include <cmath>

using korm::CameraLineResult;
using korm::Shotf;

// Both types are columns in the tables below, which needs them known to Qt's type system.
Q_DECLARE_METATYPE(korm::Shotf)
Q_DECLARE_METATYPE(korm::CameraLineResult)

namespace {

// Turned about two axes by angles whose sines and cosines need every digit of a float.
Shotf turnedCamera(float yaw, float pitch, korm::Point3f viewpoint)
{
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    Shotf c;
    // A turn by yaw about the y axis followed by one by pitch about the x axis. The rows are of
    // unit length and perpendicular, with determinant 1, so they pass the line reader's rotation
    // check up to float rounding. The fourth row and column keep the identity's values.
    const float rows[3][3] = {{cy, 0, -sy}, {sy * sp, cp, cy * sp}, {sy * cp, -sp, cy * cp}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c.rotation(r, k) = rows[r][k];
    c.viewpoint = viewpoint;
    c.FocalMm = 35.123456f;
    c.ViewportPx = {4000, 3000};
    c.PixelSizeMm = {0.0061234f, 0.0061234f};
    c.CenterPx = {2000, 1500};
    c.distortionK = {0.0123457f, -1.7e-5f, 0, 0};
    return c;
}

const QString valid = QStringLiteral(
    R"(TranslationVector="1 2 3 1" RotationMatrix="0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1" FocalMm="35" )"
    R"(ViewportPx="640 480" CenterPx="320 240" PixelSizeMm="0.05 0.05" LensDistortion="0 0")");

// The valid attributes with one of them replaced (or removed, for a null value).
QString withAttribute(const QString &name, const QString &value)
{
    // The name must be one of those in the valid text, since the search result is used without a
    // check. For FocalMm, start is at its F, and the closing quote is searched from 9 characters
    // on, past the name and the =" after it. The new value is appended at the end, which works
    // because the order of attributes is free.
    QString attributes = valid;
    const qsizetype start = attributes.indexOf(name + QStringLiteral("=\""));
    const qsizetype end = attributes.indexOf(u'"', start + name.size() + 2);
    attributes.remove(start, end + 1 - start);
    // Null and empty differ here: QString() drops the attribute, while "" would keep it with an
    // empty value.
    if (!value.isNull())
        attributes += QStringLiteral(" %1=\"%2\"").arg(name, value);
    return QStringLiteral("<KormCamera %1/>").arg(attributes);
}

}

class tst_CameraLine : public QObject {
    Q_OBJECT

private slots:
    // Every float of the camera comes back bit for bit, and the line is the
    // element that the dataset index's reader takes.
    void writtenLineReadsBackExactly_data()
    {
        QTest::addColumn<Shotf>("camera");
        QTest::newRow("identity at the origin") << Shotf();
        QTest::newRow("turned, metric coordinates")
            << turnedCamera(0.7853982f, -0.1234567f, {12.345678f, 1.6f, -23.456789f});
        // Near 5112345.5 neighbouring floats are 0.5 apart, so this row needs eight digits; the
        // six of the camera file would lose metres.
        QTest::newRow("turned, far from the origin")
            << turnedCamera(2.9f, 0.45f, {512345.67f, 5112345.5f, 214.12345f});
        QTest::newRow("tiny values") << turnedCamera(1e-7f, -3e-8f, {1e-7f, -2.5e-9f, 0});
        Shotf scaled = turnedCamera(0.3f, 0.2f, {1, 2, 3});
        // A camera moved by a similarity of scale 2 keeps 0.5 in the corner.
        scaled.rotation(3, 3) = 0.5f;
        // The line keeps the last row of the matrix, where writeCameraText puts 0 0 0 1 in its
        // place.
        QTest::newRow("similarity's corner") << scaled;
    }
    void writtenLineReadsBackExactly()
    {
        QFETCH(Shotf, camera);
        const QString line = korm::writeCameraLine(camera);
        QVERIFY(!line.contains(u'\n'));
        Shotf read;
        QString attribute;
        QCOMPARE(korm::readCameraLine(line, read, &attribute), CameraLineResult::Ok);
        // Exact equality, not a tolerance: the line must lose nothing.
        QVERIFY2(read == camera, qPrintable(line));

        QDomDocument document;
        QVERIFY(document.setContent(line));
        QString missing;
        // The same text must also satisfy the strict element reader and give the identical camera.
        QVERIFY(korm::readCameraElement<float>(document.documentElement(), true, &missing) == camera);
        QVERIFY(missing.isNull());
    }

    // The element as written for a photograph's camera file, and the forms a
    // person may paste: blanks around, attributes in any order, an end tag,
    // attributes of other programs.
    void acceptedForms_data()
    {
        QTest::addColumn<QString>("line");
        const Shotf camera = turnedCamera(0.5f, 0.25f, {3, 4, 5});
        QString cameraFile = korm::writeCameraText(camera);
        // Takes off the line end that writeCameraText appends, leaving the element alone; blanks
        // and line ends around it have their own row.
        cameraFile.chop(1);
        QTest::newRow("camera file element") << cameraFile;
        QTest::newRow("blanks and line end around") << QStringLiteral("  \t") + korm::writeCameraLine(camera) + "\r\n";
        const QString line = korm::writeCameraLine(camera);
        // The replacement changes the string in place, so it works on a copy and the next row
        // starts from the unchanged line.
        QTest::newRow("end tag") << QString(line).replace("/>", "></KormCamera>");
        QTest::newRow("other attribute") << QString(line).replace("<KormCamera ", "<KormCamera label=\"x\" ");
    }
    void acceptedForms()
    {
        QFETCH(QString, line);
        Shotf read;
        QCOMPARE(korm::readCameraLine(line, read), CameraLineResult::Ok);
        // Six digits and a camera file's fixed pixel size and distortion.
        const Shotf camera = turnedCamera(0.5f, 0.25f, {3, 4, 5});
        QVERIFY(korm::norm(read.viewpoint - camera.viewpoint) < 1e-5f);
        // Rotation entries are at most 1 in size, so six digits are off by about 5e-7 at worst,
        // well inside the limit.
        for (int i = 0; i < 16; ++i)
            QVERIFY(std::fabs(read.rotation[i] - camera.rotation[i]) < 1e-5f);
        QCOMPARE(read.ViewportPx, camera.ViewportPx);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CameraLineResult>("result");
        QTest::addColumn<QString>("attribute");
        using R = CameraLineResult;
        // A complete, acceptable line. Each structural row below spoils it in one way, so nothing
        // else can cause the refusal.
        const QString camera = withAttribute("LensDistortion", "0 0");
        QTest::newRow("empty") << QString() << R::NotAnElement << QString();
        QTest::newRow("prose") << QStringLiteral("the view from the tower") << R::NotAnElement << QString();
        // The cut falls inside the last attribute, so the element is never closed.
        QTest::newRow("cut short") << camera.left(camera.size() - 20) << R::NotAnElement << QString();
        QTest::newRow("two elements") << camera + camera << R::NotAnElement << QString();
        QTest::newRow("child element") << QString(camera).replace("/>", "><a/></KormCamera>") << R::NotAnElement
                                       << QString();
        QTest::newRow("text inside") << QString(camera).replace("/>", ">x</KormCamera>") << R::NotAnElement
                                     << QString();
        // A comment or a document type before the element is well-formed XML, yet the line must
        // consist of the element alone.
        QTest::newRow("comment first") << "<!-- view -->" + camera << R::NotAnElement << QString();
        QTest::newRow("entities declared") << "<!DOCTYPE KormCamera [<!ENTITY a \"1\">]>" + camera << R::NotAnElement
                                           << QString();
        QTest::newRow("duplicate attribute") << QString(camera).replace("/>", " FocalMm=\"2\"/>") << R::NotAnElement
                                             << QString();
        // Both this and the rows above are refused for their form, but a well-formed element of
        // another name gets a result of its own.
        QTest::newRow("other element") << QString(camera).replace("KormCamera", "StartCam") << R::NotACamera
                                       << QString();
        // Blanks around a line are accepted otherwise, so only the length can be the reason here,
        // whatever the limit is.
        QTest::newRow("too long") << camera + QString(korm::maxCameraLineLength, u' ') << R::TooLong << QString();
        // From here on the fault lies in one attribute, and the third column holds the name that
        // must be reported.
        QTest::newRow("no focal length") << withAttribute("FocalMm", QString()) << R::MissingAttribute << "FocalMm";
        QTest::newRow("no distortion") << withAttribute("LensDistortion", QString()) << R::MissingAttribute
                                       << "LensDistortion";
        QTest::newRow("three coordinates") << withAttribute("TranslationVector", "1 2 3") << R::WrongCount
                                           << "TranslationVector";
        // The empty piece between the blanks counts, which makes five instead of four. The element
        // reader would take the same text and shift the numbers.
        QTest::newRow("two blanks") << withAttribute("TranslationVector", "1  2 3 1") << R::WrongCount
                                    << "TranslationVector";
        QTest::newRow("fifteen elements") << withAttribute("RotationMatrix", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0")
                                          << R::WrongCount << "RotationMatrix";
        QTest::newRow("letters") << withAttribute("FocalMm", "35mm") << R::BadNumber << "FocalMm";
        QTest::newRow("not a number") << withAttribute("PixelSizeMm", "nan 0.05") << R::BadNumber << "PixelSizeMm";
        QTest::newRow("infinite") << withAttribute("TranslationVector", "inf 0 0 1") << R::BadNumber
                                  << "TranslationVector";
        // A valid double, but above the largest float, about 3.4e38.
        QTest::newRow("beyond a float") << withAttribute("TranslationVector", "1e39 0 0 1") << R::BadNumber
                                        << "TranslationVector";
        QTest::newRow("fractional viewport") << withAttribute("ViewportPx", "640.5 480") << R::BadNumber
                                             << "ViewportPx";
        // Scaling of the 3x3 part is refused, while a changed corner element is accepted above.
        QTest::newRow("scaled rotation") << withAttribute("RotationMatrix", "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1")
                                         << R::NotARotation << "RotationMatrix";
        // The rows are perpendicular and of unit length, but the determinant is -1.
        QTest::newRow("mirror") << withAttribute("RotationMatrix", "-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1")
                                << R::NotARotation << "RotationMatrix";
        QTest::newRow("sheared") << withAttribute("RotationMatrix", "1 0.1 0 0 0 1 0 0 0 0 1 0 0 0 0 1")
                                 << R::NotARotation << "RotationMatrix";
    }
    void refusals()
    {
        QFETCH(QString, line);
        QFETCH(CameraLineResult, result);
        QFETCH(QString, attribute);
        // Starts from a camera that is not the default one, so that a reader which reset or partly
        // filled it on refusal would be noticed.
        Shotf camera = turnedCamera(0.1f, 0.2f, {7, 8, 9});
        const Shotf before = camera;
        QString named;
        QCOMPARE(korm::readCameraLine(line, camera, &named), result);
        // For refusals that concern the whole line the name must stay empty.
        QCOMPARE(named, attribute);
        QVERIFY(camera == before);
    }

    // The valid attributes themselves read as the dataset index reads them.
    void validAttributesRead()
    {
        Shotf camera;
        QCOMPARE(korm::readCameraLine(withAttribute("LensDistortion", "0.1 -0.2"), camera), CameraLineResult::Ok);
        // The viewpoint is the negated TranslationVector, as in the element reader.
        QCOMPARE(camera.viewpoint, korm::Point3f(-1, -2, -3));
        QCOMPARE(camera.rotation(0, 1), 1.0f);
        QCOMPARE(camera.rotation(1, 0), -1.0f);
        QCOMPARE(camera.FocalMm, 35.0f);
        QCOMPARE(camera.CenterPx, korm::Point2<float>(320, 240));
        QCOMPARE(camera.distortionK[1], -0.2f);
    }
};

TORVEX_REGISTER_TEST(tst_CameraLine);

#include "tst_CameraLine.moc"
