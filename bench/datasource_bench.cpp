// Byte-range reads through the data sources: 64 KB ranges read synchronously
// from a local file and from a private nginx on 127.0.0.1 serving the same file
// (started and stopped with the HTTP tests' fixture script).
//
// A 32 MB file is read as 512 ranges at scattered offsets, in the same order
// through tessary::FileSource and tessary::HttpSource. The best of a few
// repetitions counts, so a noisy machine does not decide the ratio HTTP/file.
#include <FileSource.h>
#include <HttpSource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int rangeSize = 64 * 1024;
constexpr int rangeCount = 512;
constexpr qint64 fileSize = 32 * 1024 * 1024;
constexpr int repetitions = 3;

// The nginx of the fixture script, stopped when this goes.
class Nginx {
public:
    explicit Nginx(const QString &stateFile) : m_state(stateFile)
    {
        if (QProcess::execute(QStringLiteral("bash"), {QStringLiteral(TORVEX_NGINX_FIXTURE), "start", m_state}) != 0)
            return;
        QFile state(m_state);
        if (!state.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : state.readAll().split('\n')) {
            if (line.startsWith("port="))
                m_port = line.mid(5).toInt();
            else if (line.startsWith("root="))
                m_root = QFile::decodeName(line.mid(5));
        }
    }
    ~Nginx() { QProcess::execute(QStringLiteral("bash"), {QStringLiteral(TORVEX_NGINX_FIXTURE), "stop", m_state}); }

    bool isRunning() const { return m_port > 0 && !m_root.isEmpty(); }
    QString root() const { return m_root; }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name); }

private:
    QString m_state;
    int m_port = 0;
    QString m_root;
};

bool writeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < fileSize; written += block.size()) {
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((written + i) * 2654435761u >> 13);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

std::vector<quint64> scatteredOffsets()
{
    std::vector<quint64> offsets;
    offsets.reserve(rangeCount);
    quint64 state = 12345;
    for (int i = 0; i < rangeCount; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        offsets.push_back((state >> 20) % quint64(fileSize - rangeSize));
    }
    return offsets;
}

// Seconds for the best pass over all ranges, or a negative value if a read failed.
double bestPass(tessary::DataSource &source, const std::vector<quint64> &offsets, quint64 &checksum)
{
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (const quint64 offset : offsets) {
            char *data = source.load(offset, rangeSize, false);
            if (!data)
                return -1;
            checksum += quint64(uchar(data[0])) + uchar(data[rangeSize - 1]);
            source.drop(data, offset, rangeSize, false);
        }
        best = std::min(best, clock.nsecsElapsed() * 1e-9);
    }
    return best;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir stateDir;
    Nginx nginx(QDir(stateDir.path()).filePath(QStringLiteral("nginx.env")));
    if (!nginx.isRunning()) {
        std::fprintf(stderr, "could not start nginx\n");
        return 1;
    }
    const QString name = QStringLiteral("bench.bin");
    const QString path = QDir(nginx.root()).filePath(name);
    if (!writeFile(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    const std::vector<quint64> offsets = scatteredOffsets();

    tessary::FileSource file(path);
    tessary::HttpSource http(nginx.url(name));
    quint64 fileSum = 0, httpSum = 0;
    const double fileSeconds = file.open(true) ? bestPass(file, offsets, fileSum) : -1;
    const double httpSeconds = bestPass(http, offsets, httpSum);
    if (fileSeconds <= 0 || httpSeconds <= 0 || fileSum != httpSum) {
        std::fprintf(stderr, "a read failed or gave other bytes\n");
        return 1;
    }

    const double megabytes = double(rangeCount) * rangeSize / (1024.0 * 1024.0);
    std::printf("%d ranges of %d KB from a %lld MB file, best of %d\n", rangeCount, rangeSize / 1024,
                fileSize >> 20, repetitions);
    std::printf("file  %8.1f MB/s  %7.1f us per read\n", megabytes / fileSeconds, fileSeconds * 1e6 / rangeCount);
    std::printf("http  %8.1f MB/s  %7.1f us per read\n", megabytes / httpSeconds, httpSeconds * 1e6 / rangeCount);
    std::printf("http/file time ratio %.1f\n", httpSeconds / fileSeconds);
    return 0;
}
