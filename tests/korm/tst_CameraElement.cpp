// Reading and writing the KormCamera element, the cameras' only way between the
// converter and the viewer.
#include "TestRegistry.h"

#include <korm/CameraElement.h>

#include <QDomDocument>
#include <QTest>

#include <cmath>

using korm::Shotd;
using korm::Shotf;

// Lets a camera travel through the test tables as a column, where QFETCH takes it out again.
Q_DECLARE_METATYPE(korm::Shotd)

namespace {

// The order matters: it is the order in which the strict reader looks for the attributes. The
// table of strictReportsFirstMissingAttribute expects the entry with the lowest index among the
// missing ones to be named, so sorting this list would break it.
const char *const allAttributes[] = {"TranslationVector", "RotationMatrix", "FocalMm", "ViewportPx",
                                     "CenterPx",          "PixelSizeMm",    "LensDistortion"};

// The attributes of the camera that sampleCamera() describes.
QMap<QString, QString> sampleAttributes()
{
    return {{"TranslationVector", "1 2 3 1"},
            {"RotationMatrix", "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1"},
            {"FocalMm", "1000.5"},
            {"ViewportPx", "640 480"},
            {"CenterPx", "320 240"},
            {"PixelSizeMm", "0.01 0.02"},
            {"LensDistortion", "0.1 -0.2"}};
}

// Must stay in step with sampleAttributes(): the tests read one and compare with the other.
Shotd sampleCamera()
{
    Shotd c;
    // TranslationVector holds the negated viewpoint, so the text "1 2 3 1" stands for a camera at
    // -1 -2 -3.
    c.viewpoint = {-1, -2, -3};
    // Only the four entries that differ from the identity are set; a new Shotd already holds the
    // identity. The text lists the matrix row by row, so its second number, 1, is rotation(0, 1)
    // and its fifth, -1, is rotation(1, 0).
    c.rotation(0, 0) = 0;
    c.rotation(0, 1) = 1;
    c.rotation(1, 0) = -1;
    c.rotation(1, 1) = 0;
    c.FocalMm = 1000.5;
    c.ViewportPx = {640, 480};
    c.CenterPx = {320, 240};
    c.PixelSizeMm = {0.01, 0.02};
    c.distortionK = {0.1, -0.2, 0, 0};
    return c;
}

// Values go in unescaped, so they must hold no double quote, ampersand or less-than sign. QMap
// iterates in key order, which puts CenterPx first whatever order the attributes were added in.
QString elementText(const QString &tag, const QMap<QString, QString> &attributes)
{
    QString text = u'<' + tag;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    return text + QStringLiteral("/>");
}

// Malformed XML only leaves a warning here and does not fail the test by itself. That is why
// readFields checks for a null root element before it reads from it.
QDomDocument parse(const QString &xml)
{
    QDomDocument document;
    QString error;
    if (!document.setContent(xml, &error))
        qWarning() << "unparsable test XML:" << error << xml;
    return document;
}

// The sample camera's element without the named attributes.
QDomDocument sampleWithout(const QStringList &removed)
{
    QMap<QString, QString> attributes = sampleAttributes();
    for (const QString &name : removed)
        attributes.remove(name);
    return parse(elementText("KormCamera", attributes));
}

// For 1000.5 the allowance is about 0.01, while for 0 or 0.5 it stays at 1e-5. The comparison is
// false when a value is NaN, so a NaN counts as a difference.
bool near(double a, double b)
{
    // Six significant digits, and an absolute floor for values near zero.
    return std::abs(a - b) <= 1e-5 * std::max({1.0, std::abs(a), std::abs(b)});
}

// The first field where the cameras differ beyond six digits, or an empty text.
template <class T>
QString difference(const korm::Shot<T> &actual, const Shotd &expected)
{
    // Once a difference is recorded the later calls leave it alone, so the order of the calls
    // below decides which field is named. A float camera's values are widened to double before
    // they are compared.
    auto check = [](QString &out, const char *field, double a, double e) {
        if (out.isEmpty() && !near(a, e))
            out = QStringLiteral("%1: got %2, expected %3").arg(QLatin1String(field)).arg(a, 0, 'g', 9).arg(e, 0, 'g', 9);
    };
    QString out;
    check(out, "FocalMm", actual.FocalMm, expected.FocalMm);
    check(out, "ViewportPx.x", actual.ViewportPx.x, expected.ViewportPx.x);
    check(out, "ViewportPx.y", actual.ViewportPx.y, expected.ViewportPx.y);
    check(out, "PixelSizeMm.x", actual.PixelSizeMm.x, expected.PixelSizeMm.x);
    check(out, "PixelSizeMm.y", actual.PixelSizeMm.y, expected.PixelSizeMm.y);
    check(out, "CenterPx.x", actual.CenterPx.x, expected.CenterPx.x);
    check(out, "CenterPx.y", actual.CenterPx.y, expected.CenterPx.y);
    // All four coefficients are compared although the attribute carries two, so the last two must
    // have stayed zero.
    for (int i = 0; i < 4; ++i)
        check(out, "distortionK", actual.distortionK[i], expected.distortionK[i]);
    // The flat index runs along the rows: rotation[1] is rotation(0, 1), and rotation[4] is
    // rotation(1, 0).
    for (int i = 0; i < 16; ++i)
        check(out, qPrintable(QStringLiteral("rotation[%1]").arg(i)), actual.rotation[i], expected.rotation[i]);
    for (int i = 0; i < 3; ++i)
        check(out, qPrintable(QStringLiteral("viewpoint[%1]").arg(i)), actual.viewpoint[i], expected.viewpoint[i]);
    return out;
}

// A camera as the converter makes it: pixel units, no distortion, whole principal point.
Shotd converterCamera(double angle, korm::Point3d viewpoint, double focal, int width, int height)
{
    Shotd c;
    c.FocalMm = focal;
    c.ViewportPx = {width, height};
    // writeCameraText writes a pixel size of 1 1 and a distortion of 0 0 whatever the camera
    // holds. Only a camera with these values comes back unchanged from the text form.
    c.PixelSizeMm = {1, 1};
    // The division is done in integers before the conversion: 4000 gives 2000, and a width of 1
    // gives 0. A whole number is needed because the reader takes CenterPx as integers.
    c.CenterPx = {double(width / 2), double(height / 2)};
    // A turn about the y axis. The second row and the fourth row and column keep the identity's
    // values, and an angle of 0 gives the identity.
    c.rotation(0, 0) = std::cos(angle);
    c.rotation(0, 2) = -std::sin(angle);
    c.rotation(2, 0) = std::sin(angle);
    c.rotation(2, 2) = std::cos(angle);
    c.viewpoint = viewpoint;
    return c;
}

}

class tst_CameraElement : public QObject {
    Q_OBJECT

private slots:
    void readFields_data();
    void readFields();
    void strictReportsFirstMissingAttribute_data();
    void strictReportsFirstMissingAttribute();
    void strictIgnoresTagName();
    void lenientReadsMissingAttributesAsZero_data();
    void lenientReadsMissingAttributesAsZero();
    void writeCameraTextExact();
    void realFormatting_data();
    void realFormatting();
    void writeCameraElementAttributes();
    void roundTrip_data();
    void roundTrip();
};

// Each row replaces one attribute of the sample and expects the sample with just the matching
// field changed. The variable c is reused between rows, so it must be set back to the sample
// before a row turns to another field.
void tst_CameraElement::readFields_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Shotd>("expected");

    const Shotd sample = sampleCamera();
    QTest::newRow("sample as written") << "FocalMm" << "1000.5" << sample;

    Shotd c = sample;
    // Each single blank separates, so two in a row enclose an empty piece that reads as zero. "1
    // 2 3 1" splits into 1, nothing, 2, 3 and 1, and the first three pieces give -1, -0 and -2
    // after the negation.
    c.viewpoint = {-1, -0.0, -2};
    QTest::newRow("translation with two blanks") << "TranslationVector" << "1  2 3 1" << c;
    // Pieces that are not there read as zero, as malformed ones do.
    c.viewpoint = {-5, 0, 0};
    QTest::newRow("translation one number") << "TranslationVector" << "5" << c;
    QTest::newRow("translation fourth number ignored") << "TranslationVector" << "1 2 3 9" << sample;
    // Only the malformed piece becomes zero; its neighbours keep their values and places.
    c.viewpoint = {0, -2, -3};
    QTest::newRow("translation malformed number") << "TranslationVector" << "x1 2 3 1" << c;
    c.viewpoint = {-1e3, 2.5, -0.25};
    QTest::newRow("translation exponent and signs") << "TranslationVector" << "1e3 -2.5 +.25 1" << c;

    // Unlike the translation, the matrix is read with runs of blanks skipped, so blanks before,
    // between and after the numbers shift nothing.
    QTest::newRow("rotation trailing blank") << "RotationMatrix" << "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 " << sample;
    QTest::newRow("rotation runs of blanks")
        << "RotationMatrix" << "  0  1 0 0   -1 0 0 0 0 0 1 0 0 0 0   1  " << sample;
    QTest::newRow("rotation extra numbers ignored")
        << "RotationMatrix" << "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 7 7" << sample;
    c = sample;
    // The matrix starts as the identity and the numbers present overwrite it from the front. "2 3"
    // therefore changes the first two entries only, and an empty text changes none.
    c.rotation = korm::Matrix44d();
    c.rotation[0] = 2;
    c.rotation[1] = 3;
    QTest::newRow("rotation short keeps identity") << "RotationMatrix" << "2 3" << c;
    c.rotation = korm::Matrix44d();
    QTest::newRow("rotation empty is identity") << "RotationMatrix" << "" << c;
    c = sample;
    // A malformed matrix number does not fall back to the identity's entry: "one" and "1,0" both
    // put a zero in their places, even in the corner where the identity has 1.
    c.rotation(0, 1) = 0;
    c.rotation(3, 3) = 0;
    QTest::newRow("rotation malformed numbers") << "RotationMatrix" << "0 one 0 0 -1 0 0 0 0 0 1 0 0 0 0 1,0" << c;

    c = sample;
    c.FocalMm = 0;
    QTest::newRow("focal malformed") << "FocalMm" << "abc" << c;
    QTest::newRow("focal empty") << "FocalMm" << "" << c;
    QTest::newRow("focal decimal comma") << "FocalMm" << "1000,5" << c;
    c.FocalMm = 1500;
    QTest::newRow("focal exponent") << "FocalMm" << "1.5E3" << c;
    c.FocalMm = 1234.5;
    // Seventy zeros make the text 76 characters long, yet it must still read as the single number
    // 1234.5.
    QTest::newRow("focal long decimal expansion") << "FocalMm" << "1234.5" + QString(70, u'0') << c;
    c = sample;
    c.rotation(1, 0) = -0.25;
    QTest::newRow("rotation long decimal expansion")
        << "RotationMatrix" << "0 1 0 0 -0.25" + QString(70, u'0') + " 0 0 0 0 0 1 0 0 0 0 1" << c;

    c = sample;
    // The viewport is read as integers, so even "640.0" gives zero, while the second piece is
    // still read.
    c.ViewportPx = {0, 480};
    QTest::newRow("viewport not an integer") << "ViewportPx" << "640.0 480" << c;
    // The leading blank makes an empty first piece: the width becomes 0, 640 moves into the height
    // and 480 is ignored.
    c.ViewportPx = {0, 640};
    QTest::newRow("viewport leading blank") << "ViewportPx" << " 640 480" << c;

    c = sample;
    // The principal point is read as integers too, although the camera stores it as real numbers:
    // "320.5" becomes 0, not 320.
    c.CenterPx = {0, 240};
    QTest::newRow("center not an integer") << "CenterPx" << "320.5 240" << c;
    c.CenterPx = {-5, 7};
    QTest::newRow("center negative") << "CenterPx" << "-5 7" << c;
    c.CenterPx = {0, 0};
    QTest::newRow("center missing pieces") << "CenterPx" << "" << c;

    c = sample;
    c.PixelSizeMm = {0.5, 0};
    QTest::newRow("pixel size one number") << "PixelSizeMm" << "0.5" << c;

    c = sample;
    // The empty piece takes the second place, so -0.2 falls to the third and is ignored.
    c.distortionK = {0.1, 0, 0, 0};
    QTest::newRow("distortion with two blanks") << "LensDistortion" << "0.1  -0.2" << c;
    c.distortionK = {0.1, -0.2, 0, 0};
    QTest::newRow("distortion extra numbers ignored") << "LensDistortion" << "0.1 -0.2 0.3 0.4" << c;
}

void tst_CameraElement::readFields()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(Shotd, expected);

    QMap<QString, QString> attributes = sampleAttributes();
    // The attribute is replaced, not removed, so all seven stay present. Even an empty value
    // counts as present, which is why the strict reader must give the same camera as the lenient
    // one.
    attributes[attribute] = value;
    const QDomDocument document = parse(elementText("KormCamera", attributes));
    const QDomElement element = document.documentElement();
    QVERIFY(!element.isNull());

    for (bool strict : {true, false}) {
        QString missing;
        QCOMPARE(difference(korm::readCameraElement<double>(element, strict, &missing), expected), QString());
        QCOMPARE(difference(korm::readCameraElement<float>(element, strict, &missing), expected), QString());
        QVERIFY2(missing.isNull(), qPrintable(missing));
    }
}

void tst_CameraElement::strictReportsFirstMissingAttribute_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("reported");

    // Each one alone, then each one with all that come after it in the check order.
    QStringList suffix;
    // Going from the last entry to the first lets prepend keep the suffix in check order. At i = 5
    // it holds PixelSizeMm and LensDistortion, and PixelSizeMm must be reported. At i = 6 it has
    // one name, the same case as the row just added, so no second row is made.
    for (int i = 6; i >= 0; --i) {
        const QString name = QString::fromLatin1(allAttributes[i]);
        suffix.prepend(name);
        QTest::addRow("no %s", allAttributes[i]) << QStringList{name} << name;
        if (suffix.size() > 1)
            QTest::addRow("no %s and later", allAttributes[i]) << suffix << name;
    }
    // The removed names are listed against the check order: RotationMatrix is reported because it
    // is checked before CenterPx.
    QTest::newRow("no rotation and center") << QStringList{"CenterPx", "RotationMatrix"} << "RotationMatrix";
}

void tst_CameraElement::strictReportsFirstMissingAttribute()
{
    QFETCH(QStringList, removed);
    QFETCH(QString, reported);

    const QDomDocument document = sampleWithout(removed);

    QString missing;
    const Shotd camera = korm::readCameraElement<double>(document.documentElement(), true, &missing);
    QCOMPARE(missing, reported);
    // Nothing of the element is used, not even the attributes that were present.
    QCOMPARE(camera.FocalMm, 0.0);
    QCOMPARE(camera.ViewportPx.x, 0);
    QCOMPARE(camera.ViewportPx.y, 0);
    QCOMPARE(camera.PixelSizeMm.x, 0.0);
    QCOMPARE(camera.CenterPx.y, 0.0);
    QCOMPARE(camera.distortionK[0], 0.0);
    QCOMPARE(camera.rotation, korm::Matrix44d::identity());
    QCOMPARE(camera.viewpoint, korm::Point3d());

    // Callers that do not want the name may pass no out-parameter.
    QCOMPARE(korm::readCameraElement<float>(document.documentElement(), true).FocalMm, 0.0f);
}

// The strict reader demands the attributes, not the element's name; callers that care about the
// tag must check it themselves.
void tst_CameraElement::strictIgnoresTagName()
{
    const QDomDocument document = parse(elementText("SomethingElse", sampleAttributes()));
    QString missing;
    QCOMPARE(difference(korm::readCameraElement<double>(document.documentElement(), true, &missing), sampleCamera()),
             QString());
    QVERIFY(missing.isNull());
}

void tst_CameraElement::lenientReadsMissingAttributesAsZero_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<Shotd>("expected");

    Shotd c = sampleCamera();
    c.distortionK = {0, 0, 0, 0};
    QTest::newRow("no distortion") << QStringList{"LensDistortion"} << c;

    c = sampleCamera();
    // A missing rotation leaves the identity rather than sixteen zeros, so the "zero" of the
    // test's name does not hold for this field.
    c.rotation = korm::Matrix44d();
    c.FocalMm = 0;
    QTest::newRow("no rotation, no focal") << QStringList{"RotationMatrix", "FocalMm"} << c;

    c = sampleCamera();
    c.viewpoint = {};
    c.CenterPx = {};
    QTest::newRow("no translation, no center") << QStringList{"TranslationVector", "CenterPx"} << c;

    // With no attribute left, the lenient reader gives the same camera as a newly made one.
    QTest::newRow("nothing") << QStringList(sampleAttributes().keys()) << Shotd();
}

void tst_CameraElement::lenientReadsMissingAttributesAsZero()
{
    QFETCH(QStringList, removed);
    QFETCH(Shotd, expected);

    const QDomDocument document = sampleWithout(removed);

    // One name is shared by both calls and must stay null: the lenient reader does not report what
    // it had to fill in.
    QString missing;
    QCOMPARE(difference(korm::readCameraElement<double>(document.documentElement(), false, &missing), expected),
             QString());
    QCOMPARE(difference(korm::readCameraElement<float>(document.documentElement(), false, &missing), expected),
             QString());
    QVERIFY2(missing.isNull(), qPrintable(missing));
}

// Pins the text form character for character: the order of the attributes, the blanks, the six
// digits and the line end.
void tst_CameraElement::writeCameraTextExact()
{
    const double pi = std::acos(-1.0);
    Shotd c;
    // The writer negates the viewpoint, so these come out as 0.5, 1e-07 and, cut to six digits,
    // 123.457.
    c.viewpoint = {-0.5, -1e-07, -123.4567};
    c.FocalMm = 1234.56789;
    c.ViewportPx = {640, 480};
    c.CenterPx = {320, 240.5};
    // Whatever the camera holds here, the file says 1 1 and 0 0.
    c.PixelSizeMm = {0.01, 0.02};
    c.distortionK = {0.3, 0.4, 0, 0};
    // In doubles the sine of this pi is about 1.22e-16 rather than 0, which brings exponent
    // notation into the expected matrix.
    c.rotation(0, 0) = std::cos(pi);
    c.rotation(0, 1) = -std::sin(pi);
    // The fourth column of the first three rows is written as it stands, so 7 and -8 appear in the
    // text, while the last row comes out as 0 0 0 1.
    c.rotation(0, 3) = 7;
    c.rotation(1, 0) = std::sin(pi);
    c.rotation(1, 1) = std::cos(pi);
    c.rotation(2, 3) = -8;
    for (int i = 0; i < 4; ++i) // the last row is never written
        c.rotation(3, i) = 9;

    QCOMPARE(korm::writeCameraText(c),
             QStringLiteral("<KormCamera TranslationVector=\"0.5 1e-07 123.457 1\" LensDistortion=\"0 0\" "
                            "ViewportPx=\"640 480\" PixelSizeMm=\"1 1\" CenterPx=\"320 240.5\" FocalMm=\"1234.57\" "
                            "RotationMatrix=\"-1 -1.22465e-16 0 7 1.22465e-16 -1 0 0 0 0 1 -8 0 0 0 1\" />\n"));
}

// Six significant digits, with trailing zeros dropped: 123456 still fits, while 1234567 needs a
// seventh digit and turns into 1.23457e+06.
void tst_CameraElement::realFormatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("small") << 1e-07 << "1e-07";
    QTest::newRow("six digits") << 123.4567 << "123.457";
    QTest::newRow("tiny negative") << -1.2246467991473532e-16 << "-1.22465e-16";
    QTest::newRow("whole") << 1000.0 << "1000";
    QTest::newRow("large whole") << 123456.0 << "123456";
    QTest::newRow("seven digits") << 1234567.0 << "1.23457e+06";
    QTest::newRow("zero") << 0.0 << "0";
}

void tst_CameraElement::realFormatting()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    Shotd c;
    c.FocalMm = value;
    c.PixelSizeMm = {value, value};
    // The writer negates the viewpoint again, so the row's own text is expected in
    // TranslationVector.
    c.viewpoint = {-value, 0, 0};
    const QString line = korm::writeCameraText(c);
    // The quotes and blanks in the patterns mark where the number ends, so "0.5" could not match
    // the beginning of a longer number.
    QVERIFY2(line.contains(QStringLiteral(" FocalMm=\"%1\" ").arg(text)), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(" TranslationVector=\"%1 ").arg(text)), qPrintable(line));

    QDomDocument document;
    const QDomElement element = korm::writeCameraElement(c, document);
    // The pixel size is checked on the element because the text form has a fixed 1 1 there.
    QCOMPARE(element.attribute("PixelSizeMm"), text + u' ' + text);
}

void tst_CameraElement::writeCameraElementAttributes()
{
    Shotd c = sampleCamera();
    c.CenterPx = {639.9, -12.7};

    QDomDocument document;
    const QDomElement element = korm::writeCameraElement(c, document);
    QCOMPARE(element.tagName(), QStringLiteral("KormCamera"));
    // The element belongs to the given document but still has to be appended by the caller, as
    // roundTrip does.
    QVERIFY(element.ownerDocument() == document);
    QVERIFY(!element.hasChildNodes());
    // Together with the seven comparisons below, the count rules out additional attributes.
    QCOMPARE(element.attributes().count(), 7);

    QCOMPARE(element.attribute("TranslationVector"), QStringLiteral("1 2 3 1"));
    // The matrix text ends in a blank, unlike the other attributes; the reader accepts it, as a
    // row of readFields shows.
    QCOMPARE(element.attribute("RotationMatrix"), QStringLiteral("0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 "));
    // The number's text is the DOM library's own; only its value is ours.
    bool ok = false;
    QCOMPARE(element.attribute("FocalMm").toDouble(&ok), 1000.5);
    QVERIFY(ok);
    QCOMPARE(element.attribute("LensDistortion"), QStringLiteral("0.1 -0.2"));
    QCOMPARE(element.attribute("PixelSizeMm"), QStringLiteral("0.01 0.02"));
    QCOMPARE(element.attribute("ViewportPx"), QStringLiteral("640 480"));
    // Truncated toward zero, not rounded.
    QCOMPARE(element.attribute("CenterPx"), QStringLiteral("639 -12"));
}

void tst_CameraElement::roundTrip_data()
{
    QTest::addColumn<Shotd>("camera");

    QTest::newRow("sample") << converterCamera(0, {-1, -2, -3}, 1000, 640, 480);
    QTest::newRow("turned") << converterCamera(0.7, {12.345678, -0.001, 1e5}, 2345.678, 4000, 3000);
    QTest::newRow("turned back") << converterCamera(-2.9, {-7e-6, 3.5, -250}, 3.25, 1, 1);
}

void tst_CameraElement::roundTrip()
{
    QFETCH(Shotd, camera);

    const QDomDocument fromText = parse(korm::writeCameraText(camera));

    // The element form keeps what the text form fixes, so give it something to keep.
    Shotd rich = camera;
    rich.PixelSizeMm = {0.0125, 0.025};
    rich.distortionK = {-0.125, 0.0625, 0, 0};
    // The fractions make the truncation visible: for the first row 320.75 and 240.25 are written
    // as 320 and 240, which is what richRead expects.
    rich.CenterPx = {rich.CenterPx.x + 0.75, rich.CenterPx.y + 0.25};
    Shotd richRead = rich;
    richRead.CenterPx = {std::trunc(rich.CenterPx.x), std::trunc(rich.CenterPx.y)};
    QDomDocument project;
    // The same document creates the element and takes it as its root, so its text can be parsed
    // again below.
    project.appendChild(korm::writeCameraElement(rich, project));
    // Through the document's text, so the DOM library's own number forms are read too.
    const QDomDocument fromElement = parse(project.toString());

    // With all attributes written, the strict and the lenient reader must agree, for both forms
    // and both number types.
    for (bool strict : {true, false}) {
        QString missing;
        QCOMPARE(difference(korm::readCameraElement<double>(fromText.documentElement(), strict, &missing), camera),
                 QString());
        QCOMPARE(difference(korm::readCameraElement<float>(fromText.documentElement(), strict, &missing), camera),
                 QString());
        QCOMPARE(difference(korm::readCameraElement<double>(fromElement.documentElement(), strict, &missing), richRead),
                 QString());
        QCOMPARE(difference(korm::readCameraElement<float>(fromElement.documentElement(), strict, &missing), richRead),
                 QString());
        QVERIFY2(missing.isNull(), qPrintable(missing));
    }
}

TORVEX_REGISTER_TEST(tst_CameraElement);

#include "tst_CameraElement.moc"
