// The geometry library's PLY writer: header blocks chosen by the capability
// mask, ASCII and binary records, faces and edges.
#include "TestRegistry.h"

#include <wrap/ply/export_PLY.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdint>

using namespace korm::ply;

namespace {

// Interleaved record: all attributes of a vertex sit in one struct, so a single stride,
// sizeof(FullVertex), serves every column.
struct FullVertex {
    float p[3], n[3];
    std::int32_t flags;
    std::uint8_t c[4];
    float quality, radius, uv[2];
};

// Apart from 1e-7f the floats are exact binary fractions, so their text and bytes are predictable;
// 1e-7f brings out exponent notation, and the flags value -1 gives four ff bytes.
const FullVertex vertices[2] = {{{1, 2, 3}, {0, 0, 1}, 7, {10, 20, 30, 40}, 0.5f, 2, {0.25f, 0.75f}},
                                {{-1.5f, 0, 1e-7f}, {1, 0, 0}, -1, {255, 0, 1, 2}, -3, 0.125f, {1, 0}}};
// Indices must stay below the vertex count of two, hence the repeated 0 in this three-cornered
// face.
const std::int32_t face[3] = {0, 1, 0};
// Running from 1 to 0 makes swapped ends visible in the output.
const std::int32_t edge[2] = {1, 0};

// The pointer must be to the member inside vertices[0]; the same member of the next vertex lies
// sizeof(FullVertex) bytes further on.
template <class T, int N>
Column<T, N> column(const void *first)
{
    return {first, sizeof(FullVertex)};
}

// Both vertices with every capability, one face and one edge.
MeshView fullMesh()
{
    // The view refers to the file-scope arrays and copies no vertex data, so it stays valid after
    // being returned by value.
    MeshView m;
    m.vertexCount = 2;
    m.position = column<float, 3>(vertices[0].p);
    m.normal = column<float, 3>(vertices[0].n);
    m.flags = column<std::int32_t, 1>(&vertices[0].flags);
    m.color = column<std::uint8_t, 4>(vertices[0].c);
    m.quality = column<float, 1>(&vertices[0].quality);
    m.radius = column<float, 1>(&vertices[0].radius);
    m.texCoord = column<float, 2>(vertices[0].uv);
    m.faces = face;
    m.faceCount = 1;
    m.edges = edge;
    m.edgeCount = 1;
    return m;
}

// Expected header pieces, joined in file order by header_data(). This one fixes the ASCII format
// and two vertices, so it suits only text headers of fullMesh().
const char *const start = "ply\nformat ascii 1.0\ncomment KORMLIB generated\nelement vertex 2\n"
                          "property float x\nproperty float y\nproperty float z\n";
const char *const normal = "property float nx\nproperty float ny\nproperty float nz\n";
const char *const color = "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
const char *const faces = "element face 1\nproperty list uchar int vertex_indices\n";
const char *const edges = "element edge 1\nproperty int vertex1\nproperty int vertex2\n";

}

class tst_export_PLY : public QObject {
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void asciiRecords();
    void binaryRecords();
    void cannotCreate();
};

void tst_export_PLY::header_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("withNormals");
    QTest::addColumn<bool>("withEdges");
    QTest::addColumn<QByteArray>("expected");

    // The left operand has to be a QByteArray because two char pointers cannot be added.
    const QByteArray all = QByteArray(start) + normal + "property int flags\n" + color + "property float quality\n"
                         + "property float radius\n" + "property float texture_u\nproperty float texture_v\n" + faces
                         + edges + "end_header\n";
    // The mask names the bits in another order than the expected blocks, and leaves out Coord
    // although x, y and z are still expected.
    QTest::newRow("every capability, in order") << (Flags | Color | Quality | Normal | TexCoord | Radius) << true
                                                << true << all;
    // The mesh also has normals, flags and quality here, but the mask drops them; faces and edges
    // appear without being named in it.
    QTest::newRow("colour only") << (Coord | Color) << true << true
                                 << QByteArray(start) + color + faces + edges + "end_header\n";
    // A mask bit alone is not enough: with the normal column cleared, no nx, ny, nz lines may
    // appear.
    QTest::newRow("selected but absent") << (Coord | Normal) << false << false
                                         << QByteArray(start) + faces + "end_header\n";
}

void tst_export_PLY::header()
{
    QFETCH(int, mask);
    QFETCH(bool, withNormals);
    QFETCH(bool, withEdges);
    QFETCH(QByteArray, expected);

    MeshView m = fullMesh();
    if (!withNormals)
        m.normal = {};
    // The edge pointer stays set, so the count alone has to suppress the edge element.
    if (!withEdges)
        m.edgeCount = 0;
    QCOMPARE(QByteArray::fromStdString(plyHeader(m, mask, false)), expected);
}

void tst_export_PLY::asciiRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ply"));
    QCOMPARE(export_PLY(path, fullMesh(), Normal | Color | TexCoord, false), int(Ok));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // "end_header\n" is 11 characters long, so the body starts right behind it.
    const QByteArray body = text.mid(text.indexOf("end_header\n") + 11);
    // Each vertex line holds position, normal, colour and texture coordinates, whatever the order
    // of the mask bits; flags, quality and radius were not selected. The face line starts with its
    // corner count.
    QCOMPARE(body, QByteArray("1 2 3 0 0 1 10 20 30 40 0.25 0.75\n"
                              "-1.5 0 1e-07 1 0 0 255 0 1 2 1 0\n"
                              "3 0 1 0\n"
                              "1 0\n"));
}

void tst_export_PLY::binaryRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ply"));
    QCOMPARE(export_PLY(path, fullMesh(), Flags | Quality, true), int(Ok));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("ply\nformat binary_little_endian 1.0\n"));
    const QByteArray body = bytes.mid(bytes.indexOf("end_header\n") + 11);
    // x y z flags quality per vertex, then the face (count byte and three ints) and the edge.
    const QByteArray expected = QByteArray::fromHex("0000803f 00000040 00004040 07000000 0000003f"
                                                    "0000c0bf 00000000 95bfd633 ffffffff 000040c0"
                                                    "03 00000000 01000000 00000000"
                                                    "01000000 00000000");
    // Each vertex takes 20 bytes, the face 13 and the edge 8, 61 in all with no padding. Comparing
    // hex text makes a mismatch readable.
    QCOMPARE(body.toHex(' '), expected.toHex(' '));
}

void tst_export_PLY::cannotCreate()
{
    QTemporaryDir dir;
    // The parent folders do not exist, and the writer is expected to report that, not create them.
    QCOMPARE(export_PLY(dir.filePath(QStringLiteral("no/such/folder.ply")), fullMesh(), Coord, true), int(CannotCreate));
    // Here the path exists but is a directory, which cannot be opened as a file.
    QCOMPARE(export_PLY(dir.path(), fullMesh(), Coord, true), int(CannotCreate));
}

TORVEX_REGISTER_TEST(tst_export_PLY);

#include "tst_export_PLY.moc"
