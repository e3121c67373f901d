// Numbers in attribute texts read in C syntax whatever their length: a long
// decimal expansion is one number, rounded as a whole.
#include "TestRegistry.h"

#include <korm/NumberText.h>

#include <QTest>

#include <cmath>
#include <cstring>

namespace {

QString zeros(int count)
{
    return QString(count, u'0');
}

}

class tst_NumberText : public QObject {
    Q_OBJECT

private slots:
    void toReal_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<double>("expected");

        QTest::newRow("short") << "1.25" << 1.25;
        QTest::newRow("63 characters") << "1.25" + zeros(59) << 1.25;
        // This row and the one before lie on either side of a length of 64 and must read alike.
        QTest::newRow("64 characters") << "1.25" + zeros(60) << 1.25;
        QTest::newRow("pi to a hundred places")
            << "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679"
            << 3.141592653589793;
        // 2^53 + 1 lies halfway between two doubles; a digit far behind breaks the tie upwards.
        QTest::newRow("tie broken a thousand places on") << "9007199254740993." + zeros(1000) + "1" << 9007199254740994.0;
        // Without a later digit the tie is exact and goes to the even neighbour, 2^53.
        QTest::newRow("tie kept") << "9007199254740993." + zeros(1000) << 9007199254740992.0;
        QTest::newRow("many leading zeros") << zeros(500) + "3.5" << 3.5;
        QTest::newRow("negative with a long fraction") << "-0.5" + zeros(200) << -0.5;
        // The digits alone are beyond a double's range; the exponent has to be applied before the
        // range is judged.
        QTest::newRow("exponent after long digits") << "1" + zeros(400) + "e-400" << 1.0;
        QTest::newRow("a million digits") << "1." + zeros(1000000) << 1.0;
        QTest::newRow("long, surrounded by blanks") << "  2.5" + zeros(100) + "  " << 2.5;
        QTest::newRow("long with a plus sign") << "+7." + zeros(100) << 7.0;
        // One bad character at the end spoils the whole piece: the result is 0, not the 2.5 read
        // so far.
        QTest::newRow("long, malformed at the end") << "2.5" + zeros(100) + "x" << 0.0;
        QTest::newRow("long, with a non-ASCII digit") << "2.5" + zeros(100) + QChar(0x0661) << 0.0;
        // 1e400 exceeds a double's range and gives 0, not infinity.
        QTest::newRow("long, beyond the range") << "1" + zeros(400) << 0.0;
    }

    void toReal()
    {
        QFETCH(QString, piece);
        QFETCH(double, expected);
        QCOMPARE(korm::toReal(piece), expected);
        // Reads the piece again as the second in a list. In the row with surrounding blanks this
        // also shows that runs of blanks make no empty pieces, or index 1 would not find the
        // number.
        QCOMPARE(korm::realAt(korm::blankSeparated(QStringLiteral("9 ") + piece), 1), expected);
    }

    void toInt_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("expected");

        QTest::newRow("short") << "42" << 42;
        QTest::newRow("64 characters") << zeros(62) + "42" << 42;
        QTest::newRow("a thousand leading zeros") << zeros(1000) + "42" << 42;
        QTest::newRow("negative") << "-" + zeros(100) + "7" << -7;
        // A value too large for an int gives 0 and is not clamped.
        QTest::newRow("long, beyond the range") << "1" + zeros(100) << 0;
        QTest::newRow("long, not an integer") << zeros(100) + "1.5" << 0;
    }

    void toInt()
    {
        QFETCH(QString, piece);
        QFETCH(int, expected);
        QCOMPARE(korm::toInt(piece), expected);
    }

    // Short where six digits already say the float, longer only where needed.
    void formatRealExact_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5f << "0.5";
        QTest::newRow("six digits") << 123.457f << "123.457";
        // Six digits, 0.333333, would read back as a different float, so eight are written.
        QTest::newRow("a third") << 1.0f / 3 << "0.33333334";
        QTest::newRow("large") << 5112345.5f << "5112345.5";
        QTest::newRow("tiny") << 1e-7f << "1e-07";
        // Equal to zero, and no product with it differs.
        QTest::newRow("negative zero") << -0.0f << "0";
    }
    void formatRealExact()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(korm::formatRealExact(value), text);
    }

    // Floats spread over every exponent read back bit for bit.
    void formatRealExactReadsBack()
    {
        int checked = 0;
        // The counter is 64 bits wide because a 32-bit one would wrap and never pass the end. The
        // step gives about 107000 patterns. It does not land on 0x80000000, negative zero, whose
        // text "0" would come back without the sign bit.
        for (quint64 bits = 0; bits <= 0xFFFFFFFFu; bits += 40009) {
            const quint32 pattern = quint32(bits);
            float value = 0;
            std::memcpy(&value, &pattern, sizeof value);
            // Infinities and NaNs make up one pattern in 256, which leaves enough for the count
            // checked at the end.
            if (!std::isfinite(value))
                continue;
            const QString text = korm::formatRealExact(value);
            const float back = float(korm::toReal(text));
            // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
            QVERIFY2(std::memcmp(&back, &value, sizeof value) == 0, qPrintable(text));
            ++checked;
        }
        QVERIFY(checked > 100000);
    }
};

TORVEX_REGISTER_TEST(tst_NumberText);

#include "tst_NumberText.moc"
