// Polygon reader against Open3D on the same files, measured in the same run.
//
// Files are generated in a temporary folder:
//  - a binary little-endian PLY point cloud of 10,000,000 vertices (float x y
//    z, uchar red green blue alpha): target read time ratio Open3D / ours >= 3,
//    and peak memory growth <= 1.25 x the 32-byte-per-vertex array;
//  - a 2,000,000-vertex, about 4,000,000-face mesh as binary and ASCII PLY:
//    target read time ratio Open3D / ours >= 2 for each.
// Our reader is timed best of three in this process. Open3D runs in its own
// Python process (/usr/bin/python3, so that the Debian package is found) and
// times only its read call. Peak memory is measured in a child process of this
// program: VmHWM after the read minus VmRSS before it.
#include <wrap/io_trimesh/MeshImport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A vertex record is three floats and four bytes, 16 bytes, so the cloud's body takes 160 MB on
// disk.
constexpr int cloudVertices = 10'000'000;
constexpr int gridColumns = 2000;
constexpr int gridRows = 1000; // 2,000,000 vertices, 3,994,002 faces
// Used by our timing loop and pasted into the Python script, so both readers report the best of
// the same number of runs.
constexpr int repetitions = 3;

// Writes through a big buffer; the generators produce hundreds of megabytes.
class Output {
public:
    explicit Output(const QString &path) : file_(path) { file_.open(QIODevice::WriteOnly); }
    // The last bytes, up to a whole buffer, reach the file only here. The body runs before file_
    // is destroyed, so the file is still open; an Output must go out of scope before its file is
    // read.
    ~Output() { flush(); }
    void put(const void *data, size_t size)
    {
        // Flushing comes before the append, so the buffer stays within 8 MiB. A single block
        // larger than that would still be accepted, held whole until the next flush.
        if (buffer_.size() + size > (size_t(8) << 20))
            flush();
        const char *p = static_cast<const char *>(data);
        buffer_.insert(buffer_.end(), p, p + size);
    }
    void text(const char *s) { put(s, std::strlen(s)); }
    // Writes the object's bytes in the machine's own order, so a little-endian host is assumed by
    // the binary headers. The width follows from T, which is why callers cast to the exact type
    // the header names.
    template <class T>
    void value(T v) { put(&v, sizeof v); }

private:
    void flush()
    {
        file_.write(buffer_.data(), qint64(buffer_.size()));
        // Clearing keeps the vector's capacity, so later rounds fill the same memory without
        // allocating again.
        buffer_.clear();
    }
    QFile file_;
    std::vector<char> buffer_;
};

// The points lie on a widening spiral: t runs from 0 to about 1000, the radius is 1 + t, and the
// height climbs through 0 to 0.999 again every 1000 vertices.
void writeCloud(const QString &path)
{
    Output out(path);
    out.text("ply\nformat binary_little_endian 1.0\n");
    out.text(("element vertex " + std::to_string(cloudVertices) + "\n").c_str());
    out.text("property float x\nproperty float y\nproperty float z\n"
             "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\nend_header\n");
    for (int i = 0; i < cloudVertices; ++i) {
        const float t = float(i) * 1e-4f;
        out.value(std::cos(t) * (1 + t));
        out.value(std::sin(t) * (1 + t));
        out.value(0.001f * float(i % 1000));
        // The colour holds the low 24 bits of the index, so all ten million vertices differ:
        // vertex 70,000 gets red 112, green 17, blue 1.
        const unsigned char rgba[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 255};
        out.put(rgba, 4);
    }
}

// Two triangles for each cell between neighbouring rows and columns. The header states this count
// before any face is written, so it must agree with the face loops in writeGrid.
int gridFaces()
{
    return 2 * (gridColumns - 1) * (gridRows - 1);
}

// Holds the header and the geometry once for both encodings; the callbacks only turn one vertex or
// one face into bytes. Each must match the declared properties: three floats, then a uchar count
// and int indices.
template <class Vertex, class Face>
void writeGrid(Output &out, const char *format, Vertex &&vertex, Face &&face)
{
    out.text(("ply\nformat " + std::string(format) + " 1.0\nelement vertex " + std::to_string(gridColumns * gridRows)
              + "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(gridFaces())
              + "\nproperty list uchar int vertex_indices\nend_header\n")
                 .c_str());
    // Row by row, so the vertex at row r and column c gets index r * gridColumns + c, which the
    // faces below rely on.
    for (int r = 0; r < gridRows; ++r)
        for (int c = 0; c < gridColumns; ++c)
            vertex(0.01f * float(c), 0.01f * float(r), 0.1f * std::sin(0.05f * float(c)) * std::cos(0.03f * float(r)));
    for (int r = 0; r + 1 < gridRows; ++r) {
        for (int c = 0; c + 1 < gridColumns; ++c) {
            // The cell's corners: at r = 1, c = 2 they are a = 2002, b = 2003, d = 4002 and e =
            // 4003. Its triangles (2002, 2003, 4003) and (2002, 4003, 4002) share the diagonal a-e
            // and wind the same way.
            const int a = r * gridColumns + c, b = a + 1, d = a + gridColumns, e = d + 1;
            face(a, b, e);
            face(a, e, d);
        }
    }
}

void writeBinaryGrid(const QString &path)
{
    Output out(path);
    writeGrid(
        out, "binary_little_endian",
        [&](float x, float y, float z) {
            out.value(x);
            out.value(y);
            out.value(z);
        },
        [&](int a, int b, int c) {
            // One count byte and three 32-bit indices make 13 bytes a face, written field by field
            // so that no struct padding gets in.
            out.value(uint8_t(3));
            out.value(int32_t(a));
            out.value(int32_t(b));
            out.value(int32_t(c));
        });
}

void writeAsciiGrid(const QString &path)
{
    Output out(path);
    // Shared by both callbacks. snprintf returns the length without the terminator, so only the
    // text is written; a line of three %g floats or three indices stays well below 96 characters.
    char line[96];
    writeGrid(
        out, "ascii",
        [&](float x, float y, float z) { out.put(line, size_t(std::snprintf(line, sizeof line, "%g %g %g\n", x, y, z))); },
        [&](int a, int b, int c) { out.put(line, size_t(std::snprintf(line, sizeof line, "3 %d %d %d\n", a, b, c))); });
}

double ourReadSeconds(const QString &path, int expectedVertices)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        // A new mesh for every run, so no run profits from memory the one before had allocated;
        // its destruction falls outside the timed span.
        korm::PolyMesh mesh;
        QElapsedTimer timer;
        timer.start();
        const korm::ImportResult result = korm::import(mesh, path);
        best = std::min(best, double(timer.nsecsElapsed()) * 1e-9);
        if (result.code != 0 || mesh.vertexCount != expectedVertices)
            std::printf("  our reader failed: code %d, %d vertices\n", result.code, mesh.vertexCount);
    }
    return best;
}

// Seconds Open3D spends in its read call, best of three, or a negative value when it cannot run.
double open3dReadSeconds(const QString &path, bool cloud)
{
    // %1 becomes the repetition count and %2 the Open3D function. With -c, the argument after the
    // script is sys.argv[1], the file to read. The import of open3d happens before the clock
    // starts.
    const QString script = QStringLiteral(
                               "import sys, time\n"
                               "import open3d as o3d\n"
                               "o3d.utility.set_verbosity_level(o3d.utility.VerbosityLevel.Error)\n"
                               "best = 1e30\n"
                               "for _ in range(%1):\n"
                               "    t = time.perf_counter()\n"
                               "    m = o3d.io.%2(sys.argv[1])\n"
                               "    best = min(best, time.perf_counter() - t)\n"
                               "print(best)\n")
                               .arg(repetitions)
                               .arg(cloud ? "read_point_cloud" : "read_triangle_mesh");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // Waits without a time limit. A missing interpreter makes the wait fail, and a missing open3d
    // module ends Python with a nonzero code; both give -1, which report() prints as not
    // available.
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmRSS:    1234 kB". Matching with the colon takes the whole field name,
    // and the first word after it is the number, here 1234.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Child process: reads the file once and prints the growth of its peak resident set in bytes.
int measurePeak(const QString &path)
{
    const long before = statusKilobytes("VmRSS");
    korm::PolyMesh mesh;
    korm::import(mesh, path);
    const long peak = statusKilobytes("VmHWM");
    std::printf("%ld\n", (peak - before) * 1024);
    return mesh.vertexCount > 0 ? 0 : 1;
}

double peakGrowthBytes(const QString &program, const QString &path)
{
    QProcess child;
    child.start(program, {QStringLiteral("--peak"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble();
}

// The ratio is their time over ours, so above 1 means we are faster: 0.5 s against 2.0 s gives
// 4.00 and meets a target of 3. A negative time for theirs ends the report after our own line.
void report(const char *name, double bytes, int vertices, double ours, double theirs, double target)
{
    std::printf("%s\n  ours:   %7.3f s  %8.1f MB/s  %6.2f M vertices/s\n", name, ours, bytes / ours / 1e6,
                vertices / ours / 1e6);
    if (theirs < 0) {
        std::printf("  Open3D: not available (python3-open3d missing?); our figures only\n");
        return;
    }
    std::printf("  Open3D: %7.3f s  %8.1f MB/s  %6.2f M vertices/s\n  ratio Open3D / ours: %.2f\n", theirs,
                bytes / theirs / 1e6, vertices / theirs / 1e6, theirs / ours);
    std::printf("  target ratio >= %g: %s\n", target, theirs / ours >= target ? "met" : "NOT met");
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the files are generated: the child started by peakGrowthBytes runs this
    // same main and should do nothing but its one read.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]));

    // Deletes the folder and its files when main returns, so it has to outlive every reader and
    // child process.
    QTemporaryDir folder;
    const QString cloud = folder.filePath(QStringLiteral("cloud.ply"));
    const QString binaryGrid = folder.filePath(QStringLiteral("grid_binary.ply"));
    const QString asciiGrid = folder.filePath(QStringLiteral("grid_ascii.ply"));
    std::printf("generating files in %s\n", qPrintable(folder.path()));
    writeCloud(cloud);
    writeBinaryGrid(binaryGrid);
    writeAsciiGrid(asciiGrid);

    const double cloudSeconds = ourReadSeconds(cloud, cloudVertices);
    const double cloudTheirs = open3dReadSeconds(cloud, true);
    report("point cloud, 10,000,000 vertices, binary little endian", double(QFile(cloud).size()), cloudVertices,
           cloudSeconds, cloudTheirs, 3);

    // Starts this same executable again with --peak.
    const double peak = peakGrowthBytes(QCoreApplication::applicationFilePath(), cloud);
    const double array = 32.0 * cloudVertices;
    // The array is 320 MB, so the limit is 400 MB. Testing peak >= 0 keeps the -1 of a failed
    // child from counting as below the limit.
    std::printf("  peak memory growth: %.1f MB = %.3f x the 32-byte-per-vertex array (%.1f MB); target <= 1.25: %s\n",
                peak / 1e6, peak / array, array / 1e6, peak >= 0 && peak <= 1.25 * array ? "met" : "NOT met");

    const int gridVertices = gridColumns * gridRows;
    std::printf("mesh: %d vertices, %d faces\n", gridVertices, gridFaces());
    // The order in which the two readers run as arguments is unspecified, but each call returns
    // only when its reads are done, so they never compete for the machine.
    report("mesh, binary little endian", double(QFile(binaryGrid).size()), gridVertices,
           ourReadSeconds(binaryGrid, gridVertices), open3dReadSeconds(binaryGrid, false), 2);
    report("mesh, ascii", double(QFile(asciiGrid).size()), gridVertices, ourReadSeconds(asciiGrid, gridVertices),
           open3dReadSeconds(asciiGrid, false), 2);
    return 0;
}
