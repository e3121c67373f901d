/*
 * Builds Tessary files from generated meshes and point clouds, reads them back and holds them
 * against the input. roundTrip and commandLine go through the command line by way of build(), with
 * the model first written as a PLY file; the other tests hand the model to buildTessary directly,
 * for the most part through buildAndCheck. The geometry read back may list vertices and faces in
 * another order, so matchVertices first finds the input vertex behind each one and canonicalFaces
 * then puts both face lists into one comparable form. The tests share one temporary folder, so a
 * test that checks whether an output exists removes the old one first.
 */
#include "BuiltTessary.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <HttpFixture.h>

#include <BuildCommand.h>
#include <InputModelReader.h>
#include <InputModelWriter.h>
#include <TessaryBuilder.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

using tessary::InputModel;

namespace {

// Decides in roundTrip which generator makes the input, how `size` is read and whether faces or
// points are compared at the end.
enum class Kind { Mesh, Cloud };

// Where each vertex of `built` lies in `input`: the nearest input vertex no
// farther than tolerance on every axis, or -1.
std::vector<int> matchVertices(const InputModel &input, const InputModel &built, float tolerance)
{
    // Input indices ordered by x, so each lookup scans only a thin slab of the input rather than
    // all of it. The positions themselves stay in place, as the result must hold original indices.
    std::vector<int> byX(input.positions.size());
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return input.positions[size_t(a)].x < input.positions[size_t(b)].x; });
    std::vector<int> match(built.positions.size(), -1);
    for (size_t v = 0; v < built.positions.size(); ++v) {
        const korm::Point3f &p = built.positions[v];
        // The first candidate with x at or above p.x - tolerance; the scan below stops once x
        // passes p.x + tolerance. With tolerance 0 the slab is just the vertices whose x equals
        // p.x.
        auto it = std::lower_bound(byX.begin(), byX.end(), p.x - tolerance,
                                   [&](int i, float x) { return input.positions[size_t(i)].x < x; });
        // Starting at the tolerance itself makes it the cut-off: a vertex farther off on any one
        // axis never gets in, and match stays -1.
        float best = tolerance;
        for (; it != byX.end() && input.positions[size_t(*it)].x <= p.x + tolerance; ++it) {
            const korm::Point3f d = input.positions[size_t(*it)] - p;
            const float worst = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            // The comparison has to admit equality, or a tolerance of 0 would turn down exact
            // matches. On a tie the later vertex in byX wins, so all copies of one position map to
            // the same input index; callers that need a one-to-one match must use distinct points.
            if (worst <= best) {
                best = worst;
                match[v] = *it;
            }
        }
    }
    // Several built vertices may share one input index, which is how a vertex repeated in more
    // than one patch comes back to a single number.
    return match;
}

// Triangles as input vertex indices, each rotated to start at its smallest
// index (which keeps its orientation), sorted.
std::vector<std::array<int, 3>> canonicalFaces(const std::vector<quint32> &faces, const std::vector<int> &map)
{
    // An empty map means the indices are already input indices and are taken as they are.
    // Otherwise map must have an entry for each index used in faces; an unmatched vertex brings
    // its -1 into the triangle, which then equals no input face.
    std::vector<std::array<int, 3>> out;
    for (size_t f = 0; f + 2 < faces.size(); f += 3) {
        std::array<int, 3> t{map.empty() ? int(faces[f]) : map[faces[f]], map.empty() ? int(faces[f + 1]) : map[faces[f + 1]],
                             map.empty() ? int(faces[f + 2]) : map[faces[f + 2]]};
        // Rotation keeps the winding where sorting the corners would lose it: (7, 2, 5) becomes
        // (2, 5, 7), but the reversed (7, 5, 2) becomes (2, 7, 5), so a flipped face shows up as a
        // difference.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    // Repeated faces are kept, so a face that is missing or written twice also makes the lists
    // differ.
    std::sort(out.begin(), out.end());
    return out;
}

// The cosine of the angle between a and b only when both have unit length, which the thresholds in
// roundTrip rely on.
float dot(const korm::Point3f &a, const korm::Point3f &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Runs the build command in this process and sets code to its exit code. Both output streams come
// back as one text, so a caller can look for a message without knowing which stream carried it.
QString build(const QStringList &arguments, int &code)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    code = tessary::runBuildCommand(arguments, outStream, errStream);
    return out + err;
}

}

// Each test makes its own input; what they have in common is the temporary folder and the HTTP
// fixture. Data rows of one test write to the same file names, one row after another.
class TestTessaryBuild : public QObject {
    Q_OBJECT
private:
    // Removed with its contents when the test object goes, so no test needs to clean up after
    // itself.
    QTemporaryDir m_dir;
    HttpFixture m_http;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds the model into a file of the temporary folder and reads it back
    // into file; the reason when either fails or the file breaks a layout rule.
    QString buildAndCheck(const InputModel &model, const QString &name, const tessary::BuildOptions &options,
                          BuiltTessary &file, tessary::BuildSummary *summary = nullptr)
    {
        // Takes the summary when the caller passes none, since buildTessary writes to one in
        // either case.
        tessary::BuildSummary built;
        QString error;
        if (!tessary::buildTessary(model, path(name), options, summary ? *summary : built, error))
            return error;
        if (!file.open(path(name)))
            return file.problems.join('\n');
        // An empty list joins to an empty string, so an empty result means that building, opening
        // and the layout check all succeeded.
        return file.layoutProblems().join('\n');
    }

private slots:
    void roundTrip_data()
    {
        // The patch size against the input size settles how deep the tree must go: 3000 points fit
        // one patch of 8192, while 20000 points at 256 to a patch need at least 79 patches.
        // minDepth is a lower bound, not the exact depth.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("size"); // squares per grid edge, or points
        QTest::addColumn<bool>("normals");
        QTest::addColumn<bool>("colours");
        QTest::addColumn<int>("patchSize");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<int>("minDepth");
        QTest::newRow("mesh in one patch") << Kind::Mesh << 30 << true << true << 8192 << false << 1;
        QTest::newRow("mesh, levels, computed normals") << Kind::Mesh << 60 << false << true << 256 << false << 3;
        QTest::newRow("mesh, levels, compressed") << Kind::Mesh << 60 << true << true << 256 << true << 3;
        QTest::newRow("mesh, no colours, compressed") << Kind::Mesh << 40 << false << false << 128 << true << 3;
        QTest::newRow("cloud in one patch") << Kind::Cloud << 3000 << false << true << 8192 << false << 1;
        QTest::newRow("cloud, levels") << Kind::Cloud << 20000 << false << true << 256 << false << 3;
        QTest::newRow("cloud, levels, compressed") << Kind::Cloud << 20000 << false << true << 256 << true << 3;
        QTest::newRow("cloud with normals, compressed") << Kind::Cloud << 5000 << true << false << 512 << true << 2;
    }

    // The finest patches hold every vertex, colour and face of the input
    // (compressed: positions within the quantisation step), and the file keeps
    // every layout rule.
    void roundTrip()
    {
        QFETCH(Kind, kind);
        QFETCH(int, size);
        QFETCH(bool, normals);
        QFETCH(bool, colours);
        QFETCH(int, patchSize);
        QFETCH(bool, compress);
        QFETCH(int, minDepth);
        const InputModel input = kind == Kind::Mesh ? gridModel(size, normals, colours) : cloudModel(size, normals, colours);
        const QString ply = path(QStringLiteral("roundtrip.ply")), out = path(QStringLiteral("roundtrip.tessary"));
        QVERIFY(tessary::writeInputModel(input, ply));
        QStringList arguments{"--patch-size", QString::number(patchSize), ply, out};
        if (compress)
            arguments.prepend("--compress");
        int code = 0;
        const QString said = build(arguments, code);
        QVERIFY2(code == 0, qPrintable(said));

        BuiltTessary file;
        QVERIFY2(file.open(out), qPrintable(file.problems.join('\n')));
        QVERIFY2(file.layoutProblems().isEmpty(), qPrintable(file.layoutProblems().join('\n')));
        QCOMPARE(file.file.compressed(), compress);
        QVERIFY(file.depth() >= minDepth);
        // A mesh gets normals even when the input has none, as they are computed; a cloud has them
        // only if the input brought them.
        QCOMPARE(file.file.vertexSignature().has(tessary::Signature::Normal), kind == Kind::Mesh || normals);
        QCOMPARE(file.file.vertexSignature().has(tessary::Signature::Colour), colours);
        QCOMPARE(file.file.faceSignature().has(tessary::Signature::Indices), kind == Kind::Mesh);
        // The patch size limits faces in a mesh but points in a cloud, so the vertex count of a
        // mesh patch is deliberately left out here.
        for (const tessary::RawPatch &patch : file.patches)
            QVERIFY(std::max(patch.faceCount(), kind == Kind::Cloud ? patch.vertexCount() : 0) <= patchSize);

        // The input spans the unit cube; 16 position bits at the least over a
        // box at most four times a patch's extent.
        const float tolerance = compress ? 4.0f / 65536 : 0;
        const InputModel finest = file.finestGeometry();
        const std::vector<int> match = matchVertices(input, finest, tolerance);
        // Each built vertex must have a match before match is used as an index into the input's
        // colours and normals.
        for (size_t v = 0; v < match.size(); ++v) {
            QVERIFY2(match[v] >= 0, qPrintable(QStringLiteral("vertex %1 is no input vertex").arg(v)));
            if (colours)
                QCOMPARE(finest.colours[v], input.colours[size_t(match[v])]);
            // For unit normals 0.99 allows about 8 degrees of error, which leaves room for
            // quantised normals; 0.9999 allows less than one degree for the raw form.
            if (normals)
                QVERIFY(dot(finest.normals[v], input.normals[size_t(match[v])]) > (compress ? 0.99f : 0.9999f));
            else if (kind == Kind::Mesh)
                QVERIFY(finest.normals[v].z > 0); // the grid faces +z
        }
        if (kind == Kind::Mesh) {
            QCOMPARE(canonicalFaces(finest.faces, match), canonicalFaces(input.faces, {}));
        } else {
            // Sorted, the matches must be exactly 0 to n - 1: a lost point leaves a gap and a
            // doubled one a repeat. This needs input points that matchVertices can tell apart.
            std::vector<int> points = match;
            std::sort(points.begin(), points.end());
            std::vector<int> all(input.positions.size());
            std::iota(all.begin(), all.end(), 0);
            QCOMPARE(points, all);
        }
    }

    // Inner nodes simplify: each holds at most the patch size in all, fewer
    // faces than the input, and its error is above that of its children.
    void innerNodesAreCoarser()
    {
        tessary::BuildSummary summary;
        BuiltTessary file;
        const QString problem = buildAndCheck(gridModel(60, false, false), "coarse.tessary", {false, 256}, file, &summary);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const std::vector<tessary::Node> &nodes = file.file.nodes;
        // The last node is the sink: a patch entry that points to it has no finer node below. The
        // loop stops short of it because it is no real node of the tree.
        const quint32 sink = quint32(nodes.size() - 1);
        int inner = 0;
        for (quint32 n = 0; n < sink; ++n) {
            int faces = 0;
            bool isInner = false;
            // A node owns the half-open range first to last of the index's patch entries. Each
            // entry names the node it leads to and, through `patch`, the geometry to draw, so
            // faces is the sum over the whole node.
            for (quint32 r = nodes[n].first; r < nodes[n].last; ++r) {
                faces += file.patches[file.file.patches[r].patch].faceCount();
                isInner = isInner || file.file.patches[r].node != sink;
            }
            // A node whose entries all lead to the sink is a leaf. It holds input geometry, so the
            // limits on simplified nodes do not apply.
            if (!isInner)
                continue;
            ++inner;
            QVERIFY(faces <= 256);
            // Strictly less, for every entry of the node: equal errors on parent and child would
            // fail here too.
            for (quint32 r = nodes[n].first; r < nodes[n].last; ++r)
                QVERIFY(nodes[file.file.patches[r].node].error < nodes[n].error);
        }
        // Guards against a tree so shallow that the loop above checked next to nothing.
        QVERIFY(inner >= 3);
        QCOMPARE(summary.nodes, quint32(nodes.size()));
        QCOMPARE(summary.patches, quint32(file.file.patches.size()));
    }

    // A child whose triangles all vanish in its parent's simplification stays
    // reachable through a patch of one vertex and no face.
    void collapsedChildStaysReachable_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::newRow("raw") << false;
        QTest::newRow("compressed") << true;
    }

    void collapsedChildStaysReachable()
    {
        // The added triangle has legs of 0.0001 and stands apart as its own three vertices, small
        // enough to vanish when a parent is simplified.
        QFETCH(bool, compress);
        InputModel input = gridModel(40, false, false);
        // Taken before the new vertices are added, so that base, base + 1 and base + 2 are their
        // indices.
        const quint32 base = quint32(input.positions.size());
        for (const korm::Point3f &p : {korm::Point3f(0.9f, 0.9f, 0.9f), korm::Point3f(0.9001f, 0.9f, 0.9f),
                                       korm::Point3f(0.9f, 0.9001f, 0.9f)})
            input.positions.push_back(p);
        input.faces.insert(input.faces.end(), {base, base + 1, base + 2});
        // Done after the positions have grown, so that there is one normal for each vertex, the
        // new ones included.
        input.normals.assign(input.positions.size(), korm::Point3f(0, 0, 1));
        BuiltTessary file;
        const QString problem = buildAndCheck(input, "collapsed.tessary", {compress, 1024}, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(std::any_of(file.patches.begin(), file.patches.end(), [](const tessary::RawPatch &p) {
            return p.vertexCount() == 1 && p.faceCount() == 0;
        }));
        // The small triangle may go only from the coarser levels; the finest geometry must still
        // have it along with the whole grid. The compressed tolerance, about 0.00006, is below the
        // triangle's legs.
        const InputModel finest = file.finestGeometry();
        const std::vector<int> match = matchVertices(input, finest, compress ? 4.0f / 65536 : 0);
        QCOMPARE(canonicalFaces(finest.faces, match), canonicalFaces(input.faces, {}));
    }

    // Separate triangles need three vertices each: a leaf within the patch
    // size is still cut where its vertices pass 65535.
    void vertexLimitCutsPatches()
    {
        // 66000 vertices in 22000 faces: the faces are far below the patch size of 65535, so only
        // the vertex count, 465 over the limit, can force a cut.
        InputModel input = cloudModel(3 * 22000, false, false);
        for (quint32 v = 0; v < input.positions.size(); ++v)
            input.faces.push_back(v);
        input.normals.assign(input.positions.size(), korm::Point3f(0, 0, 1));
        BuiltTessary file;
        const QString problem = buildAndCheck(input, "soup.tessary", {false, 65535}, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // One leaf and the sink: the leaf is cut into two patches, not split into child nodes.
        QCOMPARE(file.file.nodes.size(), size_t(2));
        QCOMPARE(file.patches.size(), size_t(2));
        const InputModel finest = file.finestGeometry();
        QCOMPARE(canonicalFaces(finest.faces, matchVertices(input, finest, 0)), canonicalFaces(input.faces, {}));
    }

    // Points that no octree level separates end in one leaf, cut into patches
    // of the patch size.
    void identicalPoints()
    {
        InputModel input = cloudModel(300, false, true);
        // Position and colour are added together to keep the two lists the same length. At 64
        // points to a patch, the 1000 copies alone need at least 16 patches.
        for (int i = 0; i < 1000; ++i) {
            input.positions.emplace_back(0.25f, 0.5f, 0.75f);
            input.colours.push_back({1, 2, 3, 255});
        }
        BuiltTessary file;
        const QString problem = buildAndCheck(input, "same.tessary", {false, 64}, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const tessary::RawPatch &patch : file.patches)
            QVERIFY(patch.vertexCount() <= 64);
        // Copies are counted rather than matched, because matchVertices would give the same input
        // index to all of them.
        const InputModel finest = file.finestGeometry();
        QCOMPARE(finest.positions.size(), input.positions.size());
        QCOMPARE(int(std::count(finest.positions.begin(), finest.positions.end(), korm::Point3f(0.25f, 0.5f, 0.75f))),
                 1000);
    }

    // Coordinates near the f32 limit and near zero build a sound raw file;
    // the compressed form cannot hold them and says so, leaving no file.
    void extremeCoordinates()
    {
        InputModel input;
        // The x values run from -3e38 to 3e38, a span of 6e38 that a float cannot hold, so a box
        // size worked out in float would overflow to infinity. The 150 points, 50 of them
        // identical, must also be cut into patches of at most 16.
        for (int i = 0; i < 50; ++i)
            for (const korm::Point3f &p : {korm::Point3f(3e38f, -3e38f, float(i)), korm::Point3f(-3e38f, 3e38f, 1),
                                           korm::Point3f(1e-30f * float(i), 0, 0)})
                input.positions.push_back(p);
        BuiltTessary file;
        const QString problem = buildAndCheck(input, "extreme.tessary", {false, 16}, file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(file.finestGeometry().positions.size(), input.positions.size());

        const QString out = path(QStringLiteral("extreme.tessary"));
        // The raw build above left a file under this name; with it still there, the last check
        // could not tell whether the refused build had written one.
        QFile::remove(out);
        tessary::BuildSummary summary;
        QString error;
        QVERIFY(!tessary::buildTessary(input, out, {true, 16}, summary, error));
        QVERIFY2(error.contains("too large for the compressed form"), qPrintable(error));
        QVERIFY(!QFile::exists(out));
    }

    // The same file read over HTTP gives the same index and patches.
    void servedOverHttp()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        BuiltTessary fromFile, fromServer;
        const QString problem = buildAndCheck(gridModel(30, true, true), "served.tessary", {true, 128}, fromFile);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString url = m_http.serve(HttpFixture::privateName("tools", QStringLiteral("served.tessary")),
                                         TestFiles::fileBytes(path(QStringLiteral("served.tessary"))));
        QVERIFY2(fromServer.open(url), qPrintable(fromServer.problems.join('\n')));
        QCOMPARE(fromServer.file.header, fromFile.file.header);
        QCOMPARE(fromServer.file.nodes.size(), fromFile.file.nodes.size());
        QCOMPARE(fromServer.file.patches.size(), fromFile.file.patches.size());
        QVERIFY(fromServer.patches == fromFile.patches);
        // With a single patch the comparison would not show that patches at different places in
        // the file are fetched correctly.
        QVERIFY(fromFile.patches.size() > 1);
    }

    // Only paths are put together here; the files they name are written by commandLine itself
    // before each row. Exit code 2 goes with wrong usage, 1 with a build that was understood but
    // failed, 0 with success.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString in = path(QStringLiteral("cli.ply")), out = path(QStringLiteral("cli.tessary"));
        QTest::newRow("no arguments") << QStringList() << 2 << "Usage: tessary-build";
        QTest::newRow("one path") << QStringList{in} << 2 << "Usage: tessary-build";
        QTest::newRow("three paths") << QStringList{in, out, out} << 2 << "Usage: tessary-build";
        QTest::newRow("unknown option") << QStringList{"--fast", in, out} << 2 << "Usage: tessary-build";
        QTest::newRow("patch size without value") << QStringList{in, out, "--patch-size"} << 2 << "Usage: tessary-build";
        // 15 and 65536 lie just outside the accepted range: other tests here build with 16 and
        // 65535.
        QTest::newRow("patch size too small") << QStringList{"--patch-size", "15", in, out} << 1 << "patch size 15 is out of range";
        QTest::newRow("patch size too large") << QStringList{"--patch-size", "65536", in, out} << 1 << "out of range";
        QTest::newRow("patch size not a number") << QStringList{"--patch-size", "8k", in, out} << 1 << "out of range";
        QTest::newRow("missing input") << QStringList{path("none.ply"), out} << 1 << "none.ply: no such file";
        QTest::newRow("output is the input") << QStringList{in, in} << 1 << "is the input";
        // The same file spelled with an extra "/./", which a plain comparison of the two path
        // strings would miss.
        QTest::newRow("output is the input by another name")
            << QStringList{in, m_dir.path() + "/./cli.ply"} << 1 << "is the input";
        QTest::newRow("empty model") << QStringList{path("empty.ply"), out} << 1 << "the model is empty";
        QTest::newRow("truncated file") << QStringList{path("cut.ply"), out} << 1 << "cut.ply: Unespected eof";
        QTest::newRow("unknown format") << QStringList{path("model.txt"), out} << 1 << "unknown model format";
        QTest::newRow("output folder missing") << QStringList{in, path("no/such/out.tessary")} << 1 << "could not write";
        // The small grid fits a single leaf, and the sink counts as the second node.
        QTest::newRow("built") << QStringList{"--compress", in, out} << 0 << "cli.tessary: 2 nodes, 1 patches";
    }

    // Errors are one line, and no failure leaves an output or touches the input.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString in = path(QStringLiteral("cli.ply")), out = path(QStringLiteral("cli.tessary"));
        // Every row writes its inputs afresh, so nothing an earlier row did to them can carry
        // over.
        QVERIFY(tessary::writeInputModel(gridModel(4, false, true), in));
        QVERIFY(tessary::writeInputModel(InputModel(), path("empty.ply")));
        QVERIFY(TestFiles::writeFile(path("model.txt"), "1 2 3\n"));
        // Serves twice: as the source of the truncated file, which lacks the last 20 bytes, and as
        // the reference that shows the input was left alone.
        const QByteArray full = TestFiles::fileBytes(in);
        QVERIFY(TestFiles::writeFile(path("cut.ply"), full.left(full.size() - 20)));
        // The output of an earlier successful row would otherwise make a failing row look as if it
        // had written a file.
        QFile::remove(out);

        int exitCode = -1;
        const QString said = build(arguments, exitCode);
        QCOMPARE(exitCode, code);
        QVERIFY2(said.contains(message), qPrintable(said));
        QCOMPARE(TestFiles::fileBytes(in), full);
        QCOMPARE(QFile::exists(out), code == 0);
        // Only failed builds are held to a single line; the usage text that comes with code 2 is
        // exempt.
        if (code == 1)
            QCOMPARE(said.count('\n'), 1);
    }
};

// Q_OBJECT is used in a .cpp here, so the moc file has to be included at the end, after the class
// is defined.
TORVEX_REGISTER_TEST(TestTessaryBuild);
#include "tst_TessaryBuild.moc"
