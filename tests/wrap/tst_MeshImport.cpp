/*
 * Checks the mesh import that surrounds the individual readers: choosing a format from a path,
 * turning a format and code into text, opening files, dropping non-finite vertices and cutting
 * polygons into triangles. Most tests are table-driven, a _data slot filling rows that the slot of
 * the same name fetches and compares. Files are either written to a temporary folder and passed to
 * korm::import, or built as bytes in memory and passed to meshbytes::read. The triangulation tests
 * call korm::triangulatePolygon directly and judge the result by orientation and area instead of
 * by one fixed set of triangles.
 */
#include "MeshBytes.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <wrap/io_trimesh/PolygonTriangulation.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <array>
#include <cmath>

using korm::MeshFormat;

// Qt Test keeps table cells as QVariant, so the enum has to be a known metatype before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(korm::MeshFormat)

namespace {

// Half the z component of the cross product of the two edges leaving the first corner; z itself is
// ignored. The result is positive for counterclockwise corners: (0,0), (1,0), (0,1) gives 0.5 * (1
// * 1 - 0 * 0) = 0.5, and swapping two corners gives -0.5.
double signedArea(const std::vector<korm::Point3f> &p, const korm::CornerTriangle &t)
{
    const korm::Point3f &a = p[size_t(t[0])], &b = p[size_t(t[1])], &c = p[size_t(t[2])];
    return 0.5 * (double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x));
}

}

// Qt Test runs the private slots as tests and pairs each name with its _data slot, so renaming one
// of a pair means renaming the other. Fetched variables must also carry the exact column names and
// types.
class TestMeshImport : public QObject {
    Q_OBJECT
private slots:
    void formatOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<MeshFormat>("format");
        QTest::newRow("ply") << "scan.ply" << MeshFormat::PLY;
        QTest::newRow("capitals") << "/data/SCAN.PLY" << MeshFormat::PLY;
        QTest::newRow("last three characters") << "model.stlply" << MeshFormat::PLY;
        QTest::newRow("no dot needed") << "ply" << MeshFormat::PLY;
        QTest::newRow("stl") << "part.Stl" << MeshFormat::STL;
        QTest::newRow("off") << "a.off" << MeshFormat::OFF;
        QTest::newRow("obj") << "a.OBJ" << MeshFormat::OBJ;
        QTest::newRow("vmi") << "a.vmi" << MeshFormat::VMI;
        // Fewer than three characters are left to compare here, so the lookup has to cope with a
        // path shorter than a suffix.
        QTest::newRow("shorter than a suffix") << "ly" << MeshFormat::None;
        QTest::newRow("other") << "a.obj.bak" << MeshFormat::None;
        QTest::newRow("empty") << "" << MeshFormat::None;
    }

    void formatOfPath()
    {
        QFETCH(QString, path);
        QFETCH(MeshFormat, format);
        QCOMPARE(korm::formatOfPath(path), format);
    }

    void messages_data()
    {
        QTest::addColumn<MeshFormat>("format");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The position in each of these lists is the error code, so inserting or removing an entry
        // shifts the codes of all that follow. This one covers codes 0 to 21, and the two rows
        // after the loop test just beyond either end.
        const QStringList ply = {"No errors", "Can't open file", "Header not found", "Eof in header", "Format not found",
                                 "Syntax error on header", "Property without element", "Bad type name",
                                 "Element not found", "Property not found", "Bad type on addtoread", "Incompatible type",
                                 "Bad cast", "", "No vertex field found", "No face field found", "Unespected eof",
                                 "Face with more than 3 vertices", "Bad vertex index in face",
                                 "Face with no 6 texture coordinates", "Number of color differ from vertices",
                                 "Bad vertex index in edge"};
        for (int i = 0; i < ply.size(); ++i)
            QTest::addRow("PLY %d", i) << MeshFormat::PLY << i << ply[i];
        QTest::newRow("PLY 22") << MeshFormat::PLY << 22 << "Unknown error";
        QTest::newRow("PLY -1") << MeshFormat::PLY << -1 << "Unknown error";
        const QStringList stl = {"No errors", "Can't open file", "Premature End of file"};
        for (int i = 0; i < stl.size(); ++i)
            QTest::addRow("STL %d", i) << MeshFormat::STL << i << stl[i];
        QTest::newRow("STL 3") << MeshFormat::STL << 3 << "Unknown error";
        const QStringList off = {"No errors", "Can't open file", "Invalid file",
                                 "Invalid file: OFF file should have in the first line the OFF keyword as a first token",
                                 "Unsupported format", "Face with more than 3 vertices",
                                 "File with high dimensional vertexes are not supported"};
        for (int i = 0; i < off.size(); ++i)
            QTest::addRow("OFF %d", i) << MeshFormat::OFF << i << off[i];
        QTest::newRow("OFF 7, a face of two") << MeshFormat::OFF << 7 << "Unknown error";
        // OBJ codes go in pairs that share a text: entry i answers for 2 * i and 2 * i + 1. "Can't
        // open file" is entry 5 and so belongs to codes 10 and 11, and the sixteen entries cover 0
        // to 31.
        const QStringList obj = {
            "No errors",
            "Material library file wrong or not found, a default white material is used",
            "Some materials definitions were not found, a default white material is used where no material was available",
            "Texture file not found", "Identical index vertices found in the same face", "Can't open file",
            "Premature End of file", "File opening aborted", "No vertex field found", "No face field found",
            "Vertex statement with less than 3 coords", "Texture coords statement with less than 2 coords",
            "Vertex normal statement with less than 3 coords", "Face with less than 3 vertices",
            "Bad vertex index in face", "Bad texture coords index in face"};
        for (int i = 0; i < obj.size(); ++i) {
            QTest::addRow("OBJ %d", 2 * i) << MeshFormat::OBJ << 2 * i << obj[i];
            QTest::addRow("OBJ %d", 2 * i + 1) << MeshFormat::OBJ << 2 * i + 1 << obj[i];
        }
        QTest::newRow("OBJ 32") << MeshFormat::OBJ << 32 << "Unknown error";
        // Halving -1 as an integer gives 0, so a lookup that divides before it checks the sign
        // would answer "No errors" here.
        QTest::newRow("OBJ -1") << MeshFormat::OBJ << -1 << "Unknown error";
        const QStringList vmi = {"No errors", "The file has a incompatible vertex signature",
                                 "The file has a incompatible Face signature", "General failure of the file opening"};
        for (int i = 0; i < vmi.size(); ++i)
            QTest::addRow("VMI %d", i) << MeshFormat::VMI << i << vmi[i];
        QTest::newRow("VMI 4") << MeshFormat::VMI << 4 << "Unknown error";
        QTest::newRow("no format") << MeshFormat::None << 1 << "Unknown type";
    }

    void messages()
    {
        QFETCH(MeshFormat, format);
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(korm::errorMessage(format, code), message);
    }

    // The code for a file that can't be opened depends on the format: 1 for PLY, STL and OFF, but
    // 10 for OBJ and 3 for VMI, in line with the message tables above. The names starting with
    // "missing" are never created; the others are made by the test body and must match the names
    // used there.
    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MeshFormat>("format");
        QTest::addColumn<int>("code");
        QTest::newRow("ply") << "missing.ply" << MeshFormat::PLY << 1;
        QTest::newRow("stl") << "missing.stl" << MeshFormat::STL << 1;
        QTest::newRow("off") << "missing.off" << MeshFormat::OFF << 1;
        QTest::newRow("obj") << "missing.obj" << MeshFormat::OBJ << 10;
        QTest::newRow("vmi") << "missing.vmi" << MeshFormat::VMI << 3;
        QTest::newRow("folder") << "folder.ply" << MeshFormat::PLY << 1;
        QTest::newRow("pipe") << "pipe.ply" << MeshFormat::PLY << 1;
        QTest::newRow("unknown suffix") << "notes.txt" << MeshFormat::None << 1;
    }

    void unreadableFiles()
    {
        QFETCH(QString, name);
        QFETCH(MeshFormat, format);
        QFETCH(int, code);
        QTemporaryDir folder;
        // A folder with a mesh suffix gets as far as a recognised format and must still be
        // reported as a file that can't be opened.
        QVERIFY(QDir(folder.path()).mkdir("folder.ply"));
        // Opening a pipe for reading normally blocks until somebody opens it for writing, and
        // nobody does here. The import has to turn it down without waiting, or this row would
        // hang.
        QCOMPARE(mkfifo(QFile::encodeName(folder.filePath("pipe.ply")).constData(), 0600), 0);
        // This file does exist, so the failure in its row comes from the suffix and not from a
        // missing file.
        QVERIFY(TestFiles::writeFile(folder.filePath("notes.txt"), {}));
        korm::PolyMesh mesh;
        mesh.vertices.resize(5); // replaced by whatever the import finds
        const korm::ImportResult result = korm::import(mesh, folder.filePath(name));
        QCOMPARE(result.format, format);
        QCOMPARE(result.code, code);
        // The five vertices put in beforehand must be gone even though nothing was read: a failed
        // import leaves no remains of the earlier mesh.
        QVERIFY(mesh.vertices.empty());
    }

    void importFromFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("tri.OFF");
        // The corners run (0,0), (0,2), (2,0). The edges from the first are (0,2) and (2,0), whose
        // cross product has z = 0 * 0 - 2 * 2 = -4, hence the normal of -1 expected below. The
        // capital suffix also takes the format lookup through a real import.
        QVERIFY(TestFiles::writeFile(path, "OFF\n3 1 0\n0 0 0\n0 2 0\n2 0 0\n3 0 1 2\n"));
        korm::PolyMesh mesh;
        const korm::ImportResult result = korm::import(mesh, path);
        QCOMPARE(result.format, MeshFormat::OFF);
        QCOMPARE(result.code, 0);
        QCOMPARE(mesh.faceCount, 1);
        QCOMPARE(mesh.faces[0].normal[2], -1.0f); // clockwise seen from +z
        // The box is brought up to date explicitly before it is read.
        mesh.updateBoundingBox();
        QCOMPARE(mesh.bbox.max, korm::Point3f(2, 2, 0));
    }

    // A NaN or infinite vertex goes with the faces on it; the other faces are
    // renumbered and the box stays finite.
    void nonFiniteVertices_data()
    {
        QTest::addColumn<MeshFormat>("format");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QList<uint>>("faces"); // their corners, three by three
        // The format line has to stand before the elements, so this part leaves it out and each
        // PLY row puts its own in front.
        const QByteArray plyHeader = "element vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
                                     "element face 3\nproperty list uchar int vertex_indices\nend_header\n";
        // Of vertices 0 to 4, numbers 1 and 4 are bad. Faces (0,1,2) and (2,3,4) touch them and
        // go; the survivors 0, 2 and 3 become 0, 1 and 2, so face (0,2,3) turns into (0,1,2). The
        // PLY, OBJ and OFF rows all hold this mesh, OBJ counting its indices from 1.
        QTest::newRow("ply ascii") << MeshFormat::PLY
                                   << "ply\nformat ascii 1.0\n" + plyHeader
                                          + "0 0 0\nnan 0 0\n1 0 0\n0 1 0\n0 0 -inf\n3 0 1 2\n3 0 2 3\n3 2 3 4\n"
                                   << 3 << 2 << QList<uint>{0, 1, 2};
        QByteArray binary = "ply\nformat binary_little_endian 1.0\n" + plyHeader;
        meshbytes::appendLE(binary, {0.0f, 0.0f, 0.0f, std::nanf(""), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                     0.0f, -INFINITY});
        for (const std::array<int32_t, 3> &face : {std::array<int32_t, 3>{0, 1, 2}, {0, 2, 3}, {2, 3, 4}}) {
            // A one-byte count followed by four-byte indices, as "list uchar int" in the header
            // demands.
            binary.append(char(3));
            meshbytes::appendLE(binary, {face[0], face[1], face[2]});
        }
        QTest::newRow("ply binary") << MeshFormat::PLY << binary << 3 << 2 << QList<uint>{0, 1, 2};
        QTest::newRow("obj") << MeshFormat::OBJ
                             << QByteArray("v 0 0 0\nv 0 inf 0\nv 1 0 0\nv 0 1 0\nv 0 0 nan\nf 1 2 3\nf 1 3 4\nf 3 4 5\n")
                             << 3 << 2 << QList<uint>{0, 1, 2};
        QTest::newRow("off") << MeshFormat::OFF
                             << QByteArray("OFF\n5 3 0\n0 0 0\n-inf 0 0\n1 0 0\n0 1 0\nnan nan nan\n"
                                           "3 0 1 2\n3 0 2 3\n3 2 3 4\n")
                             << 3 << 2 << QList<uint>{0, 1, 2};
        // Every facet has vertices of its own: the finite two of the second stay.
        QTest::newRow("stl ascii") << MeshFormat::STL
                                   << QByteArray("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                                 "vertex 0 1 0\nendloop\nendfacet\nfacet normal 0 0 1\nouter loop\n"
                                                 "vertex 0 0 0\nvertex nan 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
                                                 "endsolid s\n")
                                   << 5 << 1 << QList<uint>{0, 1, 2};
    }

    void nonFiniteVertices()
    {
        QFETCH(MeshFormat, format);
        QFETCH(QByteArray, file);
        QFETCH(int, vertices);
        QFETCH(int, dropped);
        QFETCH(QList<uint>, faces);
        // The expectation must be set before the read that logs the message. Qt Test fails the
        // test if the message doesn't arrive, so this also checks the number of dropped vertices.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("%1 vertices with non-finite coordinates dropped").arg(dropped)));
        meshbytes::Read r = meshbytes::read(format, file);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.mesh.vertexCount, vertices);
        // Comparing the array size as well as the count shows that the vertices were really
        // removed and not just marked as deleted.
        QCOMPARE(int(r.mesh.vertices.size()), vertices);
        QList<uint> corners;
        for (const korm::CFace &f : r.mesh.faces)
            corners << f.v[0] << f.v[1] << f.v[2];
        QCOMPARE(corners, faces);
        QCOMPARE(r.mesh.faceCount, int(faces.size()) / 3);
        r.mesh.updateBoundingBox();
        // In every row the finite vertices span exactly this box, so a leftover infinite
        // coordinate would show here.
        QCOMPARE(r.mesh.bbox.min, korm::Point3f(0, 0, 0));
        QCOMPARE(r.mesh.bbox.max, korm::Point3f(1, 1, 0));
    }

    // A polygon of n corners gives n - 2 triangles, as in the L with 6 corners and 4 triangles.
    // The last two rows have no area to cover and expect none at all.
    void triangulation_data()
    {
        QTest::addColumn<QList<QPointF>>("polygon");
        QTest::addColumn<int>("triangles");
        QTest::addColumn<double>("area");
        QTest::newRow("triangle") << QList<QPointF>{{0, 0}, {1, 0}, {0, 1}} << 1 << 0.5;
        QTest::newRow("square") << QList<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}} << 2 << 1.0;
        // The corner (2,1) points inwards. A fan from the first corner would give areas of -2 and
        // 8, which still add up to 6, so only the check of each triangle's sign tells a wrong cut
        // from a right one.
        QTest::newRow("dart, cut along the inner diagonal") << QList<QPointF>{{0, 0}, {2, 1}, {4, 0}, {2, 4}} << 2 << 6.0;
        QTest::newRow("dart the other way round") << QList<QPointF>{{2, 1}, {4, 0}, {2, 4}, {0, 0}} << 2 << 6.0;
        QTest::newRow("clockwise L") << QList<QPointF>{{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}} << 4 << 3.0;
        // Cutting off (0,0), (1,0), (2,0) would make a triangle without area, which the test
        // refuses. The corner in the middle has to be joined to the far side instead.
        QTest::newRow("collinear corner") << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}} << 3 << 2.0;
        // A 5 by 3 block less two notches of 1 by 2: 15 - 4 = 11.
        QTest::newRow("comb") << QList<QPointF>{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}
                              << 10 << 11.0;
        QTest::newRow("no area") << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}} << 0 << 0.0;
        QTest::newRow("two corners") << QList<QPointF>{{0, 0}, {1, 0}} << 0 << 0.0;
    }

    // Every triangle lies the polygon's way round and together they cover its area.
    void triangulation()
    {
        QFETCH(QList<QPointF>, polygon);
        QFETCH(int, triangles);
        QFETCH(double, area);
        std::vector<korm::Point3f> corners;
        // The polygon lies at a constant z of 3, so x and y alone decide its area and direction.
        for (const QPointF &p : polygon)
            corners.emplace_back(float(p.x()), float(p.y()), 3.0f);
        // The shoelace sum, twice the signed area, of which only the sign is used. The modulo
        // joins the last corner to the first. For the clockwise L it comes to -6, and the triangle
        // areas below are then negated before the check.
        double orientation = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const korm::Point3f &a = corners[i], &b = corners[(i + 1) % corners.size()];
            orientation += double(a.x) * double(b.y) - double(b.x) * double(a.y);
        }
        std::vector<korm::CornerTriangle> out;
        QCOMPARE(korm::triangulatePolygon(corners, out), triangles);
        QCOMPARE(int(out.size()), triangles);
        double covered = 0;
        for (const korm::CornerTriangle &t : out) {
            const double a = signedArea(corners, t) * (orientation < 0 ? -1 : 1);
            // Strictly greater than zero, so flat triangles fail as well as turned ones.
            QVERIFY(a > 0);
            covered += a;
        }
        QCOMPARE(covered, area);
    }

    void bigPolygonsAreFanned()
    {
        // The last angle is 4999 * 0.001256, about 6.279 and just short of a full turn of 6.283,
        // so the outline doesn't run over its own start.
        std::vector<korm::Point3f> circle;
        for (int i = 0; i < 5000; ++i)
            circle.emplace_back(std::cos(i * 0.001256f), std::sin(i * 0.001256f), 0.0f);
        std::vector<korm::CornerTriangle> out;
        QCOMPARE(korm::triangulatePolygon(circle, out), 4998);
        // Triangle i of a fan is (0, i + 1, i + 2), which for the last one, i = 4997, gives (0,
        // 4998, 4999).
        QCOMPARE(out.back(), (korm::CornerTriangle{0, 4998, 4999}));
    }
};

TORVEX_REGISTER_TEST(TestMeshImport);

#include "tst_MeshImport.moc"
