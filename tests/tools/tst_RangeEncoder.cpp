#include "TestRegistry.h"

#include <RangeDecoder.h>
#include <RangeEncoder.h>

#include <QTest>

#include <random>
#include <vector>

using namespace tessary;

namespace {

struct ModelShape {
    int symbols;
    quint32 limit;
};

// One coding step: a uniform value below 2^bits, a symbol of a model, or an
// index against a prediction.
struct Step {
    enum Kind { Uniform, Symbol, Index } kind;
    int parameter; // bits, model, or prediction
    qint32 value;
};

struct Script {
    std::vector<ModelShape> models;
    std::vector<Step> steps;
};

std::vector<FrequencyModel> makeModels(const Script &script)
{
    std::vector<FrequencyModel> models;
    for (const ModelShape &shape : script.models)
        models.emplace_back(shape.symbols, shape.limit);
    return models;
}

QByteArray encode(const Script &script)
{
    QByteArray stream;
    RangeEncoder encoder(stream);
    std::vector<FrequencyModel> models = makeModels(script);
    for (const Step &step : script.steps) {
        switch (step.kind) {
        case Step::Uniform:
            encoder.encodeUniform(quint32(step.value), quint32(1) << step.parameter);
            break;
        case Step::Symbol:
            encoder.encodeSymbol(models[size_t(step.parameter)], step.value);
            break;
        case Step::Index:
            encoder.encodeIndex(models[0], step.value, step.parameter);
            break;
        }
    }
    encoder.flush();
    return stream;
}

// Decodes the script's steps from stream; the first step that differs, or -1.
int firstMismatch(const Script &script, const QByteArray &stream, bool &failed)
{
    RangeDecoder decoder(stream.constData(), int(stream.size()));
    std::vector<FrequencyModel> models = makeModels(script);
    int mismatch = -1;
    for (size_t i = 0; i < script.steps.size() && mismatch < 0; ++i) {
        const Step &step = script.steps[i];
        qint32 value = 0;
        switch (step.kind) {
        case Step::Uniform:
            value = qint32(decoder.decodeUniform(quint32(1) << step.parameter));
            break;
        case Step::Symbol:
            value = decoder.decodeSymbol(models[size_t(step.parameter)]);
            break;
        case Step::Index:
            value = decoder.decodeIndex(models[0], step.parameter);
            break;
        }
        if (value != step.value)
            mismatch = int(i);
    }
    failed = decoder.failed();
    return mismatch;
}

// Symbols drawn with a strong bias towards the low ones, so that the models
// drift far from uniform before they halve.
int skewed(std::mt19937 &random, int symbols)
{
    std::geometric_distribution<int> pick(0.3);
    return std::min(pick(random), symbols - 1);
}

Script uniformBytes(int count)
{
    std::mt19937 random(1);
    Script script;
    for (int i = 0; i < count; ++i) {
        const int bits = i % 2 ? 8 : 16;
        script.steps.push_back({Step::Uniform, bits, qint32(random() % (1u << bits))});
    }
    return script;
}

// Model 0 the 18 index classes; 1 a colour-like model that halves at 20;
// 2 a wide model with many symbols; 3 a 3-symbol trie model.
Script mixed(int count, bool skew)
{
    std::mt19937 random(7);
    Script script;
    script.models = {{18, 65536}, {16, 20}, {1024, 65536}, {3, 65536}};
    for (int i = 0; i < count; ++i) {
        switch (random() % 4) {
        case 0: {
            const int bits = 1 + int(random() % 16);
            script.steps.push_back({Step::Uniform, bits, qint32(random() % (1u << bits))});
            break;
        }
        case 1: {
            const int model = 1 + int(random() % 3);
            const int symbols = script.models[size_t(model)].symbols;
            const int symbol = skew ? skewed(random, symbols) : int(random() % quint32(symbols));
            script.steps.push_back({Step::Symbol, model, symbol});
            break;
        }
        default: {
            const qint32 prediction = qint32(random() % 65536);
            const qint32 value = skew ? std::clamp(prediction + skewed(random, 40) - 20, 0, 65535)
                                      : qint32(random() % 65536);
            script.steps.push_back({Step::Index, prediction, value});
            break;
        }
        }
    }
    return script;
}

// Every magnitude class, at both ends of 16-bit indices.
Script indexExtremes()
{
    Script script;
    script.models = {{18, 65536}};
    for (const qint32 value : {0, 1, 2, 3, 4, 7, 8, 255, 256, 32767, 32768, 65535}) {
        script.steps.push_back({Step::Index, 0, value});
        script.steps.push_back({Step::Index, 65535, value});
        script.steps.push_back({Step::Index, value, value});
    }
    return script;
}

// One symbol over and over: the model's count of it passes the limit many
// times, and the range runs short of bottom with the top byte unsettled.
Script repeatedSymbol(int symbols, quint32 limit, int count)
{
    Script script;
    script.models = {{18, 65536}, {symbols, limit}};
    for (int i = 0; i < count; ++i)
        script.steps.push_back({Step::Symbol, 1, i % 97 == 0 ? symbols - 1 : 0});
    return script;
}

}

Q_DECLARE_METATYPE(Script)

class TestRangeEncoder : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Script>("script");
        QTest::newRow("nothing") << Script{};
        QTest::newRow("uniform bytes and 16-bit values") << uniformBytes(5000);
        QTest::newRow("mixed, uniform symbols") << mixed(40000, false);
        QTest::newRow("mixed, skewed symbols") << mixed(40000, true);
        QTest::newRow("index classes 0 to 17") << indexExtremes();
        QTest::newRow("narrow model halving at 20") << repeatedSymbol(4, 20, 3000);
        QTest::newRow("wide model halving at 65536") << repeatedSymbol(5, 65536, 200000);
    }

    // Every step decodes to its value, the decoder ends on the stream's last
    // byte, and a stream one byte short is caught as read past its end.
    void roundTrip()
    {
        QFETCH(Script, script);
        const QByteArray stream = encode(script);
        QVERIFY(stream.size() >= 4);
        bool failed = true;
        QCOMPARE(firstMismatch(script, stream, failed), -1);
        QVERIFY(!failed);
        firstMismatch(script, stream.left(stream.size() - 1), failed);
        QVERIFY(failed);
    }

    // The encoder's model learns: a stream of one likely symbol takes far less
    // than the 2.3 bits a fixed five-symbol model would spend on each.
    void adaptsToSkew()
    {
        const Script script = repeatedSymbol(5, 65536, 100000);
        QVERIFY(encode(script).size() < 100000 / 20);
    }
};

TORVEX_REGISTER_TEST(TestRangeEncoder);

#include "tst_RangeEncoder.moc"
