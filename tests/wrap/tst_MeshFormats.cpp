/*
 * Feeds small STL, OFF, OBJ and VMI files, built in memory, to the importer and compares the
 * result code, the counts and a few chosen fields. Text formats are written as literals, while
 * binary STL and VMI are put together by the helpers below. A slot ending in _data fills the table
 * for the slot of the same name, which Qt Test then runs once per row. Failure rows also state how
 * many faces must survive from before the error. The tests share no state: those that need
 * material files write them to a temporary folder of their own and pass its path to read().
 */
#include "MeshBytes.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <wrap/io_trimesh/ObjReader.h>
#include <wrap/io_trimesh/OffReader.h>
#include <wrap/io_trimesh/StlReader.h>
#include <wrap/io_trimesh/VmiReader.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace meshbytes;
using korm::MeshFormat;

namespace {

// Builds an 80-byte header, a 4-byte count and 50 bytes per facet (12 for the normal, 36 for the
// corners, 2 at the end). The count is passed apart from the facets written, so a file can claim
// more than it holds.
QByteArray binaryStl(const QByteArray &header80, uint32_t count, int facetsWritten)
{
    // The last argument also cuts a longer header, so the count always lands at offset 80.
    QByteArray bytes = header80.leftJustified(80, '\0', true);
    appendLE(bytes, count);
    for (int f = 0; f < facetsWritten; ++f) {
        appendLE(bytes, {0.0f, 0.0f, 1.0f});
        // Facet f is the same triangle moved f units along x, so facet 1 has the corners (1,0,0),
        // (2,0,0) and (1,1,0).
        appendLE(bytes, {float(f), 0.0f, 0.0f, float(f) + 1, 0.0f, 0.0f, float(f), 1.0f, 0.0f});
        appendLE(bytes, uint16_t(0));
    }
    return bytes;
}

// A string is a 32-bit length followed by its bytes, with no terminator.
void appendString(QByteArray &bytes, const std::string &s)
{
    appendLE(bytes, uint32_t(s.size()));
    bytes.append(s.data(), qsizetype(s.size()));
}

void appendNames(QByteArray &bytes, const std::vector<std::string> &names)
{
    appendLE(bytes, uint32_t(names.size()));
    for (const std::string &n : names)
        appendString(bytes, n);
}

// A VMI dump of a triangle with one vertex attribute; `address` is where the
// writer had its vertex array.
QByteArray vmiFile(const std::vector<std::string> &vertexNames = korm::vmi::vertexComponents(),
                   const std::vector<std::string> &faceNames = korm::vmi::faceComponents(), uint32_t address = 0x10000)
{
    // The parts follow one another with no offsets between them, so moving or resizing one shifts
    // everything after it.
    QByteArray b;
    appendString(b, "FACE_TYPE");
    appendNames(b, faceNames);
    appendString(b, "FACE_NUM");
    appendLE(b, uint32_t(1));
    appendString(b, "VERTEX_TYPE");
    appendNames(b, vertexNames);
    appendString(b, "VERTEX_NUM");
    appendLE(b, uint32_t(3));
    // This value stays 0x10000 whatever `address` is, so passing another address puts the face's
    // vertex references out of step with it.
    appendLE(b, {uint32_t(0x10000), uint32_t(0)});
    appendLE(b, 50.0f); // camera: focal, viewport, and the rest
    appendLE(b, {int32_t(800), int32_t(600)});
    // A zero float has the same bytes as a zero integer, so one loop can fill fields of either
    // type.
    for (int i = 0; i < 11; ++i) // pixel size, centre, distortion centre and terms, kind
        appendLE(b, 0.0f);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, which makes this the identity.
    for (int i = 0; i < 16; ++i)
        appendLE(b, i % 5 == 0 ? 1.0f : 0.0f);
    appendLE(b, {1.0f, 2.0f, 3.0f});
    appendLE(b, {uint32_t(3), uint32_t(1), uint32_t(0), uint32_t(0)});
    appendLE(b, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    // One record takes 32 bytes: six floats, a 32-bit flag word and four colour bytes. The face's
    // references below step by that size. The vertices are (0,0,0), (1,0,0) and (0,1,0).
    for (int v = 0; v < 3; ++v) {
        appendLE(b, {float(v == 1), float(v == 2), 0.0f, 0.0f, 0.0f, 1.0f});
        // Only the last vertex gets the flag, which the round trip expects to read back as
        // deleted.
        appendLE(b, uint32_t(v == 2 ? 1 : 0));
        // The first colour byte is 0, 10 or 20, so it tells which vertex a colour came from.
        b.append(char(10 * v)).append(char(20)).append(char(30)).append(char(255));
    }
    // References are addresses in reverse order: corner 0 holds address + 64, which is vertex 2,
    // and corner 2 holds the address itself, vertex 0. A reader that ignored them and numbered the
    // corners in file order would be noticed.
    for (int c = 0; c < 3; ++c)
        appendLE(b, uint32_t(address + 32 * uint32_t(2 - c)));
    appendLE(b, {0.0f, 0.0f, -1.0f});
    appendLE(b, uint32_t(0));
    for (int c = 0; c < 3; ++c) {
        appendLE(b, {0.5f * float(c), 0.25f});
        // The second number equals the corner, so a shifted or swapped corner record shows up.
        appendLE(b, {int16_t(c), int16_t(0)});
    }
    appendString(b, "VERTEX_ATTRIBUTES");
    appendLE(b, uint32_t(1));
    appendString(b, "quality");
    appendLE(b, uint32_t(4));
    // One value for each stored vertex, the deleted one included.
    appendLE(b, {1.0f, 2.0f, 3.0f});
    appendString(b, "FACE_ATTRIBUTES");
    appendLE(b, uint32_t(0));
    appendString(b, "MESH_ATTRIBUTES");
    appendLE(b, uint32_t(0));
    return b;
}

}

class TestMeshFormats : public QObject {
    Q_OBJECT
private slots:
    void stlDetection_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<int>("faces");
        // Plain ASCII bytes after the count, but the size is count x 50 + 84.
        QByteArray asciiLooking = QByteArray("solid looks like text").leftJustified(80, ' ');
        appendLE(asciiLooking, uint32_t(3));
        // The size becomes 80 + 4 + 150 = 234 bytes, which is 3 x 50 + 84. The facets are made of
        // letters, so their coordinates mean nothing and only the counts can be compared.
        for (int i = 0; i < 150; ++i)
            asciiLooking.append(char('a' + i % 26));
        QTest::newRow("binary by size") << asciiLooking << true << 3;
        // Two facets need 184 bytes, but 14 more follow, so the size no longer fits the count.
        // What still marks the file as binary is the byte 0x80 inside each 1.0f.
        QByteArray highBits = binaryStl("solid but binary", 2, 2);
        highBits.append("trailing bytes");
        QTest::newRow("binary by high bits") << highBits << true << 2;
        QTest::newRow("ascii") << QByteArray("solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                                             "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid cube\n")
                               << false << 1;
        // The second facet has neither a newline nor an endsolid after it and must still be
        // counted.
        QTest::newRow("two solids, last facet at the end")
            << QByteArray("solid a\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"
                          "endsolid a\nsolid b\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\n"
                          "endloop\nendfacet")
            << false << 2;
        // Five bytes are too few to hold a binary header and count, so the check must not read
        // them; the result is an empty mesh and no error.
        QTest::newRow("short ascii") << QByteArray("solid") << false << 0;
        // Bytes with the high bit set where a binary file has its facets; the
        // count read from the name does not fit the size.
        const QByteArray accented = QByteArray("solid ") + QByteArray(100, '\xe9');
        QTest::newRow("ascii, name of non-ASCII bytes")
            << accented + "\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
                          "endfacet\nendsolid\n"
            << false << 1;
        // Each of the 50 characters takes two bytes in UTF-8, so the name again covers the place
        // of the count. No facet follows, so no keyword further on can help to recognise the text.
        QTest::newRow("ascii, empty solid of a UTF-8 name")
            << "solid " + QString(50, QChar(0x00e9)).toUtf8() + "\n\n  endsolid " + QString(50, QChar(0x00e9)).toUtf8() + "\n"
            << false << 0;
    }

    void stlDetection()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, binary);
        QFETCH(int, faces);
        // This input is separate from the one read() makes, so wherever the check leaves its
        // position, the import starts at the first byte.
        korm::ByteInput in(file.constData(), size_t(file.size()));
        QCOMPARE(korm::isBinaryStl(in), binary);
        const Read r = read(MeshFormat::STL, file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, faces);
        QCOMPARE(r.mesh.vertexCount, 3 * faces);
        // Binary rows are left out because the normals of the first one are made of letters.
        if (faces > 0 && !binary)
            QCOMPARE(r.mesh.faces[0].normal[2], 1.0f);
    }

    void stlFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("faces");
        // Holds two whole facets and one byte of a third. The claimed 4000000000 facets would take
        // 200000000000 bytes, a product that does not fit in 32 bits.
        QByteArray truncated = binaryStl("x", 4000000000u, 2);
        truncated.append('\x80');
        QTest::newRow("binary count beyond the file") << truncated << 2;
        QTest::newRow("vertex with two numbers")
            << QByteArray("solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0\nvertex 0 1 0\nendloop\nendfacet\n")
            << 0;
        QTest::newRow("vertex with a word") << QByteArray("solid\nfacet normal 0 0 1\nouter loop\nvertex 0 zero 0\n") << 0;
        // All three corners are present but endfacet is not, and the facet is not kept.
        QTest::newRow("ends inside a facet") << QByteArray("solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                                           "vertex 0 1 0\nendloop\n")
                                             << 0;
    }

    void stlFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, faces);
        const Read r = read(MeshFormat::STL, file);
        QCOMPARE(r.code, int(korm::stl::PrematureEnd));
        QCOMPARE(r.mesh.faceCount, faces);
        // Storage must not be reserved from the claimed count alone; with four billion facets that
        // would ask for a huge block before the short file is noticed.
        QVERIFY(r.mesh.faces.capacity() < 100);
    }

    void offLayouts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("color");
        QTest::addColumn<float>("normalZ");
        QTest::addColumn<float>("wedgeU");
        // With no colour in the file a vertex is expected to be opaque white, and the normal and
        // texture coordinate to be zero.
        QTest::newRow("plain, counts on the first line")
            << QByteArray("OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << QList<int>{255, 255, 255, 255} << 0.0f << 0.0f;
        QTest::newRow("comment on the keyword line")
            << QByteArray("OFF # made by hand\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << QList<int>{255, 255, 255, 255}
            << 0.0f << 0.0f;
        QTest::newRow("comments and blank lines")
            << QByteArray("OFF\n# made by hand\n\n3 1 0\n0 0 0 # origin\n1 0 0\n0 1 0\n3 0 1 2\n")
            << QList<int>{255, 255, 255, 255} << 0.0f << 0.0f;
        // A fourth number is the alpha. The other two vertices give three numbers only, so the
        // length of the colour may differ from line to line.
        QTest::newRow("integer colours") << QByteArray("COFF\n3 1 0\n0 0 0 255 0 0 128\n1 0 0 0 0 0 0\n0 1 0 0 0 0 0\n3 0 1 2\n")
                                         << QList<int>{255, 0, 0, 128} << 0.0f << 0.0f;
        // Real colours are scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128. The
        // missing alpha becomes 255.
        QTest::newRow("real colours") << QByteArray("COFF\n3 1 0\n0 0 0 1.0 0.5 0\n1 0 0 0 0 0\n0 1 0 0 0 0\n3 0 1 2\n")
                                      << QList<int>{255, 128, 0, 255} << 0.0f << 0.0f;
        // A single number is an index into a colour map, not a grey level, and leaves the vertex
        // white.
        QTest::newRow("colour map index") << QByteArray("COFF\n3 1 0\n0 0 0 7\n1 0 0 7\n0 1 0 7\n3 0 1 2\n")
                                          << QList<int>{255, 255, 255, 255} << 0.0f << 0.0f;
        // The values do not follow the order of the prefix letters: after the position come the
        // normal 0 0 -1, the colour 0 255 0 and the texture coordinate 0.25 0.75, eleven numbers
        // in all. The colour at the end of the face line must not repaint the vertices.
        QTest::newRow("everything") << QByteArray("STCNOFF\n3 1 0\n0 0 0 0 0 -1 0 255 0 0.25 0.75\n1 0 0 0 0 1 0 0 0 1 1\n"
                                                  "0 1 0 0 0 1 0 0 0 0 0\n3 0 1 2 255 0 0\n")
                                    << QList<int>{0, 255, 0, 255} << -1.0f << 0.25f;
    }

    void offLayouts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, color);
        QFETCH(float, normalZ);
        QFETCH(float, wedgeU);
        const Read r = read(MeshFormat::OFF, file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.vertexCount, 3);
        QCOMPARE(r.mesh.faceCount, 1);
        const uint8_t *c = r.mesh.vertices[0].color;
        QCOMPARE(QList<int>({c[0], c[1], c[2], c[3]}), color);
        QCOMPARE(r.mesh.vertices[0].normal[2], normalZ);
        // Texture coordinates are given per vertex in the file but read back from the face's
        // corners; corner 0 is vertex 0 in every row.
        QCOMPARE(r.mesh.faces[0].wedge[0].u, wedgeU);
        // The last vertex is right only if the extra fields on the lines before it were stepped
        // over correctly.
        QCOMPARE(position(r.mesh, 2), korm::Point3f(0, 1, 0));
    }

    void offFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("faces");
        // Announces two faces, so each row using it adds a good face first and a bad one second;
        // the good one must remain.
        const QByteArray vertices = "3 2 0\n0 0 0\n1 0 0\n0 1 0\n";
        QTest::newRow("no keyword") << QByteArray("3 1 0\n0 0 0\n") << int(korm::off::NoOffKeyword) << 0;
        // Comments are accepted after the keyword, as the layouts above show, but not before it.
        QTest::newRow("comment before keyword") << QByteArray("# x\nOFF\n") << int(korm::off::NoOffKeyword) << 0;
        QTest::newRow("unknown prefix") << QByteArray("XOFF\n") << int(korm::off::NoOffKeyword) << 0;
        QTest::newRow("four dimensions") << QByteArray("4OFF\n") << int(korm::off::UnsupportedFormat) << 0;
        QTest::newRow("binary") << QByteArray("OFF BINARY\n") << int(korm::off::UnsupportedFormat) << 0;
        QTest::newRow("n dimensions") << QByteArray("nOFF\n4\n") << int(korm::off::HighDimension) << 0;
        QTest::newRow("counts not numbers") << QByteArray("OFF\nthree one 0\n") << int(korm::off::InvalidFile) << 0;
        QTest::newRow("fewer vertices than counted") << QByteArray("OFF\n4 0 0\n0 0 0\n") << int(korm::off::InvalidFile) << 0;
        QTest::newRow("short vertex line") << QByteArray("OFF\n1 0 0\n0 0\n") << int(korm::off::InvalidFile) << 0;
        QTest::newRow("two-vertex face") << "OFF\n" + vertices + "3 0 1 2\n2 0 1\n" << int(korm::off::FaceLessThan3) << 1;
        QTest::newRow("index past the vertices") << "OFF\n" + vertices + "3 0 1 2\n3 0 1 3\n" << int(korm::off::InvalidFile) << 1;
        QTest::newRow("fewer indices than counted") << "OFF\n" + vertices + "3 0 1 2\n4 0 1 2\n" << int(korm::off::InvalidFile) << 1;
        // The counts do not fit in 32 bits, and the capacity check in offFailures makes sure that
        // they do not drive an allocation.
        QTest::newRow("huge counts") << QByteArray("OFF\n9000000000000 9000000000000 0\n0 0 0\n") << int(korm::off::InvalidFile) << 0;
    }

    void offFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        QFETCH(int, faces);
        const Read r = read(MeshFormat::OFF, file);
        QCOMPARE(r.code, code);
        QCOMPARE(r.mesh.faceCount, faces);
        QVERIFY(r.mesh.vertices.capacity() < 100);
    }

    void offPolygon()
    {
        // An L-shaped hexagon: four triangles, none outside the L.
        const Read r = read(MeshFormat::OFF, "OFF\n6 1 0\n0 0 0\n2 0 0\n2 1 0\n1 1 0\n1 2 0\n0 2 0\n6 0 1 2 3 4 5\n");
        QCOMPARE(r.code, 0);
        // A polygon of n corners splits into n - 2 triangles, here 6 - 2 = 4.
        QCOMPARE(r.mesh.faceCount, 4);
        // Corner 3 is the inward one. A triangle across the notch, such as corners 2, 3 and 4,
        // turns the other way and would have a normal z of -1.
        for (const korm::CFace &f : r.mesh.faces)
            QCOMPARE(f.normal[2], 1.0f);
    }

    void objStatements()
    {
        // The quad gives two triangles and the q statement one more, so three faces are expected.
        // The o, g, s and l statements add nothing to the mesh and must not stop the reading.
        const QByteArray file = "# a quad with texture and normals, then a triangle by negative indices\n"
                                "o thing\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0 1 0 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                "vn 0 0 1\ng side\ns off\nf 1/1/1 2/2/1 3/3/1 4/4/1\nq -4//1 -3//1 -1//1\nl 1 2\n";
        const Read r = read(MeshFormat::OBJ, file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.vertexCount, 4);
        QCOMPARE(r.mesh.faceCount, 3);
        QCOMPARE(r.mesh.faces[0].wedge[1].u, 1.0f);
        // Negative indices count back from the latest vertex: with four read, -4, -3 and -1 are
        // the zero-based 0, 1 and 3.
        QCOMPARE(r.mesh.faces[2].v[2], 3u);
        QCOMPARE(r.mesh.vertices[0].normal[2], 1.0f);
        QCOMPARE(int(r.mesh.vertices[3].color[1]), 0); // colour after the position
        QCOMPARE(r.mesh.faces[1].normal[2], 1.0f);
    }

    // A comment may close a statement of numbers; names may hold '#'.
    void objComments()
    {
        QTemporaryDir folder;
        QVERIFY(TestFiles::writeFile(folder.filePath("paint.mtl"), "newmtl Material #25\nKd 0 1 0\n"));
        // The words after the first '#' would be three more fields on the vertex line, where a
        // colour may stand, and the second '#' touches its number. In usemtl the '#' belongs to
        // the name.
        const Read r = read(MeshFormat::OBJ,
                            "mtllib paint.mtl\nv 1 0 0 # a b c\nv 0 1 0#\nv 0 0 1\nvn 0 0 1 # up\nf 1 2 3 # one face\n"
                            "usemtl Material #25\nf 1 2 3\n",
                            folder.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.vertexCount, 3);
        QCOMPARE(position(r.mesh, 0), korm::Point3f(1, 0, 0));
        QCOMPARE(position(r.mesh, 1), korm::Point3f(0, 1, 0));
        QCOMPARE(r.mesh.faceCount, 2);
        // Only the second face has a material, so green shows that the whole name was matched; cut
        // at the '#', it would not name the material in the library.
        const uint8_t *c = r.mesh.vertices[0].color;
        QCOMPARE(QList<int>({c[0], c[1], c[2]}), QList<int>({0, 255, 0}));
    }

    // A colour on the vertex's own line wins over the material of its faces.
    void objExplicitColoursWin()
    {
        QTemporaryDir folder;
        QVERIFY(TestFiles::writeFile(folder.filePath("paint.mtl"), "newmtl blue\nKd 0 0 1\n"));
        // All three vertices belong to the same blue face, but only the middle one has no colour
        // of its own, so the choice has to be made per vertex and not per face or file.
        const Read r = read(MeshFormat::OBJ,
                            "mtllib paint.mtl\nv 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 1 0\nusemtl blue\nf 1 2 3\n",
                            folder.path());
        QCOMPARE(r.code, 0);
        const korm::PolyMesh &m = r.mesh;
        QCOMPARE(QList<int>({m.vertices[0].color[0], m.vertices[0].color[1], m.vertices[0].color[2]}), QList<int>({255, 0, 0}));
        QCOMPARE(QList<int>({m.vertices[1].color[0], m.vertices[1].color[1], m.vertices[1].color[2]}), QList<int>({0, 0, 255}));
        QCOMPARE(QList<int>({m.vertices[2].color[0], m.vertices[2].color[1], m.vertices[2].color[2]}), QList<int>({0, 255, 0}));
    }

    void objFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("faces");
        // Three good vertices, so that the rows fail on the statement they add and not on a
        // missing vertex.
        const QByteArray v = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        QTest::newRow("no vertices") << QByteArray("# nothing\n") << int(korm::obj::NoVertexField) << 0;
        QTest::newRow("short vertex") << QByteArray("v 0 0\n") << int(korm::obj::ShortVertex) << 0;
        QTest::newRow("short texcoord") << v + "vt 1\n" << int(korm::obj::ShortTexCoord) << 0;
        // The comment ends the statement, so the 0 behind it must not be taken as the second
        // coordinate.
        QTest::newRow("texcoord cut short by a comment") << v + "vt 1 # 0\n" << int(korm::obj::ShortTexCoord) << 0;
        QTest::newRow("short normal") << v + "vn 0 1\n" << int(korm::obj::ShortNormal) << 0;
        QTest::newRow("two-corner face") << v + "f 1 2 3\nf 1 2\n" << int(korm::obj::ShortFace) << 1;
        QTest::newRow("index past the vertices") << v + "f 1 2 3\nf 1 2 4\n" << int(korm::obj::BadVertexIndex) << 1;
        // OBJ indices start at 1, so 0 names no vertex.
        QTest::newRow("index zero") << v + "f 0 1 2\n" << int(korm::obj::BadVertexIndex) << 0;
        // With three vertices -4 would be 3 - 4 = -1, one before the first.
        QTest::newRow("negative past the start") << v + "f -4 1 2\n" << int(korm::obj::BadVertexIndex) << 0;
        QTest::newRow("index not a number") << v + "f a b c\n" << int(korm::obj::BadVertexIndex) << 0;
        QTest::newRow("texcoord index") << v + "vt 0 0\nf 1/1 2/2 3/1\n" << int(korm::obj::BadTexCoordIndex) << 0;
        // In this row and the next the code is a warning: reading goes on, and the faces from the
        // doubtful statement onwards are kept.
        QTest::newRow("repeated index goes on") << v + "f 1 2 2\nf 1 2 3\n" << int(korm::obj::RepeatedIndex) << 2;
        QTest::newRow("unknown material goes on") << v + "usemtl nowhere\nf 1 2 3\n" << int(korm::obj::MaterialMissing) << 1;
    }

    void objFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        QFETCH(int, faces);
        const Read r = read(MeshFormat::OBJ, file);
        QCOMPARE(r.code, code);
        QCOMPARE(r.mesh.faceCount, faces);
    }

    void objDegeneratePolygon()
    {
        // Has to be set before the read. Qt Test compares the text exactly, odd spelling included,
        // and fails the test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, "Warning there is a degenerate poligon of 5 verteces that was triangulated into 0 triangles");
        // All five corners lie on the x axis, so no triangle has an area. The polygon is dropped
        // without an error code.
        const Read r = read(MeshFormat::OBJ, "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4 5\n");
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.faceCount, 0);
    }

    // Materials come from a library next to the model; their diffuse colour
    // paints the vertices of the faces that use them.
    void objMaterials()
    {
        QTemporaryDir folder;
        // The second material has a space in its name, and its texture line has options before the
        // file name; only wall.png may end up in the texture list. The ambient map amb.png is
        // never created, and the first read still returns 0.
        QVERIFY(TestFiles::writeFile(folder.filePath("paint.mtl"),
                                     "newmtl red\nKa 0 0 0\nKd 1 0 0\nKs 0 0 0\nd 1\nTr 0\nNs 10\nillum 2\nmap_Ka amb.png\n"
                                     "newmtl textured blue\nKd 0 0 1\nmap_Kd -s 1 1 1 wall.png\n"));
        QVERIFY(TestFiles::writeFile(folder.filePath("wall.png"), {}));
        // Vertices 2 and 3 of the file belong to both faces, so their colour depends on which
        // material is applied last. The checks use vertices 1 and 4, each in one face only, and
        // vertex 5, which is in none.
        const QByteArray model = "mtllib paint.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 2 0\n"
                                 "usemtl red\nf 1 2 3\nusemtl textured blue\nf 2 4 3\n";
        Read r = read(MeshFormat::OBJ, model, folder.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(int(r.mesh.vertices[0].color[0]), 255);
        QCOMPARE(int(r.mesh.vertices[0].color[2]), 0);
        QCOMPARE(int(r.mesh.vertices[3].color[2]), 255);
        QCOMPARE(int(r.mesh.vertices[3].color[0]), 0);
        QCOMPARE(int(r.mesh.vertices[4].color[1]), 255); // used by no face
        QCOMPARE(r.mesh.textures, QStringList{"wall.png"});
        // The corner's n is an index into the texture list, and wall.png is its first entry.
        QCOMPARE(r.mesh.faces[1].wedge[0].n, int16_t(0));

        // The same model now lacks its texture. This must come after the first read, which needs
        // the file to be there.
        QFile::remove(folder.filePath("wall.png"));
        r = read(MeshFormat::OBJ, model, folder.path());
        QCOMPARE(r.code, int(korm::obj::TextureMissing));

        // wall.png is still gone, so two things are missing here, and the code expected is that of
        // the library.
        r = read(MeshFormat::OBJ, "mtllib missing.mtl\n" + model, folder.path());
        QCOMPARE(r.code, int(korm::obj::MaterialLibraryMissing));
        // The path exists but is an endless device; reading it to its end would never finish, so
        // it has to be refused like a missing library.
        r = read(MeshFormat::OBJ, "mtllib /dev/zero\nv 0 0 0\n", folder.path());
        QCOMPARE(r.code, int(korm::obj::MaterialLibraryMissing));
    }

    void vmiRoundTrip()
    {
        const Read r = read(MeshFormat::VMI, vmiFile());
        QCOMPARE(r.code, 0);
        // The deleted vertex keeps its place in the array and is left out of vertexCount only;
        // otherwise the face's index 2 would point past the end.
        QCOMPARE(r.mesh.vertices.size(), size_t(3));
        QCOMPARE(r.mesh.vertexCount, 2); // the third is marked deleted
        QCOMPARE(position(r.mesh, 2), korm::Point3f(0, 1, 0));
        QCOMPARE(int(r.mesh.vertices[1].color[0]), 10);
        QCOMPARE(r.mesh.faces.size(), size_t(1));
        QCOMPARE(r.mesh.faces[0].v[0], 2u);
        QCOMPARE(r.mesh.faces[0].v[2], 0u);
        QCOMPARE(r.mesh.faces[0].normal[2], -1.0f); // as stored, not recomputed
        QCOMPARE(r.mesh.faces[0].wedge[2].n, int16_t(2));
        QCOMPARE(r.mesh.camera.FocalMm, 50.0f);
        QCOMPARE(r.mesh.camera.ViewportPx, korm::Point2i(800, 600));
        QCOMPARE(r.mesh.camera.viewpoint, korm::Point3f(1, 2, 3));
    }

    void vmiFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        QTest::newRow("vertex signature") << vmiFile({"Coord3f", "Color4b"}) << int(korm::vmi::VertexSignature);
        QTest::newRow("face signature") << vmiFile(korm::vmi::vertexComponents(), {"VertexRef"}) << int(korm::vmi::FaceSignature);
        // The references move by 16 bytes, half a vertex record, so corner 0 lies 80 bytes after
        // 0x10000 and falls between two vertices.
        QTest::newRow("face outside the vertices") << vmiFile(korm::vmi::vertexComponents(), korm::vmi::faceComponents(), 0x10010)
                                                   << int(korm::vmi::GeneralFailure);
        QTest::newRow("not a vmi") << QByteArray("ply\n") << int(korm::vmi::GeneralFailure);
        const QByteArray whole = vmiFile();
        // The first cut is inside the opening tag, which takes 4 + 9 = 13 bytes; the last removes
        // one byte of the final count. A file must therefore be read to its very end before it is
        // accepted.
        for (int cut : {10, 100, 200, 300, int(whole.size()) - 1})
            QTest::addRow("cut at %d", cut) << whole.left(cut) << int(korm::vmi::GeneralFailure);
        QByteArray hugeName = whole.left(4);
        appendLE(hugeName, uint32_t(0xfffffff0));
        QTest::newRow("name longer than the file") << hugeName << int(korm::vmi::GeneralFailure);
    }

    void vmiFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        const Read r = read(MeshFormat::VMI, file);
        QCOMPARE(r.code, code);
        // A wrong signature must be found before any vertex is stored. A general failure can come
        // later, when part of the mesh is already filled, so nothing is asked of the mesh then.
        if (code != korm::vmi::GeneralFailure)
            QVERIFY(r.mesh.vertices.empty());
    }
};

TORVEX_REGISTER_TEST(TestMeshFormats);

#include "tst_MeshFormats.moc"
