// Numbers of the text mesh formats are read on a fast path for plain
// decimals; every value must be the one the general C-syntax reader gives.
#include "TestRegistry.h"

#include <korm/NumberText.h>
#include <wrap/ply/TextNumber.h>

#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

template <class T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Both parses of the token agree: where the general reader takes it, the
// value is the same to the bit.
template <class T>
bool agrees(const std::string &token)
{
    T general = 0, fast = 0;
    const bool taken = korm::readCNumber(token, general) == korm::NumberRead::Ok;
    const bool parsed = korm::parseNumber(token, fast);
    return !taken || (parsed && sameBits(general, fast));
}

}

class TestTextNumber : public QObject {
    Q_OBJECT
private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("token");
        for (const char *token :
             {"0", "-0", "-0.0", "3", "-12.5", "0.1", "0.3", "123456.7", "16777216", "16777217", "9999999", "99999999",
              "0.000000000001234", "00001.2500", "9007199254740992", "9007199254740993", "12345678901234567890123",
              "0.1000000000000000055511151231257827", "3.4028235e38", "1e-50", "1.", ".5", "+2", "1e3", "-", "", "1.2.3",
              "nan", "inf", "2x", "1.000000000000000000001"})
            QTest::newRow(token) << QString::fromLatin1(token);
    }

    void tokens()
    {
        QFETCH(QString, token);
        const std::string text = token.toStdString();
        QVERIFY(agrees<float>(text));
        QVERIFY(agrees<double>(text));
    }

    void plainDecimals()
    {
        QCOMPARE(korm::numberOrZero<float>("-12.5"), -12.5f);
        QCOMPARE(korm::numberOrZero<double>("0.1"), 0.1);
        QVERIFY(std::signbit(korm::numberOrZero<float>("-0")));
    }

    // Values as writers print them: %g, single and double round trips, integers.
    void sweep()
    {
        uint64_t state = 12345;
        char text[64];
        for (int i = 0; i < 100000; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double scale = double(int(state >> 59) - 16);
            const double value = double(int64_t(state >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52) * std::pow(10.0, scale);
            for (const char *format : {"%g", "%.7g", "%.9g", "%.17g", "%.4f", "%.0f"}) {
                std::snprintf(text, sizeof text, format, value);
                if (!agrees<float>(text) || !agrees<double>(text))
                    QFAIL(text);
            }
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(state >> 20));
            if (!agrees<float>(text) || !agrees<double>(text))
                QFAIL(text);
        }
    }
};

TORVEX_REGISTER_TEST(TestTextNumber);

#include "tst_TextNumber.moc"
