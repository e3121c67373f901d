#include "PatchShapes.h"
#include "TestRegistry.h"

#include <PatchDecoder.h>
#include <PatchEncoder.h>
#include <RawPatch.h>
#include <TessaryCheck.h>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace tessary;

Q_DECLARE_METATYPE(tessary::RawPatch)
Q_DECLARE_METATYPE(tessary::PatchQuantisation)

namespace {

PatchQuantisation quantisation(int positionBits, int normalBits = 10, int colourBits = 8)
{
    PatchQuantisation q;
    q.positionBits = positionBits;
    q.normalBits = normalBits;
    q.colourBits = {colourBits, colourBits, colourBits};
    return q;
}

// The stream through the viewer's decoder, back in the raw layout.
bool decode(const RawPatch &input, const EncodedPatch &encoded, RawPatch &decoded)
{
    const Signature vertex = input.vertexSignature();
    int size = 0;
    const std::unique_ptr<char[]> bytes(
        decodePatch(encoded.stream.constData(), int(encoded.stream.size()), vertex, RawPatch::faceSignature(), size));
    return bytes && size == rawPatchBytes(encoded.nvert, int(encoded.faces.size() / 3), vertex, RawPatch::faceSignature())
           && RawPatch::fromBytes(bytes.get(), size, vertex, RawPatch::faceSignature(), decoded);
}

// The least of a face's three turns, which keep its winding.
std::array<quint16, 3> turned(const quint16 *f)
{
    return std::min({std::array<quint16, 3>{f[0], f[1], f[2]}, std::array<quint16, 3>{f[1], f[2], f[0]},
                     std::array<quint16, 3>{f[2], f[0], f[1]}});
}

std::vector<std::array<quint16, 3>> sortedFaces(const std::vector<quint16> &faces, const std::vector<quint16> *map)
{
    std::vector<std::array<quint16, 3>> result;
    for (size_t f = 0; f < faces.size(); f += 3) {
        quint16 face[3] = {faces[f], faces[f + 1], faces[f + 2]};
        if (map)
            for (quint16 &v : face)
                v = (*map)[v];
        result.push_back(turned(face));
    }
    std::sort(result.begin(), result.end());
    return result;
}

// x and y within one step of m bits (the decoder truncates), z of the same
// sign and as close as x and y allow: z² moves by at most 2Δ + Δ².
bool normalClose(const qint16 *target, const qint16 *decoded, int bits)
{
    const double unit = 32767.0;
    const double step = unit / double(1 << (bits - 1)) + 1;
    for (int k = 0; k < 2; ++k)
        if (std::fabs(double(decoded[k]) - target[k]) > step)
            return false;
    const double delta = std::sqrt(2.0) * step / unit;
    const double zTolerance = std::sqrt(2 * delta + delta * delta) * unit + 2;
    return (target[2] < 0 ? decoded[2] <= 0 : decoded[2] >= 0) && std::fabs(double(decoded[2]) - target[2]) <= zTolerance;
}

// What is wrong with the first input vertex whose decoded position is more
// than a quantisation step off, or whose colour or normal is not its own cut
// to the stream's bits; empty when every vertex is right. Merged vertices take
// the attributes of the first of them.
QString wrongVertex(const RawPatch &patch, const PatchQuantisation &settings, const EncodedPatch &encoded,
                    const RawPatch &decoded)
{
    const double step = std::ldexp(1.0, encoded.exponent + 1 - settings.positionBits);
    std::vector<bool> seen(size_t(encoded.nvert), false);
    for (int v = 0; v < patch.vertexCount(); ++v) {
        const int d = encoded.vertexOrder[size_t(v)];
        for (int k = 0; k < 3; ++k)
            if (std::fabs(decoded.positions[size_t(3 * d + k)] - patch.positions[size_t(3 * v + k)]) > step)
                return QStringLiteral("position of vertex %1").arg(v);
        if (seen[size_t(d)])
            continue;
        seen[size_t(d)] = true;
        for (int c = 0; c < 3 && patch.hasColours(); ++c) {
            const int bits = settings.colourBits[size_t(c)];
            if (decoded.colours[size_t(4 * d + c)] != (patch.colours[size_t(4 * v + c)] >> (8 - bits)) << (8 - bits))
                return QStringLiteral("colour of vertex %1").arg(v);
        }
        if (patch.hasColours() && decoded.colours[size_t(4 * d + 3)] != 255)
            return QStringLiteral("alpha of vertex %1").arg(v);
        if (patch.hasNormals()
            && !normalClose(&patch.normals[size_t(3 * v)], &decoded.normals[size_t(3 * d)], settings.normalBits))
            return QStringLiteral("normal of vertex %1").arg(v);
    }
    return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }) ? QString()
                                                                          : QStringLiteral("a decoded vertex of none");
}

}

class TestPatchEncoder : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<RawPatch>("patch");
        QTest::addColumn<PatchQuantisation>("settings");
        QTest::addColumn<int>("vertices"); // decoded vertices; -1: as many as the patch has

        const float origin[3] = {0, 0, 0};
        const float away[3] = {1000.5f, -250.25f, 3.0f};
        QTest::newRow("grid") << PatchShapes::grid(20, 15) << quantisation(16) << -1;
        QTest::newRow("closed sphere") << PatchShapes::sphere(4, 5.0f, away) << quantisation(18) << -1;
        QTest::newRow("most position bits") << PatchShapes::sphere(2, 1.0f, origin) << quantisation(21, 15) << -1;
        QTest::newRow("few normal bits") << PatchShapes::sphere(3, 2.0f, origin) << quantisation(14, 3) << -1;
        QTest::newRow("point patch") << PatchShapes::points(500) << quantisation(16) << -1;
        QTest::newRow("one point") << PatchShapes::points(1) << quantisation(12) << -1;
        QTest::newRow("one triangle") << PatchShapes::twoTriangles() << quantisation(8) << -1;
        QTest::newRow("colour bits 0") << PatchShapes::points(200) << quantisation(16, 10, 0) << -1;
        QTest::newRow("colour bits 1") << PatchShapes::withoutNormals(PatchShapes::grid(9, 9)) << quantisation(16, 10, 1)
                                       << -1;
        QTest::newRow("colour bits 5") << PatchShapes::sphere(3, 1.0f, away) << quantisation(16, 8, 5) << -1;
        QTest::newRow("two separate triangles") << PatchShapes::twoTriangles() << quantisation(10) << -1;
        QTest::newRow("non-manifold and flipped faces") << PatchShapes::nonManifold() << quantisation(12) << -1;
        QTest::newRow("grid with flipped faces")
            << PatchShapes::withoutColours(PatchShapes::flippedGrid(12, 7)) << quantisation(16) << -1;
        QTest::newRow("few vertices, many faces") << PatchShapes::soup(5, 400) << quantisation(10) << -1;
        QTest::newRow("triangle soup") << PatchShapes::soup(300, 2000) << quantisation(12) << -1;
        QTest::newRow("split vertices merged") << PatchShapes::splitVertices(6, 5) << quantisation(12) << 7 * 6;
        QTest::newRow("no position bits: one vertex") << PatchShapes::withoutNormals(PatchShapes::grid(2, 2))
                                                      << quantisation(0) << 1;
        QTest::newRow("no attributes") << PatchShapes::withoutColours(PatchShapes::withoutNormals(PatchShapes::grid(5, 3)))
                                       << quantisation(16) << -1;
        QTest::newRow("most faces") << PatchShapes::grid(181, 181) << quantisation(16, 10, 5) << -1;
        QTest::newRow("most vertices") << PatchShapes::points(65535) << quantisation(21, 8, 4) << -1;
    }

    // The decoder rebuilds what the encoder says it will: its vertex count and
    // face list exactly; every position within one quantisation step of its
    // input vertex; colours cut to their bits; normals within a step.
    void roundTrip()
    {
        QFETCH(RawPatch, patch);
        QFETCH(PatchQuantisation, settings);
        QFETCH(int, vertices);

        PatchEncoder encoder(settings);
        EncodedPatch encoded;
        QVERIFY2(encoder.encode(patch, encoded), qPrintable(encoder.errorString()));
        QCOMPARE(encoded.nvert, vertices < 0 ? patch.vertexCount() : vertices);
        QCOMPARE(int(encoded.vertexOrder.size()), patch.vertexCount());
        RawPatch decoded;
        QVERIFY(decode(patch, encoded, decoded));
        QCOMPARE(decoded.vertexCount(), encoded.nvert);
        QCOMPARE(decoded.faces, encoded.faces);
        // The same triangles, winding kept, in decoded indices.
        QVERIFY(sortedFaces(encoded.faces, nullptr) == sortedFaces(patch.faces, &encoded.vertexOrder));

        QCOMPARE(wrongVertex(patch, settings, encoded, decoded), QString());
    }

    // The cube is the smallest power-of-two one that holds the positions from
    // an anchor on its own grid, as long as the anchor stays exact in a float.
    void smallestCube_data()
    {
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<int>("exponent");

        QTest::newRow("0 to 1") << 0.0f << 1.0f << -1;
        QTest::newRow("0.75 to 1.25 fits a quarter grid") << 0.75f << 1.25f << -2;
        QTest::newRow("0.9 to 1.1 straddles a sixteenth") << 0.9f << 1.1f << -3;
        QTest::newRow("-3 to -1") << -3.0f << -1.0f << 0;
        QTest::newRow("one point at 3") << 3.0f << 3.0f << -21;
        QTest::newRow("a millimetre a kilometre out") << 1.0e6f << 1.0e6f + 0.001f << -3;
    }

    void smallestCube()
    {
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(int, exponent);

        RawPatch patch;
        patch.positions = {low, low, low, high, low, high};
        EncodedPatch encoded;
        QVERIFY(PatchEncoder(quantisation(16)).encode(patch, encoded));
        QCOMPARE(encoded.exponent, exponent);
    }

    // Every edge symbol turns up on ordinary meshes: the grid, listed from a
    // corner, grows a front that crosses it and runs into the border (0, 2, 4);
    // the sphere's front turns at the octahedron's corners and closes the last
    // hole on both neighbours (0 to 3).
    void edgeSymbols()
    {
        const float origin[3] = {0, 0, 0};
        const RawPatch meshes[] = {PatchShapes::grid(30, 30), PatchShapes::sphere(5, 1.0f, origin)};
        const std::vector<int> expected[] = {{0, 2, 4}, {0, 1, 2, 3}};
        std::array<int, FaceStatistics::edgeSymbolCount> total{};
        for (int m = 0; m < 2; ++m) {
            EncodedPatch encoded;
            QVERIFY(PatchEncoder(quantisation(16)).encode(meshes[m], encoded));
            QCOMPARE(encoded.statistics.components, 1);
            for (const int symbol : expected[m])
                QVERIFY2(encoded.statistics.edgeSymbols[size_t(symbol)] > 0,
                         qPrintable(QStringLiteral("mesh %1 symbol %2").arg(m).arg(symbol)));
            for (int symbol = 0; symbol < FaceStatistics::edgeSymbolCount; ++symbol)
                total[size_t(symbol)] += encoded.statistics.edgeSymbols[size_t(symbol)];
        }
        QVERIFY(std::all_of(total.begin(), total.end(), [](int count) { return count > 0; }));
    }

    // Patches and settings the stream cannot carry are refused with a reason.
    void refused_data()
    {
        QTest::addColumn<RawPatch>("patch");
        QTest::addColumn<PatchQuantisation>("settings");

        const RawPatch grid = PatchShapes::grid(3, 3);
        QTest::newRow("no vertices") << RawPatch{} << quantisation(16);
        RawPatch broken = grid;
        broken.positions[4] = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("position not finite") << broken << quantisation(16);
        broken = grid;
        broken.positions[2] = 3.0e38f;
        broken.positions[5] = -3.0e38f;
        QTest::newRow("positions beyond a float cube") << broken << quantisation(16);
        broken = grid;
        broken.faces[7] = quint16(grid.vertexCount());
        QTest::newRow("face index out of range") << broken << quantisation(16);
        broken = grid;
        broken.normals.pop_back();
        QTest::newRow("normals short") << broken << quantisation(16);
        broken = grid;
        broken.faces.pop_back();
        QTest::newRow("part of a face") << broken << quantisation(16);
        QTest::newRow("22 position bits") << grid << quantisation(22);
        QTest::newRow("0 normal bits") << grid << quantisation(16, 0);
        QTest::newRow("16 normal bits") << grid << quantisation(16, 16);
        QTest::newRow("9 colour bits") << grid << quantisation(16, 10, 9);
    }

    void refused()
    {
        QFETCH(RawPatch, patch);
        QFETCH(PatchQuantisation, settings);
        PatchEncoder encoder(settings);
        EncodedPatch encoded;
        QVERIFY(!encoder.encode(patch, encoded));
        QVERIFY(!encoder.errorString().isEmpty());
    }

    // One encoder serves many patches: nothing of one leaks into the next.
    void reused()
    {
        const float origin[3] = {0, 0, 0};
        PatchEncoder encoder(quantisation(16));
        EncodedPatch first, again, other;
        const RawPatch sphere = PatchShapes::sphere(3, 1.0f, origin);
        QVERIFY(encoder.encode(sphere, first));
        QVERIFY(encoder.encode(PatchShapes::grid(8, 3), other));
        QVERIFY(encoder.encode(sphere, again));
        QCOMPARE(again.stream, first.stream);
        QVERIFY(other.stream != first.stream);
    }

};

TORVEX_REGISTER_TEST(TestPatchEncoder);

#include "tst_PatchEncoder.moc"
