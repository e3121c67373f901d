/*
 * Decodes recorded compressed patches and compares the raw bytes that come out, then tests the
 * frequency model and the zigzag mapping on their own. Text files are parsed into records, and the
 * test rows carry either a file name or a stream with its layout and expected refusal. Successful
 * decodes go through verifyPatch(), which walks the output attribute by attribute. Refusals are
 * recognised by a debug message, so expectRefusal() has to run before the decode that triggers it.
 * The model tests need no files, as their expected counts follow from a few updates.
 */
#include "TestFiles.h"
#include "TestRegistry.h"

#include <FrequencyModel.h>
#include <PatchDecoder.h>
#include <Signature.h>
#include <Zigzag.h>

#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <array>
#include <memory>
#include <vector>

using tessary::FrequencyModel;
using tessary::Signature;

namespace {

// One stream of a file in tests/data/tessary: the stream's bytes, the vertex
// layout it is decoded for and what it must decode to (or the reason it is
// refused). A record starts at its "stream:" line; '#' lines are derivations.
struct StreamRecord {
    QByteArray stream;
    Signature vertex;
    QString reason;
    // The counts stay -1 when the record has no such line. verifyPatch() then fails, because a
    // 16-bit count read from a patch is never negative.
    int nvert = -1;
    int nface = -1;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<int, 3>> normals;
    std::vector<std::array<int, 4>> colours;
    std::vector<std::array<int, 3>> faces;
};

// Words beyond N are ignored and missing ones leave zeros, so a short line in a data file shows up
// as a wrong value and not as a parse error. A word that is no number also becomes 0.
template <class T, size_t N>
std::array<T, N> numbers(const QList<QByteArray> &words)
{
    std::array<T, N> values{};
    for (size_t i = 0; i < N && int(i) < words.size(); ++i)
        values[i] = T(words[qsizetype(i)].toDouble());
    return values;
}

// Works in a single pass: a "stream" line opens a record and the lines after it fill that record
// until the next one. Unknown keys and lines without a colon are passed over.
std::vector<StreamRecord> readRecords(const QString &name)
{
    std::vector<StreamRecord> records;
    const QByteArray text = TestFiles::fileBytes(QStringLiteral(TORVEX_TEST_DATA "/tessary/") + name);
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (line.startsWith('#') || colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Values must be separated by exactly one space. Two in a row produce an empty word, which
        // numbers() reads as 0 and which moves the later values one place along.
        const QList<QByteArray> words = value.split(' ');
        if (key == "stream") {
            records.emplace_back();
            // fromHex() skips characters that are not hex digits, so the bytes may be written with
            // spaces between them.
            records.back().stream = QByteArray::fromHex(value);
            continue;
        }
        // Fields ahead of the first stream line have no record to go to, and back() on an empty
        // vector would be undefined.
        if (records.empty())
            continue;
        StreamRecord &r = records.back();
        if (key == "vertex")
            r.vertex = Signature::vertex(words.contains("normal"), words.contains("colour"));
        else if (key == "reason")
            r.reason = QString::fromLatin1(value);
        else if (key == "nvert")
            r.nvert = value.toInt();
        else if (key == "nface")
            r.nface = value.toInt();
        else if (key == "position")
            r.positions.push_back(numbers<float, 3>(words));
        else if (key == "normal")
            r.normals.push_back(numbers<int, 3>(words));
        else if (key == "colour")
            r.colours.push_back(numbers<int, 4>(words));
        else if (key == "face")
            r.faces.push_back(numbers<int, 3>(words));
    }
    return records;
}

// Gives an empty record unless the file holds exactly one, so a missing file or a second stream
// line makes the calling test fail instead of checking the wrong data.
StreamRecord handStream(const QString &name)
{
    const std::vector<StreamRecord> records = readRecords(name);
    return records.size() == 1 ? records.front() : StreamRecord();
}

struct Decoded {
    std::unique_ptr<char[]> bytes;
    // Starts at -1 so that a 0 after a refusal proves the decoder wrote it.
    int size = -1;
};

// Takes ownership of the returned array, which is released with delete[]. A refusal leaves bytes
// null.
Decoded decode(const QByteArray &stream, const Signature &vertex, const Signature &face = Signature::face())
{
    Decoded d;
    d.bytes.reset(tessary::decodePatch(stream.constData(), int(stream.size()), vertex, face, d.size));
    return d;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// The test fails if the message does not arrive. The pattern covers the whole message, with the
// reason escaped to match literally, and allows the quotes that QDebug puts around a QString.
void expectRefusal(const QString &reason)
{
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^invalid compressed patch: \"?")
                                            + QRegularExpression::escape(reason) + QStringLiteral("\"?$")));
}

const char *const brokenStream = "the stream ends early or holds a code outside its model";

}

// Lets a Signature travel through QTest::addColumn() and QFETCH().
Q_DECLARE_METATYPE(Signature)

class TestPatchDecoder : public QObject {
    Q_OBJECT
private:
    // Every field of the raw layout against the record, at the offsets the
    // vertex signature gives (descriptors after the colour must be zero).
    static void verifyPatch(const Decoded &d, const StreamRecord &expected, const Signature &vertex)
    {
        // A failed check returns from this helper only, and the calling test carries on after it.
        QVERIFY(d.bytes);
        const char *p = d.bytes.get();
        const int nvert = expected.nvert, nface = expected.nface;
        // Comes before the reads below, since it shows that their offsets lie inside the buffer.
        // For example, 3 vertices of 18 bytes and 1 face of 6 bytes need 4 + 54 + 6 = 64 bytes.
        QCOMPARE(d.size, 4 + nvert * vertex.size() + nface * Signature::face().size());
        QCOMPARE(int(qFromLittleEndian<quint16>(p)), nvert);
        QCOMPARE(int(qFromLittleEndian<quint16>(p + 2)), nface);

        // The attributes are not interleaved: the positions of the whole patch come first, then
        // its normals, then its colours. This offset starts behind the two 16-bit counts and moves
        // on by one whole block at a time.
        int at = 4;
        // The record must have one entry per vertex before the loop indexes it by vertex number.
        QCOMPARE(int(expected.positions.size()), nvert);
        for (int v = 0; v < nvert; ++v)
            for (int k = 0; k < 3; ++k)
                QCOMPARE(qFromLittleEndian<float>(p + at + 12 * v + 4 * k), expected.positions[size_t(v)][size_t(k)]);
        at += nvert * vertex.attributeSize(Signature::Position);
        if (vertex.has(Signature::Normal)) {
            QCOMPARE(int(expected.normals.size()), nvert);
            for (int v = 0; v < nvert; ++v)
                for (int k = 0; k < 3; ++k)
                    QCOMPARE(int(qFromLittleEndian<qint16>(p + at + 6 * v + 2 * k)), expected.normals[size_t(v)][size_t(k)]);
            at += nvert * vertex.attributeSize(Signature::Normal);
        }
        if (vertex.has(Signature::Colour)) {
            QCOMPARE(int(expected.colours.size()), nvert);
            // The cast to quint8 matters where char is signed: a channel of 255 would otherwise
            // compare as -1.
            for (int v = 0; v < nvert; ++v)
                for (int k = 0; k < 4; ++k)
                    QCOMPARE(int(quint8(p[at + 4 * v + k])), expected.colours[size_t(v)][size_t(k)]);
            at += nvert * vertex.attributeSize(Signature::Colour);
        }
        // Computed from the full vertex size and not from the running offset, so the gap between
        // the two is exactly the space of the extra descriptors. With an odd vertex size and an
        // odd vertex count the faces start at an odd offset, which qFromLittleEndian() can read
        // from a pointer.
        const int faces = 4 + nvert * vertex.size();
        for (; at < faces; ++at)
            QCOMPARE(int(p[at]), 0);
        QCOMPARE(int(expected.faces.size()), nface);
        for (int f = 0; f < nface; ++f)
            for (int k = 0; k < 3; ++k)
                QCOMPARE(int(qFromLittleEndian<quint16>(p + faces + 6 * f + 2 * k)), expected.faces[size_t(f)][size_t(k)]);
    }

    // Kept out of the slots so that QTest does not run it as a test. Each file named here must
    // hold a single record, as handStream() requires.
    static void handStreamRows()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("one triangle") << "one_triangle.txt";
        QTest::newRow("two separate triangles") << "two_triangles.txt";
        QTest::newRow("point patch") << "point_patch.txt";
        QTest::newRow("colour channels of 0 bits") << "colour_zero_bits.txt";
        QTest::newRow("tetrahedron") << "tetrahedron.txt";
    }

private slots:
    void handStreams_data() { handStreamRows(); }

    // Streams worked out by hand from the coder's arithmetic, decoded for the
    // layout they were made for.
    void handStreams()
    {
        QFETCH(QString, file);
        const StreamRecord expected = handStream(file);
        QVERIFY(!expected.stream.isEmpty());
        verifyPatch(decode(expected.stream, expected.vertex), expected, expected.vertex);
    }

    // Vertex descriptors the stream does not carry only take space: they come
    // out zero, and faces after an odd vertex size are still written whole.
    void extraDescriptorsAreZero_data() { handStreamRows(); }
    void extraDescriptorsAreZero()
    {
        QFETCH(QString, file);
        const StreamRecord expected = handStream(file);
        Signature wider = expected.vertex;
        wider.attributes[3] = {1, 3};
        // Guards the test's own premise: the position, normal and colour strides of 12, 6 and 4
        // bytes are even, so the added descriptor has to make the sum odd.
        QVERIFY(wider.size() % 2 == 1);
        verifyPatch(decode(expected.stream, wider), expected, wider);
    }

    // A valid stream is read to its last byte, so any cut makes it end early.
    void truncated_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<Signature>("vertex");
        for (const char *file : {"one_triangle.txt", "two_triangles.txt", "point_patch.txt", "colour_zero_bits.txt",
                                 "tetrahedron.txt"}) {
            const StreamRecord r = handStream(QString::fromLatin1(file));
            // left() returns the whole stream when asked for at least its length, so a file listed
            // here needs a stream longer than 12 bytes for each row to be a real cut.
            for (int keep : {0, 3, 4, 12, int(r.stream.size()) / 2, int(r.stream.size()) - 1})
                QTest::addRow("%s cut to %d", file, keep) << r.stream.left(keep) << r.vertex;
        }
    }

    void truncated()
    {
        QFETCH(QByteArray, stream);
        QFETCH(Signature, vertex);
        expectRefusal(QString::fromLatin1(brokenStream));
        const Decoded d = decode(stream, vertex);
        QVERIFY(!d.bytes);
        QCOMPARE(d.size, 0);
    }

    // A negative size reads nothing.
    void negativeSize()
    {
        const QByteArray stream = handStream(QStringLiteral("one_triangle.txt")).stream;
        expectRefusal(QString::fromLatin1(brokenStream));
        // Calls the decoder directly because decode() passes the stream's real length. The -1
        // start value shows that the size is reset to 0.
        int patchSize = -1;
        QVERIFY(!tessary::decodePatch(stream.constData(), -1, Signature::vertex(true, false), Signature::face(),
                                      patchSize));
        QCOMPARE(patchSize, 0);
    }

    void invalidStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<Signature>("vertex");
        QTest::addColumn<QString>("reason");
        const std::vector<StreamRecord> records = readRecords(QStringLiteral("invalid_streams.txt"));
        // Catches a data file that is missing or no longer parses, which would otherwise quietly
        // shrink the test to the row added at the end.
        QVERIFY(records.size() >= 10);
        for (const StreamRecord &r : records)
            QTest::addRow("%s: %s", qPrintable(r.reason), qPrintable(hex(r.stream.left(8))))
                << r.stream << r.vertex << r.reason;
        // The two separate triangles carry normal bits 0, which a file with
        // normals cannot use.
        QTest::newRow("normal bits 0 with normals") << handStream(QStringLiteral("two_triangles.txt")).stream
                                                    << Signature::vertex(true, false)
                                                    << QStringLiteral("unusable normal bits");
    }

    void invalidStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(Signature, vertex);
        QFETCH(QString, reason);
        expectRefusal(reason);
        QVERIFY(!decode(stream, vertex).bytes);
    }

    // Layouts the decoder cannot fill are refused before the stream is read.
    void unfillableLayouts_data()
    {
        QTest::addColumn<Signature>("vertex");
        QTest::addColumn<Signature>("face");
        // Each layout below copies a regular one and changes a single descriptor, so the refusal
        // can be pinned on that change.
        const Signature plain = Signature::vertex(true, false);
        Signature twoFloats = plain;
        twoFloats.attributes[Signature::Position] = {Signature::f32Type, 2};
        Signature integerPositions = plain;
        integerPositions.attributes[Signature::Position] = {5, 3};
        Signature floatNormals = plain;
        floatNormals.attributes[Signature::Normal] = {Signature::f32Type, 3};
        Signature rgbColours = Signature::vertex(false, true);
        rgbColours.attributes[Signature::Colour] = {Signature::u8Type, 3};
        Signature wideFaces = Signature::face();
        wideFaces.attributes[Signature::Indices] = {6, 3};
        Signature facesWithMore = Signature::face();
        facesWithMore.attributes[1] = {1, 1};
        QTest::newRow("positions of 2 f32") << twoFloats << Signature::face();
        QTest::newRow("positions of 3 s32") << integerPositions << Signature::face();
        QTest::newRow("normals of 3 f32") << floatNormals << Signature::face();
        QTest::newRow("colours of 3 bytes") << rgbColours << Signature::face();
        QTest::newRow("faces of 3 u32") << plain << wideFaces;
        QTest::newRow("faces with another descriptor") << plain << facesWithMore;
    }

    void unfillableLayouts()
    {
        QFETCH(Signature, vertex);
        QFETCH(Signature, face);
        expectRefusal(QStringLiteral("the decoder cannot fill the file's vertex or face layout"));
        QVERIFY(!decode(handStream(QStringLiteral("one_triangle.txt")).stream, vertex, face).bytes);
    }

    // A file without a face layout holds point patches only.
    void noFaceLayout()
    {
        const StreamRecord points = handStream(QStringLiteral("point_patch.txt"));
        const Decoded d = decode(points.stream, points.vertex, Signature());
        // verifyPatch() still measures faces with Signature::face(), which adds nothing as long as
        // the record's face count is 0.
        verifyPatch(d, points, points.vertex);

        const StreamRecord triangle = handStream(QStringLiteral("one_triangle.txt"));
        expectRefusal(QStringLiteral("faces in a file without face indices"));
        QVERIFY(!decode(triangle.stream, triangle.vertex, Signature()).bytes);
    }
};

class TestFrequencyModel : public QObject {
    Q_OBJECT
private slots:
    // Sixteen updates bring a 4-symbol model's total to 20: at limit 20 the
    // counts halve (c / 2 + 1), at 65536 they keep growing.
    void halving_data()
    {
        QTest::addColumn<quint32>("limit");
        QTest::addColumn<QList<quint32>>("frequencies");
        QTest::addColumn<quint32>("total");
        // Counts start at 1 each, a total of 4. The sixteenth update makes them 1, 17, 1, 1 with
        // total 20, and halving gives 17 / 2 + 1 = 9 and 1 / 2 + 1 = 1, so the total drops to 12.
        QTest::newRow("limit 20") << 20u << QList<quint32>{1, 9, 1, 1} << 12u;
        QTest::newRow("limit 65536") << 65536u << QList<quint32>{1, 17, 1, 1} << 20u;
    }

    void halving()
    {
        QFETCH(quint32, limit);
        QFETCH(QList<quint32>, frequencies);
        QFETCH(quint32, total);
        FrequencyModel model(4, limit);
        for (int i = 0; i < 16; ++i)
            model.update(1);
        QCOMPARE(model.total(), total);
        // Running sum of the frequencies before symbol s, which is where its range has to begin.
        quint32 start = 0;
        for (int s = 0; s < 4; ++s) {
            QCOMPARE(model.frequency(s), frequencies[s]);
            QCOMPARE(model.start(s), start);
            quint32 foundStart = 0, foundFrequency = 0;
            QCOMPARE(model.find(start, 1, foundStart, foundFrequency), s);
            QCOMPARE(model.find(start + frequencies[s] - 1, 1, foundStart, foundFrequency), s);
            // Offsets in units of 3: the symbol's range is 3 start .. 3 (start + frequency) - 1.
            QCOMPARE(model.find(3 * start, 3, foundStart, foundFrequency), s);
            // In the limit 20 row symbol 1 has start 1 and frequency 9, so its scaled range is 3
            // to 29, and 29 / 3 = 9 is still its last unscaled offset.
            QCOMPARE(model.find(3 * (start + frequencies[s]) - 1, 3, foundStart, foundFrequency), s);
            QCOMPARE(foundStart, start);
            QCOMPARE(foundFrequency, frequencies[s]);
            start += frequencies[s];
        }
        quint32 unused = 0;
        // The total is the first offset past the last symbol, so no symbol owns it. Scaled by 3,
        // the limit 20 row asks for 36.
        QCOMPARE(model.find(total, 1, unused, unused), -1);
        QCOMPARE(model.find(3 * total, 3, unused, unused), -1);
    }

    // A model with more symbols than its limit halves at every update, so no
    // count gets past 2.
    void moreSymbolsThanLimit()
    {
        // The total starts at 32, already over the limit. The first update makes count 10 equal 2
        // and halving keeps it at 2 / 2 + 1 = 2. Later ones raise it to 3, which halves to 3 / 2 +
        // 1 = 2 again, so the total returns to 33.
        FrequencyModel model(32, 20);
        for (int i = 0; i < 3; ++i)
            model.update(10);
        QCOMPARE(model.frequency(10), 2u);
        QCOMPARE(model.frequency(9), 1u);
        QCOMPARE(model.total(), 33u);
    }

    void zigzag_data()
    {
        // Even symbols stand for value * 2 and odd ones for -2 * value - 1, so 3 is -2 and 65535
        // is -32768. Each row is checked in both directions.
        QTest::addColumn<quint32>("symbol");
        QTest::addColumn<qint32>("value");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("1") << 1u << -1;
        QTest::newRow("2") << 2u << 1;
        QTest::newRow("3") << 3u << -2;
        QTest::newRow("4") << 4u << 2;
        QTest::newRow("65535") << 65535u << -32768;
        QTest::newRow("largest") << 0xFFFFFFFEu << 0x7FFFFFFF;
        // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest
        // value cannot be had by negating a literal of that type.
        QTest::newRow("most negative") << 0xFFFFFFFFu << qint32(-0x7FFFFFFF - 1);
    }

    void zigzag()
    {
        QFETCH(quint32, symbol);
        QFETCH(qint32, value);
        QCOMPARE(tessary::zigzagValue(symbol), value);
        QCOMPARE(tessary::zigzagSymbol(value), symbol);
    }
};

TORVEX_REGISTER_TEST(TestPatchDecoder);
TORVEX_REGISTER_TEST(TestFrequencyModel);
#include "tst_PatchDecoder.moc"
