// Files written by independent, Debian-packaged writers read back with the
// same counts and coordinates: the asset converter (assimp-utils) for PLY
// ascii and binary, STL ascii and binary and OBJ; Open3D (python3-open3d),
// which the converter cannot write OFF for, for OFF and a second binary PLY.
#include "TestRegistry.h"

#include <wrap/io_trimesh/MeshImport.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

const QString source = QStringLiteral(TORVEX_TEST_DATA "/wrap/pyramid.obj");

using Triangle = std::array<korm::Point3f, 3>;

// The corners of the source's faces, read by hand.
std::vector<Triangle> sourceTriangles()
{
    // Vertices 0 to 3 are the base and 4 is the apex. The x, y and z columns all differ, so a
    // swapped or negated axis shows up. Each coordinate is a multiple of 0.25, which a float holds
    // exactly.
    const korm::Point3f v[5] = {{-1.5f, -1, 0.25f}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0.5f, 0.5f, 1.25f}};
    // Zero-based, unlike indices in an OBJ file. The first two triangles split the base; the
    // others join one base edge each to vertex 4. Face and corner order matter, because the test
    // compares them one by one.
    const int faces[6][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    std::vector<Triangle> out;
    for (const auto &f : faces)
        out.push_back({v[f[0]], v[f[1]], v[f[2]]});
    return out;
}

// True only when the program ended normally within 120 seconds with exit code 0; a program that
// cannot start also gives false. The output is filled on failure too, so the caller can show it.
bool run(const QString &program, const QStringList &arguments, QString &output)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
                   && process.exitCode() == 0;
    output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return done;
}

}

// Qt Test calls writtenElsewhere once for each row of writtenElsewhere_data, matching the two by
// name.
class TestInteroperability : public QObject {
    Q_OBJECT
private slots:
    void writtenElsewhere_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("vertices");
        QTest::newRow("assimp ply ascii") << "assimp" << "ply" << "out.ply" << 5;
        QTest::newRow("assimp ply binary") << "assimp" << "plyb" << "out.ply" << 5;
        // STL shares no corners between facets: 6 faces with 3 corners each give 18 vertices
        // instead of 5.
        QTest::newRow("assimp stl ascii") << "assimp" << "stl" << "out.stl" << 18;
        QTest::newRow("assimp stl binary") << "assimp" << "stlb" << "out.stl" << 18;
        QTest::newRow("assimp obj") << "assimp" << "obj" << "out.obj" << 5;
        QTest::newRow("open3d off") << "open3d" << "ascii" << "out.off" << 5;
        QTest::newRow("open3d ply binary") << "open3d" << "binary" << "out.ply" << 5;
    }

    void writtenElsewhere()
    {
        QFETCH(QString, writer);
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(int, vertices);
        QTemporaryDir folder;
        const QString target = folder.filePath(file);
        QString output;
        if (writer == "assimp") {
            const QString assimp = QStandardPaths::findExecutable("assimp");
            if (assimp.isEmpty())
                QSKIP("assimp (assimp-utils) is not installed");
            // -jiv joins the vertices that the importer splits per face.
            QVERIFY2(run(assimp, {"export", source, target, "-f" + format, "-jiv"}, output), qPrintable(output));
        } else {
            // With -c, argv[0] is "-c", so source, target and format are argv[1] to argv[3]. Exit
            // code 3 means the module could not be imported and leads to a skip; 1 means the write
            // failed.
            const QString script = "import sys\ntry:\n    import open3d as o3d\nexcept ImportError:\n    sys.exit(3)\n"
                                   "m = o3d.io.read_triangle_mesh(sys.argv[1])\n"
                                   "sys.exit(0 if o3d.io.write_triangle_mesh(sys.argv[2], m, write_ascii=sys.argv[3] == 'ascii') else 1)\n";
            QProcess python;
            python.start("/usr/bin/python3", {"-c", script, source, target, format});
            if (!python.waitForStarted() || (python.waitForFinished(120000) && python.exitCode() == 3))
                QSKIP("Open3D (python3-open3d) is not installed");
            QCOMPARE(python.exitCode(), 0);
        }

        korm::PolyMesh mesh;
        const korm::ImportResult result = korm::import(mesh, target);
        QCOMPARE(result.code, 0);
        QCOMPARE(mesh.vertexCount, vertices);
        const std::vector<Triangle> expected = sourceTriangles();
        QCOMPARE(mesh.faceCount, int(expected.size()));
        // Positions are looked up through the face's indices, so the writer's vertex order does
        // not matter, only its order of faces and corners.
        for (size_t f = 0; f < expected.size(); ++f)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(mesh.position(mesh.faces[f].v[c]), expected[f][size_t(c)]);
    }
};

TORVEX_REGISTER_TEST(TestInteroperability);

#include "tst_Interoperability.moc"
