/*
 * Follows a photograph's texts to a metric position: degree texts are split into signed parts,
 * scaled by metresPerArcSecond and shifted by an offset, with the altitude as z. Other tests take
 * a model point back to metric coordinates through the inverse of a matrix, check that inversion
 * on its own, and parse the time a photograph was taken. Test functions with a partner ending in
 * _data run once per row of it. One test reads a real index first, which ties the calculations to
 * the defaults the reader fills in.
 */
#include "TestFiles.h"
#include "TestRegistry.h"

#include <dataset/ImageCollection.h>
#include <dataset/lumifoldIndexRead.h>
#include <dataset/PhotoMetadata.h>
#include <korm/MatrixInverse.h>

#include <QTest>

#include <cmath>

// QTest can carry these types in data columns just when they are known as metatypes, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(korm::Point3d)
Q_DECLARE_METATYPE(korm::Matrix44d)

namespace {

// One arc second in metres, used alike for longitude and latitude.
constexpr double k = metresPerArcSecond;

// Takes up to 16 values row by row, so a translation sits at indices 3, 7 and 11. It starts from
// zero() because a default Matrix44d is the identity, which would show through if fewer values
// were given.
korm::Matrix44d matrix(std::initializer_list<double> rowMajor)
{
    korm::Matrix44d m = korm::Matrix44d::zero();
    int i = 0;
    for (double v : rowMajor)
        m[i++] = v;
    return m;
}

}

class TestPhotoMetadata : public QObject {
    Q_OBJECT
private slots:
    void parseDms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("seconds");
        // The expected sum of the parts: degrees + minutes / 60 + seconds / 3600, with the sign
        // already in each part.
        QTest::addColumn<double>("decimal");

        QTest::newRow("north") << "N 43d 42m 53.5s" << 43.0 << 42.0 << 53.5 << 43.0 + 42.0 / 60 + 53.5 / 3600;
        // The sign goes to every part, not just the degrees: -33 - 52 / 60 is about -33.87,
        // whereas a positive 52 would give about -32.13.
        QTest::newRow("south negates") << "S 33d 52m 0s" << -33.0 << -52.0 << 0.0 << -33.0 - 52.0 / 60;
        QTest::newRow("south negates seconds too") << "S 33d 52m 12s" << -33.0 << -52.0 << -12.0
                                                   << -(33.0 + 52.0 / 60 + 12.0 / 3600);
        // Zero degrees cannot carry a usable sign, so the minutes must: -30 / 60 gives -0.5.
        QTest::newRow("west") << "W 0d 30m 0s" << 0.0 << -30.0 << 0.0 << -0.5;
        QTest::newRow("east") << "E 10d 55m 17.2s" << 10.0 << 55.0 << 17.2 << 10.0 + 55.0 / 60 + 17.2 / 3600;
        // The digits are read in runs, here 1, 2, 3 and 04. The last one is a fraction whose
        // leading zero counts, giving 3.04 and not 3.4.
        QTest::newRow("decimals keep leading zero") << "N 1d 2m 3.04s" << 1.0 << 2.0 << 3.04
                                                    << 1.0 + 2.0 / 60 + 3.04 / 3600;
        // The runs are 1, 2, 3, 5 and 77; the first four make up the value.
        QTest::newRow("fifth run ignored") << "E 1d 2m 3.5s 77" << 1.0 << 2.0 << 3.5 << 1.0 + 2.0 / 60 + 3.5 / 3600;
        // Negating once per letter would cancel out and give +1.
        QTest::newRow("W and S negate once") << "SW 1d 0m 0s" << -1.0 << 0.0 << 0.0 << -1.0;
        QTest::newRow("lower-case s keeps sign") << "s 1d 0m 0s" << 1.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("default longitude") << "E  0d 0m 0.0s" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("default latitude") << "N  0d 0m 0.0s" << 0.0 << 0.0 << 0.0 << 0.0;
        // With two runs the text is incomplete and gives zeros throughout, not a partial -33 and
        // -52.
        QTest::newRow("two runs read as zeros") << "S 33d 52m" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void parseDms()
    {
        QFETCH(QString, text);
        QFETCH(double, degrees);
        QFETCH(double, minutes);
        QFETCH(double, seconds);
        QFETCH(double, decimal);

        // The leading :: is needed here and in the other tests named after the function they call,
        // because the member would hide it.
        const Dms dms = ::parseDms(text);
        QCOMPARE(dms.degrees, degrees);
        QCOMPARE(dms.minutes, minutes);
        QCOMPARE(dms.seconds, seconds);
        // Works on the parsed parts, so the decimal column checks parser and conversion together.
        QCOMPARE(dmsToDegrees(dms.degrees, dms.minutes, dms.seconds), decimal);
    }

    void metricPosition_data()
    {
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("altitude");
        QTest::addColumn<korm::Point3d>("offset");
        QTest::addColumn<korm::Point3d>("expected");

        const korm::Point3d zero;
        const korm::Point3d offset(10.0, 20.0, 5.0);
        // The one row with the number written out: the others compute with k and would follow a
        // changed constant without failing.
        QTest::newRow("one arc second") << "E 0d 0m 1s" << "N 0d 0m 1s" << "0.0 m" << zero
                                        << korm::Point3d(30.922080775909325, 30.922080775909325, 0.0);
        // The offset is taken off after scaling: y is one arc second, about 30.92, minus 20, so
        // about 10.92.
        QTest::newRow("offset subtracted") << "E 0d 0m 1s" << "N 0d 0m 1s" << "0.0 m" << offset
                                           << korm::Point3d(k - 10.0, k - 20.0, -5.0);
        // At 60 degrees south one minute of longitude still counts as 60 * k, about 1855 m. A
        // factor for the latitude would halve it.
        QTest::newRow("west and south, no latitude factor")
            << "W 0d 1m 0s" << "S 60d 0m 2s" << "123.4 m" << zero
            << korm::Point3d(-60.0 * k, -(60.0 * 3600.0 + 2.0) * k, 123.4);
        QTest::newRow("defaults") << "E  0d 0m 0.0s" << "N  0d 0m 0.0s" << "0.0 m" << zero << zero;
        // The capital M stays in the text, which then does not convert, so the altitude is 0 and
        // not 12.5.
        QTest::newRow("capital unit is not removed") << "" << "" << "12.5 M" << zero << zero;
        // The unit is dropped without scaling: -7.25 km gives -7.25, not -7250.
        QTest::newRow("blanks around the number") << "" << "" << " -7.25 km " << zero
                                                  << korm::Point3d(0.0, 0.0, -7.25);
        // A text that is no number counts as altitude 0, and the offset still applies: 0 - 5 = -5.
        QTest::newRow("unconvertible altitude") << "" << "" << "high" << offset << korm::Point3d(-10.0, -20.0, -5.0);
    }

    void metricPosition()
    {
        QFETCH(QString, longitude);
        QFETCH(QString, latitude);
        QFETCH(QString, altitude);
        QFETCH(korm::Point3d, offset);
        QFETCH(korm::Point3d, expected);

        const korm::Point3d p = ::metricPosition(longitude, latitude, altitude, offset);
        QCOMPARE(p.x, expected.x);
        QCOMPARE(p.y, expected.y);
        QCOMPARE(p.z, expected.z);
    }

    // A collection without texts (a project) must not be read past its end.
    void photoWithoutTextsSitsAtNegatedOffset()
    {
        const ImageCollection collection;
        const korm::Point3d offset(1.5, -2.0, 3.0);
        // In an empty collection index 0 is already past the end; 7 lies well beyond it.
        for (int i : {0, 7}) {
            const korm::Point3d p = photoMetricPosition(collection, i, offset);
            QCOMPARE(p.x, -1.5);
            QCOMPARE(p.y, 2.0);
            QCOMPARE(p.z, -3.0);
        }
    }

    // Photographs read from an index: their own texts, the defaults of a shot
    // without altitude, and nothing to read past the last shot.
    void photoMetricPositionOfReadCollection()
    {
        // The second shot leaves out its altitude on purpose, so that the reader's default takes
        // part in the result.
        const QByteArray index = R"(<scene><collection thumbnailBar="bottom" shotColor="1 1 1">
<shot id="0" sem="0" colormap="./a.jpg" thumbnail="./a.jpg" projectable="false" depth="1"
 longitude="W 0d 0m 2s" latitude="N 0d 1m 0s" altitude="12.0 m" time="2011:05:27 14:03:12"/>
<shot id="1" sem="0" colormap="./b.jpg" thumbnail="./b.jpg" projectable="false" depth="1"
 longitude="E 0d 0m 1s" latitude="N 0d 0m 1s" time="2011:05:27 14:03:13"/>
</collection></scene>)";
        lumifoldIndexRead reader;
        QVERIFY(reader.readIndex(TestFiles::ownedCopy(index), int(index.size()), QStringLiteral("/data/set.qdx")));
        // Checked first because the loop below takes collection(0).
        QCOMPARE(reader.collectionCount(), 1);

        const korm::Point3d offset(1.0, 2.0, 3.0);
        // For the first shot, 2 seconds west give -2 * k - 1, one minute north gives 60 * k - 2,
        // and 12 - 3 gives 9. The second has altitude 0, hence -3. The third entry has no shot and
        // expects the negated offset.
        const QList<korm::Point3d> expected{{-2.0 * k - 1.0, 60.0 * k - 2.0, 9.0}, {k - 1.0, k - 2.0, -3.0},
                                            {-1.0, -2.0, -3.0}};
        for (int i = 0; i < expected.size(); ++i) {
            const korm::Point3d p = photoMetricPosition(reader.collection(0), i, offset);
            QCOMPARE(p.x, expected[i].x);
            QCOMPARE(p.y, expected[i].y);
            QCOMPARE(p.z, expected[i].z);
        }
    }

    void degreesToMetricAgreesWithTexts()
    {
        const korm::Point3d offset(100.0, 200.0, 3.0);
        // 10.5 degrees are 37800 arc seconds and -0.25 degrees are -900. The texts below spell the
        // same angles as 10d 30m and S 0d 15m, so both ways must reach one position.
        const korm::Point3d p = degreesToMetric(10.5, -0.25, 40.0, offset);
        QCOMPARE(p.x, 10.5 * 3600.0 * k - 100.0);
        QCOMPARE(p.y, -0.25 * 3600.0 * k - 200.0);
        QCOMPARE(p.z, 37.0);

        const korm::Point3d fromTexts = ::metricPosition("E 10d 30m 0s", "S 0d 15m 0s", "40 m", offset);
        QCOMPARE(fromTexts.x, p.x);
        QCOMPARE(fromTexts.y, p.y);
        QCOMPARE(fromTexts.z, p.z);
    }

    void modelToMetric_data()
    {
        // The transform leads from metric to model coordinates; the function under test has to
        // apply its inverse.
        QTest::addColumn<korm::Matrix44d>("transform");
        QTest::addColumn<korm::Point3d>("point");
        QTest::addColumn<korm::Point3d>("expected");

        // Undoing the translation and then the scale gives (12 - 10) / 2 = 1, (24 - 20) / 2 = 2
        // and (36 - 30) / 2 = 3.
        QTest::newRow("translation and scale")
            << matrix({2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 2, 30, 0, 0, 0, 1}) << korm::Point3d(12, 24, 36)
            << korm::Point3d(1, 2, 3);
        // The inverse turns w into 1 / 4, and dividing by it multiplies the point by 4.
        QTest::newRow("homogeneous w divides")
            << matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4}) << korm::Point3d(1, 2, 3)
            << korm::Point3d(4, 8, 12);
        // The second row is all zero, so there is no inverse; the origin is the agreed result.
        QTest::newRow("all-zero row maps to the origin")
            << matrix({2, 0, 0, 10, 0, 0, 0, 0, 0, 0, 2, 30, 0, 0, 0, 1}) << korm::Point3d(12, 24, 36)
            << korm::Point3d();
    }

    void modelToMetric()
    {
        QFETCH(korm::Matrix44d, transform);
        QFETCH(korm::Point3d, point);
        QFETCH(korm::Point3d, expected);

        const korm::Point3d p = ::modelToMetric(point, transform);
        QCOMPARE(p.x, expected.x);
        QCOMPARE(p.y, expected.y);
        QCOMPARE(p.z, expected.z);
    }

    void inverseLU_data()
    {
        QTest::addColumn<korm::Matrix44d>("m");
        QTest::addColumn<korm::Matrix44d>("expected");

        // Relies on a default-constructed Matrix44d being the identity.
        QTest::newRow("identity") << korm::Matrix44d() << korm::Matrix44d();
        // Element (0, 0) is 0, so elimination cannot start with this row and has to fetch the 3
        // from the next one.
        QTest::newRow("zero first pivot needs a row swap")
            << matrix({0, 2, 0, 1, 3, 0, 0, 0, 0, 0, 0, 4, 0, 1, 5, 0})
            << matrix({0, 1.0 / 3, 0, 0, 0.5, 0, -0.125, 0, -0.1, 0, 0.025, 0.2, 0, 0, 0.25, 0});
        QTest::newRow("dense")
            << matrix({2, 1, 1, 0, 4, 3, 3, 1, 8, 7, 9, 5, 6, 7, 9, 8})
            << matrix({2.25, -0.75, -0.25, 0.25, -3, 2.5, -0.5, 0, -0.5, -1, 1, -0.5, 1.5, -0.5, -0.5, 0.5});
        // A matrix of zeros is the answer for this input, and callers can tell it from a real
        // inverse.
        QTest::newRow("all-zero row has no inverse")
            << matrix({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}) << korm::Matrix44d::zero();
    }

    void inverseLU()
    {
        QFETCH(korm::Matrix44d, m);
        QFETCH(korm::Matrix44d, expected);

        const korm::Matrix44d inverse = korm::inverseLU(m);
        // An absolute tolerance, because many expected elements are 0, where a relative comparison
        // would reject the smallest rounding error.
        for (int i = 0; i < 16; ++i)
            QVERIFY2(std::abs(inverse[i] - expected[i]) < 1e-12, qPrintable(QString("element %1: %2 instead of %3")
                                                                                 .arg(i)
                                                                                 .arg(inverse[i])
                                                                                 .arg(expected[i])));
    }

    // Row 0 has the larger first element but, scaled by its largest one, the
    // smaller: pivoting on it unscaled cancels the 1 of row 1 and makes element
    // (0, 0) exactly 0. Compared relatively, as every element is tiny or 1.
    void inverseLUPivotsOnScaledRows()
    {
        // The upper left block has the determinant 10 - 1e22, about -1e22, which gives the
        // expected -1e-22, 1, 1e-22 and -1e-21. Scaled, the first elements are 10 / 1e22 = 1e-21
        // and 1 / 1 = 1, so row 1 has to be the pivot.
        const korm::Matrix44d m = matrix({10, 1e22, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const korm::Matrix44d expected = matrix({-1e-22, 1, 0, 0, 1e-22, -1e-21, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const korm::Matrix44d inverse = korm::inverseLU(m);
        // Where 0 is expected the tolerance is 0 too, so those elements must be exactly 0, and the
        // comparison has to be <= because 0 < 0 is false.
        for (int i = 0; i < 16; ++i)
            QVERIFY2(std::abs(inverse[i] - expected[i]) <= 1e-12 * std::abs(expected[i]),
                     qPrintable(QString("element %1: %2 instead of %3").arg(i).arg(inverse[i]).arg(expected[i])));
    }

    // A zero pivot is replaced rather than divided by: singular input stays finite.
    void inverseLUOfSingularMatrixIsFinite()
    {
        // Row 1 is twice row 0, so elimination leaves a zero pivot although no row is all zero.
        // The values are arbitrary then, and just their being finite is checked.
        const korm::Matrix44d m = matrix({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0});
        const korm::Matrix44d inverse = korm::inverseLU(m);
        for (int i = 0; i < 16; ++i)
            QVERIFY2(std::isfinite(inverse[i]), qPrintable(QString("element %1: %2").arg(i).arg(inverse[i])));
    }

    void parsePhotoTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");

        // The text names no time zone, so it is read as local time. An invalid QDateTime() stands
        // for a text that must be rejected.
        const QDateTime may27(QDate(2011, 5, 27), QTime(14, 3, 12), Qt::LocalTime);
        QTest::newRow("exif form") << "2011:05:27 14:03:12" << may27;
        // Pieces after the second are dropped, even a zone name: the result stays local time.
        QTest::newRow("extra pieces ignored") << "2011:05:27 14:03:12 UTC" << may27;
        QTest::newRow("default without blank") << "0.0" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("date only") << "2011:05:27" << QDateTime();
        QTest::newRow("empty time piece") << "2011:05:27 " << QDateTime();
        // The second blank makes the piece after the date empty, so the time is not found; a
        // leading blank does the same to the date.
        QTest::newRow("two blanks") << "2011:05:27  14:03:12" << QDateTime();
        QTest::newRow("leading blank") << " 2011:05:27 14:03:12" << QDateTime();
        QTest::newRow("dashes") << "2011-05-27 14:03:12" << QDateTime();
        // The form is right, but February has no 30th day, so the date must be rejected and not
        // rolled over into March.
        QTest::newRow("no such day") << "2011:02:30 14:03:12" << QDateTime();
        QTest::newRow("no such hour") << "2011:05:27 25:03:12" << QDateTime();
    }

    void parsePhotoTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);

        const QDateTime time = ::parsePhotoTime(text);
        QCOMPARE(time.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(time, expected);
            // Equality of QDateTime compares moments, so on a machine set to UTC a result marked
            // as UTC would pass the line above; the time specification is therefore checked
            // separately.
            QCOMPARE(time.timeSpec(), Qt::LocalTime);
        }
    }
};

TORVEX_REGISTER_TEST(TestPhotoMetadata);

#include "tst_PhotoMetadata.moc"
