/*
 * Runs TessaryFileWriter through whole sessions in a temporary folder and inspects what is left on
 * disk. A session is open, then addPatch for the sample patches, then finish with the node and
 * reference tables; a failure shows in the return value, with its text in errorString. The tests
 * cover tables and a layout that finish must refuse, a folder that does not exist, and the byte
 * layout of a file that was written.
 */
#include "TessarySamples.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <TessaryHeader.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace TessarySamples;
using tessary::Signature;
using tessary::TessaryFileWriter;

class TestTessaryFileWriter : public QObject {
    Q_OBJECT
private slots:
    // A file the reader would refuse is never written, and what stood at the
    // target before is kept; nothing is left beside it.
    void refusedFileLeavesTheTargetAlone_data()
    {
        // QFETCH looks these columns up by name at run time, so name and type must match there.
        QTest::addColumn<std::vector<PatchRef>>("refs");
        QTest::addColumn<Signature>("vertex");
        QTest::addColumn<QString>("reason");

        // A reference is a node and an entry. Only the second one is bad here: it names node 3.
        QTest::newRow("child beyond the nodes") << std::vector<PatchRef>{{1, 0}, {3, 1}, {2, 2}}
                                                << Signature::vertex(true, true) << "names a node beyond";
        // The three sample patches are entries 0 to 2, so entry 3 is the first one out of range.
        QTest::newRow("entry beyond the patches") << std::vector<PatchRef>{{1, 0}, {2, 1}, {2, 3}}
                                                  << Signature::vertex(true, true) << "names an entry beyond";
        Signature bytePositions = Signature::vertex(false, false);
        bytePositions.attributes[Signature::Position].type = 1;
        // The references are the good ones, so the layout alone can cause the refusal.
        QTest::newRow("undrawable layout") << sampleRefs() << bytePositions << "vertex layout";
    }

    void refusedFileLeavesTheTargetAlone()
    {
        QFETCH(std::vector<PatchRef>, refs);
        QFETCH(Signature, vertex);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.tessary"));
        QVERIFY(TestFiles::writeFile(path, "user data"));
        TessaryFileWriter writer(path, vertex, Signature::face(), false);
        QVERIFY(writer.open());
        // Bad tables or a bad layout do not show yet: open and addPatch must still succeed, and
        // only finish refuses.
        for (const RawPatch &patch : samplePatches())
            QVERIFY(writer.addPatch(patch.toBytes(), {0, 0, 0}, 1) >= 0);
        QVERIFY(!writer.finish(sampleNodes(), refs, {0, 0, 0}, 1));
        QVERIFY2(writer.errorString().contains(path) && writer.errorString().contains(reason),
                 qPrintable(writer.errorString()));
        QCOMPARE(TestFiles::fileBytes(path), QByteArray("user data"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"model.tessary"});
    }

    void unwritableFolder()
    {
        QTemporaryDir dir;
        // The subfolder is not created, so open fails whatever the permissions are.
        const QString path = dir.filePath(QStringLiteral("missing/model.tessary"));
        TessaryFileWriter writer(path, Signature::vertex(false, false), Signature::face(), false);
        QVERIFY(!writer.open());
        QVERIFY(writer.errorString().contains(path));
        // After a failed open the later calls must report failure too, even with sample tables
        // that finish accepts elsewhere.
        QVERIFY(writer.addPatch(QByteArray(8, '\0'), {0, 0, 0}, 1) < 0);
        QVERIFY(!writer.finish(sampleNodes(), sampleRefs(), {0, 0, 0}, 1));
        QVERIFY(!QFile::exists(path));
    }

    // Every patch starts at a multiple of 256 and the header points at the
    // tables that follow the last one.
    void layout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.tessary"));
        TessaryFileWriter writer(path, Signature::vertex(true, true), Signature::face(), false);
        QVERIFY(writer.open());
        const std::vector<QByteArray> patches = bytesOf(samplePatches());
        for (const QByteArray &bytes : patches)
            writer.addPatch(bytes, {0, 0, 0}, 1);
        QVERIFY2(writer.finish(sampleNodes(), sampleRefs(), {0, 0, 0}, 1), qPrintable(writer.errorString()));
        const QByteArray file = TestFiles::fileBytes(path);
        quint64 end = 256;
        for (size_t i = 0; i < patches.size(); ++i) {
            const tessary::PatchEntry &e = writer.entries()[i];
            QCOMPARE(e.fileOffset(), end);
            QCOMPARE(file.mid(int(e.fileOffset()), int(e.size)), patches[i]);
            // Rounds up to the next multiple of 256: a patch of 300 bytes at 256 ends at 556, and
            // the next starts at 768. An end already on a multiple stays.
            end = (e.fileOffset() + e.size + 255) / 256 * 256;
        }
        const tessary::TessaryHeader header = tessary::TessaryHeader::fromBytes(file.constData());
        QCOMPARE(header.entryTableOffset, end);
        // Three entries of 36 bytes each stand between the start of the entry table and the index.
        QCOMPARE(header.indexOffset, end + 3 * 36);
        QCOMPARE(quint64(file.size()), header.indexOffset + header.indexSize);
        QCOMPARE(quint8(file.at(36)), quint8(0));
    }
};

TORVEX_REGISTER_TEST(TestTessaryFileWriter);
#include "tst_TessaryFileWriter.moc"
