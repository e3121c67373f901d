// The sample's own reconstruction (its NVM file, photographs and mesh)
// through dataset-build against the sample's hand-made index: the same
// cameras up to the levelling turn, depths of the same size, the same mesh.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <InputModelReader.h>
#include <SampleGenerator.h>

#include <dataset/lumifoldIndexRead.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Errors are gathered in the caller's list through a reference held by the connection, so the list
// has to outlive the returned reader. Sharing one list lets a single check cover both indexes, and
// a refused read adds an entry even when no error was signalled.
std::unique_ptr<lumifoldIndexRead> readIndex(const QString &path, QStringList &reports)
{
    auto reader = std::make_unique<lumifoldIndexRead>();
    QObject::connect(reader.get(), &lumifoldIndexRead::error,
                     [&reports](const QString &title, const QString &message) { reports << title + ": " + message; });
    const QByteArray bytes = TestFiles::fileBytes(path);
    if (!reader->readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), path))
        reports << QStringLiteral("not read");
    return reader;
}

// Shots by photograph file name, over all collections.
QHash<QString, std::pair<korm::Shotf, float>> shotsByName(const lumifoldIndexRead &index)
{
    QHash<QString, std::pair<korm::Shotf, float>> shots;
    for (int c = 0; c < index.collectionCount(); ++c) {
        const ImageCollection &collection = index.collection(c);
        // Shots and images are numbered apart: shotPosition() turns a shot's number into the
        // position of its image. Inserting under a name already present replaces the earlier shot,
        // so file names must differ across collections.
        for (int s = 0; s < collection.shotCount(); ++s)
            shots.insert(QFileInfo(collection.imageAt(collection.shotPosition(s))).fileName(),
                         {collection.shot(s), collection.depth(s)});
    }
    return shots;
}

}

class TestSampleDifferential : public QObject {
    Q_OBJECT

private slots:
    void agreesWithTheSample()
    {
        QTemporaryDir dir;
        const QString sample = dir.filePath(QStringLiteral("sample"));
        SampleOptions options;
        options.small = true;
        QString error;
        QVERIFY2(SampleGenerator(options).run(sample, error), qPrintable(error));

        QProcess process;
        process.start(QStringLiteral(DATASET_BUILD_PATH), {sample + QStringLiteral("/sample.nvm"), dir.filePath(QStringLiteral("out")),
                                                           QStringLiteral("--mesh"), sample + QStringLiteral("/sample.ply")});
        QVERIFY(process.waitForFinished(120000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitCode() == 0, qPrintable(out + process.readAllStandardError()));

        QStringList reports;
        const auto made = readIndex(dir.filePath(QStringLiteral("out/dataset.qdx")), reports);
        const auto handMade = readIndex(sample + QStringLiteral("/sample.qdx"), reports);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
        const auto ours = shotsByName(*made), theirs = shotsByName(*handMade);
        QCOMPARE(ours.size(), theirs.size());

        // The levelling turn L, from one camera: our rows are theirs times L^T.
        const korm::Shotf &a = ours.begin().value().first, &b = theirs.value(ours.begin().key()).first;
        // With A for our rotation and B for theirs, A = B L^T, so A^T B = L B^T B = L. Hence
        // turn[r][c] multiplies column r of ours with column c of theirs, summed over the rows k.
        double turn[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += a.rotation(k, r) * b.rotation(k, c);
                turn[r][c] = sum;
            }
        // The trace of a rotation is 1 + 2 cos(angle): no turn gives 3, hence cosine 1 and angle
        // 0. Rounding can push the cosine just past 1, where acos() would give NaN, so it is
        // clamped.
        const double angle = std::acos(std::clamp((turn[0][0] + turn[1][1] + turn[2][2] - 1) / 2, -1.0, 1.0));
        QVERIFY2(angle < 5 * 3.141592653589793 / 180, qPrintable(QString::number(angle)));

        std::vector<double> ratios;
        for (auto it = ours.begin(); it != ours.end(); ++it) {
            QVERIFY(theirs.contains(it.key()));
            // value() returns a copy, and binding a reference directly to its member keeps that
            // whole copy alive for the scope. Passing it through a function that returns a
            // reference would leave t dangling.
            const korm::Shotf &o = it.value().first, &t = theirs.value(it.key()).first;
            QCOMPARE(o.ViewportPx, t.ViewportPx);
            QVERIFY(std::fabs(o.FocalMm - t.FocalMm) < 1e-3 * t.FocalMm);
            for (int r = 0; r < 3; ++r) {
                // Their centre is only turned, with no shift or scale, so the tolerance also holds
                // the built dataset to the sample's origin and unit.
                double centre = 0;
                for (int k = 0; k < 3; ++k)
                    centre += turn[r][k] * t.viewpoint[k];
                QVERIFY2(std::fabs(centre - o.viewpoint[r]) < 1e-3, qPrintable(it.key()));
                for (int c = 0; c < 3; ++c) {
                    // This is row r of theirs times L^T, which is why turn is indexed with c
                    // first.
                    double row = 0;
                    for (int k = 0; k < 3; ++k)
                        row += t.rotation(r, k) * turn[c][k];
                    QVERIFY2(std::fabs(row - o.rotation(r, c)) < 1e-4, qPrintable(it.key()));
                }
            }
            // The sample projects at the distance of what the camera was aimed at
            // (the monument, for half the ground photographs); the median of the
            // observed points also counts the buildings behind it.
            const double ratio = it.value().second / theirs.value(it.key()).second;
            QVERIFY2(ratio > 1 / 3.0 && ratio < 3, qPrintable(QStringLiteral("%1: depth ratio %2").arg(it.key()).arg(ratio)));
            ratios.push_back(ratio);
        }
        // Only the middle element needs its sorted place. With an even number it is the upper of
        // the two middle ones, such as the third of four.
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        QVERIFY2(ratios[ratios.size() / 2] > 0.75 && ratios[ratios.size() / 2] < 1.5, qPrintable(QString::number(ratios[ratios.size() / 2])));

        // The triangle count the program printed is checked against the source mesh as read here,
        // so a build that dropped or added faces would fail.
        tessary::InputModel mesh;
        QString warning;
        QVERIFY(tessary::readInputModel(sample + QStringLiteral("/sample.ply"), mesh, error, warning));
        QVERIFY2(out.contains(QStringLiteral("model: model.tessary, %1 triangles").arg(mesh.faceCount())), qPrintable(out));
    }
};

TORVEX_REGISTER_TEST(TestSampleDifferential);
#include "tst_SampleDifferential.moc"
