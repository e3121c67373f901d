// Polygon models given by an "http://" URL, served by the private nginx on
// 127.0.0.1. Every case runs in an empty current directory and with its own
// temporary folder, and checks that the download leaves nothing in either.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <HttpFixture.h>

#include <models/PolyModel3D.h>

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

QString servedName(const QString &name)
{
    return HttpFixture::privateName("polymodel", name);
}

// Four coloured vertices and two triangles, binary, so that every byte value
// must survive the trip through the temporary file.
QByteArray colouredPly()
{
    QByteArray ply = "ply\nformat binary_little_endian 1.0\nelement vertex 4\n"
                     "property float x\nproperty float y\nproperty float z\n"
                     "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                     "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    QDataStream out(&ply, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0.5f}, {1, 2, -1}, {0, 2, 10}};
    const quint8 colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 13, 26}};
    for (int v = 0; v < 4; ++v) {
        out << positions[v][0] << positions[v][1] << positions[v][2];
        out << colours[v][0] << colours[v][1] << colours[v][2];
    }
    out << quint8(3) << qint32(0) << qint32(1) << qint32(2);
    out << quint8(3) << qint32(0) << qint32(2) << qint32(3);
    return ply;
}

// Runs a case with an empty current directory and TMPDIR pointing at a folder
// of its own; puts both back afterwards.
class Sandbox {
public:
    explicit Sandbox(const QString &tmpDir = {})
        : m_savedCurrent(QDir::currentPath()), m_savedTmp(qgetenv("TMPDIR"))
    {
        QDir::setCurrent(m_current.path());
        qputenv("TMPDIR", QFile::encodeName(tmpDir.isEmpty() ? m_tmp.path() : tmpDir));
    }
    ~Sandbox()
    {
        QDir::setCurrent(m_savedCurrent);
        if (m_savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    bool isValid() const { return m_current.isValid() && m_tmp.isValid(); }
    QStringList currentEntries() const { return entries(m_current.path(), QDir::AllEntries); }
    QStringList tmpFiles() const { return entries(m_tmp.path(), QDir::Files); }
    QStringList tmpEntries() const { return entries(m_tmp.path(), QDir::AllEntries); }

private:
    static QStringList entries(const QString &root, QDir::Filters kind)
    {
        QStringList found;
        QDirIterator it(root, kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    // Made before TMPDIR changes, so neither lies inside the other.
    QTemporaryDir m_current;
    QTemporaryDir m_tmp;
    QString m_savedCurrent;
    QByteArray m_savedTmp;
};

// Loads url and waits for the end of the download: headerLoaded() exactly once.
void loadThroughUrl(PolyModel3D &model, const QString &url)
{
    QSignalSpy loaded(&model, &Model3D::headerLoaded);
    QVERIFY(model.load(url));
    QCOMPARE(loaded.count(), 0); // the download runs in the background
    QVERIFY(loaded.wait());
    QVERIFY(!loaded.wait(100));
    QCOMPARE(loaded.count(), 1);
}

}

class TestPolyModelDownload : public QObject {
    Q_OBJECT
private:
    HttpFixture m_http;

private slots:
    void init() { REQUIRE_HTTP_FIXTURE(m_http); }

    // The reader is chosen by the end of the URL's path, never by its query.
    void sameAsLocalFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "m.ply" << QString();
        QTest::newRow("query string") << "q.ply" << "?v=2";
        QTest::newRow("capitals, longer suffix") << "M.STLPLY" << "?name=x.stl";
    }

    void sameAsLocalFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        const QByteArray bytes = colouredPly();
        QTemporaryDir localFolder;
        const QString local = localFolder.filePath("local.ply");
        QVERIFY(TestFiles::writeFile(local, bytes));
        PolyModel3D expected;
        QVERIFY(expected.load(local));
        QCOMPARE(expected.polyMesh().faceCount, 2);

        const QString url = m_http.serve(servedName(name), bytes) + query;
        Sandbox sandbox;
        QVERIFY(sandbox.isValid());
        {
            PolyModel3D model;
            loadThroughUrl(model, url);
            const korm::PolyMesh &mesh = model.polyMesh(), &want = expected.polyMesh();
            QCOMPARE(mesh.vertexCount, want.vertexCount);
            QCOMPARE(mesh.faceCount, want.faceCount);
            QCOMPARE(mesh.vertices.size(), want.vertices.size());
            QCOMPARE(mesh.faces.size(), want.faces.size());
            for (size_t i = 0; i < mesh.vertices.size(); ++i) {
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(&mesh.vertices[i]), sizeof(korm::CVertex)),
                         QByteArray(reinterpret_cast<const char *>(&want.vertices[i]), sizeof(korm::CVertex)));
            }
            for (size_t i = 0; i < mesh.faces.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    QCOMPARE(mesh.faces[i].v[k], want.faces[i].v[k]);
            QCOMPARE(model.center(), expected.center());
            QCOMPARE(sandbox.tmpFiles(), QStringList()); // the copy is gone once read
        }
        QCOMPARE(sandbox.tmpEntries(), QStringList()); // and its folder with the model
        QCOMPARE(sandbox.currentEntries(), QStringList());
    }

    // Failures end like a reader failure: a debug line, an empty model and
    // headerLoaded() once, so that the load is over for whoever waits.
    void endsEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("serve");
        QTest::addColumn<QString>("tmpDir"); // what TMPDIR names, under a fresh folder
        QTest::addColumn<QString>("message");
        const QString notFound = "^could not download model http://127\\.0\\.0\\.1:\\d+/" + servedName("absent.ply") + "$";
        const QString noFolder = "^no temporary folder for model http://\\S+: \\S";
        QTest::newRow("404") << "absent.ply" << false << QString() << notFound;
        QTest::newRow("no usable name") << "cloud.pl_" << true << QString() << "^Unknown type$";
        QTest::newRow("temporary path missing") << "m2.ply" << true << "missing" << noFolder;
        QTest::newRow("temporary path a file") << "m3.ply" << true << "file" << noFolder;
    }

    void endsEmpty()
    {
        QFETCH(QString, name);
        QFETCH(bool, serve);
        QFETCH(QString, tmpDir);
        QFETCH(QString, message);
        const QString url = serve ? m_http.serve(servedName(name), colouredPly()) : m_http.url(servedName(name));
        QTemporaryDir parent;
        QVERIFY(TestFiles::writeFile(parent.filePath("file"), {}));
        Sandbox sandbox(tmpDir.isEmpty() ? QString() : parent.filePath(tmpDir));
        QVERIFY(sandbox.isValid());
        {
            PolyModel3D model;
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(message));
            loadThroughUrl(model, url);
            QVERIFY(model.polyMesh().vertices.empty());
            QVERIFY(model.polyMesh().faces.empty());
            QCOMPARE(model.radius(), std::sqrt(3.0f));
            QCOMPARE(sandbox.tmpFiles(), QStringList());
        }
        QCOMPARE(sandbox.tmpEntries(), QStringList());
        QCOMPARE(sandbox.currentEntries(), QStringList());
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"file"});
    }
};

TORVEX_REGISTER_TEST(TestPolyModelDownload);

#include "tst_PolyModelDownload.moc"
