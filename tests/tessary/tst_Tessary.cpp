/*
 * Checks that a Tessary file is read back as it was written, from disk and over HTTP, and that its
 * patches load and unload with the right contents and sizes. initTestCase writes one sample file,
 * whose path and bytes the tests share. Each test opens its own Tessary, asks it for tokens and
 * passes them to loadPatch and unloadPatch. Loading reorders a patch's faces, so expected patches
 * go through the same reordering before they are compared.
 */
#include "TessarySamples.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <HttpFixture.h>

#include <FaceReordering.h>
#include <FileSource.h>
#include <LittleEndian.h>
#include <PatchEncoder.h>
#include <Tessary.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TessarySamples;
using tessary::PatchEntry;
using tessary::Tessary;
using tessary::TessaryToken;

namespace {

// The patch as written, with its faces in the order the reader puts them.
RawPatch reordered(RawPatch patch)
{
    // Reordering works in place on the by-value copy, so the caller's patch keeps its stored
    // order. The expected faces of the compressed test are made with the same last argument, 24;
    // the comparisons are exact, so a different order of the same faces fails.
    tessary::reorderFaces(patch.faces.data(), patch.faceCount(), patch.vertexCount(), 24);
    return patch;
}

RawPatch loadedPatch(Tessary &t, TessaryToken *token)
{
    // A parse failure gives just a warning, because QVERIFY cannot return from a function with a
    // result; the caller's comparison then has to fail the test.
    RawPatch patch;
    if (!RawPatch::fromBytes(token->data, token->size, t.vertexSignature(), t.faceSignature(), patch))
        qWarning("the loaded patch is not a valid raw patch");
    return patch;
}

}

class TestTessary : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_path;
    // The sample file as it lies on disk: the HTTP tests serve it, and the 4 GB test edits a copy.
    QByteArray m_bytes;
    const std::vector<RawPatch> m_patches = samplePatches();
    HttpFixture m_http;

    // What the reader holds after a complete load of the sample file.
    void verifySample(const Tessary &t)
    {
        // A failed check returns from this helper only, and the calling test goes on after it.
        QCOMPARE(t.state, int(Tessary::Ready));
        QCOMPARE(t.entries.size(), m_patches.size());
        for (size_t i = 0; i < m_patches.size(); ++i) {
            QCOMPARE(t.entries[i].size, quint32(m_patches[i].toBytes().size()));
            // Entries store their offset in units of 256 bytes, so each patch has to start on such
            // a boundary.
            QCOMPARE(t.entries[i].fileOffset() % 256, 0ull);
            QCOMPARE(t.entries[i].radius, 1.5f + float(i));
        }
        QCOMPARE(recordBytes(t.nodes), recordBytes(sampleNodes()));
        QCOMPARE(recordBytes(t.patches), recordBytes(sampleRefs()));
        QCOMPARE(t.sphereRadius(), 10.0f);
        QCOMPARE(t.sphereCenter()[2], 3.0f);
        QVERIFY(t.vertexSignature() == tessary::Signature::vertex(true, true));
        QVERIFY(!t.compressed());
        // The header is 96 bytes long; its last two fields are the 64-bit positions of the entry
        // table, at 80, and of the index, at 88.
        QCOMPARE(QByteArray(t.header.data(), int(t.header.size())), m_bytes.left(96));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("sample.tessary"));
        QString error;
        QVERIFY2(writeSample(m_path, bytesOf(m_patches), &error), qPrintable(error));
        m_bytes = TestFiles::fileBytes(m_path);
        // The reordering must move the sample's faces, or the load tests below
        // could not tell a reordered patch from a stored one.
        QVERIFY(reordered(m_patches[0]).faces != m_patches[0].faces);
    }

    void localFileIsReadyBeforeOpenReturns()
    {
        Tessary t;
        QCOMPARE(t.sphereRadius(), -1.0f);
        // The spy has to exist before open, since a local file emits ready while open is still
        // running.
        QSignalSpy ready(&t, &Tessary::ready);
        QVERIFY(t.open(m_path, true));
        QCOMPARE(ready.count(), 1);
        verifySample(t);
    }

    void httpFileReadsTheSame()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        const QString name = HttpFixture::privateName("tessary", QStringLiteral("sample.tessary"));
        const QString url = m_http.serve(name, m_bytes);
        Tessary t;
        QSignalSpy ready(&t, &Tessary::ready);
        // Over HTTP, true means no more than that loading has begun; ready comes later through the
        // event loop, which the wait below runs.
        QVERIFY(t.open(url, true));
        // Nothing has arrived yet: only the radius is defined.
        QCOMPARE(t.sphereRadius(), -1.0f);
        QVERIFY(ready.wait(20000));
        verifySample(t);

        TessaryToken *token = t.token(1);
        const int size = t.loadPatch(token);
        QVERIFY(size > 0);
        QCOMPARE(token->size, size);
        QCOMPARE(loadedPatch(t, token), reordered(m_patches[1]));
        t.unloadPatch(token);
    }

    // The scheme is compared case-sensitively: this is a local name, and no such file exists.
    void capitalSchemeIsALocalFile()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        // The file is really served, so nothing but the spelling of the scheme can make open fail.
        const QString url = m_http.serve(HttpFixture::privateName("tessary", QStringLiteral("caps.tessary")), m_bytes);
        Tessary t;
        QSignalSpy ready(&t, &Tessary::ready);
        QVERIFY(!t.open(QStringLiteral("HTTP://") + url.mid(7), true));
        // The source stays in place after the failed open, which lets the test see which kind was
        // chosen.
        QVERIFY(qobject_cast<tessary::FileSource *>(t.source));
        QVERIFY(t.state < Tessary::Ready);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(t.sphereRadius(), -1.0f);
    }

    void tokensAreMadeOnceAndGrowTheTable()
    {
        Tessary t;
        TessaryToken *fifth = t.token(5);
        // Entry 5 needs slots 0..5, hence a size of 6; the slots in between stay null until their
        // own token is asked for.
        QCOMPARE(t.tokens.size(), size_t(6));
        QCOMPARE(t.token(5), fifth);
        QCOMPARE(fifth->tessary, &t);
        QCOMPARE(fifth->entry, 5u);
        QCOMPARE(fifth->state.loadRelaxed(), -3);
        QVERIFY(!fifth->data);
        QCOMPARE(fifth->size, 0);
        QCOMPARE(fifth->priority.value, 0.0f);
        QVERIFY(!t.tokens[2]);
        // This fills an empty slot of the table, so the size stays at 6 and the fifth token is not
        // replaced.
        TessaryToken *second = t.token(2);
        QVERIFY(second != fifth);
        QCOMPARE(t.tokens.size(), size_t(6));
        QCOMPARE(t.tokens[2], second);
    }

    // Vertices come back as written and faces in the reordered order; the size
    // accounted is the raw layout's.
    void rawPatchLoadAndUnload()
    {
        Tessary t;
        QVERIFY(t.open(m_path, true));
        for (unsigned i = 0; i < m_patches.size(); ++i) {
            TessaryToken *token = t.token(i);
            const int size = t.loadPatch(token);
            QCOMPARE(size, m_patches[i].toBytes().size());
            QCOMPARE(token->size, size);
            QVERIFY(token->data);
            QCOMPARE(loadedPatch(t, token), reordered(m_patches[i]));
            // unloadPatch returns the size that loadPatch reported, so a caller that adds and
            // subtracts the two ends at zero.
            QCOMPARE(t.unloadPatch(token), size);
            QVERIFY(!token->data);
        }
    }

    // A compressed patch comes back as the decoder rebuilds it, faces reordered
    // like a raw patch's; unloading frees the decoded copy.
    void compressedPatchLoadAndUnload()
    {
        std::vector<QByteArray> streams;
        // The encoder's own results are kept, not just its streams: the expected vertex count and
        // faces come from them, not from the sample patches.
        std::vector<tessary::EncodedPatch> encoded(m_patches.size());
        for (size_t i = 0; i < m_patches.size(); ++i) {
            tessary::PatchEncoder encoder;
            QVERIFY2(encoder.encode(m_patches[i], encoded[i]), qPrintable(encoder.errorString()));
            streams.push_back(encoded[i].stream);
        }
        const QString path = m_dir.filePath(QStringLiteral("compressed.tessary"));
        QString error;
        QVERIFY2(writeSample(path, streams, &error, tessary::Signature::vertex(true, true), true), qPrintable(error));

        Tessary t;
        QVERIFY(t.open(path, true));
        QVERIFY(t.compressed());
        for (unsigned i = 0; i < m_patches.size(); ++i) {
            TessaryToken *token = t.token(i);
            const tessary::EncodedPatch &e = encoded[i];
            const int nface = int(e.faces.size() / 3);
            const int size = t.loadPatch(token);
            // The decoded copy has the raw layout: 4 bytes for two 16-bit counts, 22 bytes per
            // vertex and three 16-bit indices per face. With 9 vertices and 8 faces that is 4 +
            // 198 + 48 = 250.
            QCOMPARE(size, 4 + e.nvert * 22 + nface * 6);
            std::vector<quint16> faces = e.faces;
            tessary::reorderFaces(faces.data(), nface, e.nvert, 24);
            const RawPatch patch = loadedPatch(t, token);
            QCOMPARE(patch.vertexCount(), e.nvert);
            QCOMPARE(patch.faces, faces);
            QCOMPARE(t.unloadPatch(token), size);
            QVERIFY(!token->data);
        }
    }

    // An entry offset of 2^24 units addresses byte 2^32, not byte 0.
    void patchBeyondFourGigabytes()
    {
        const QString path = m_dir.filePath(QStringLiteral("far.tessary"));
        QByteArray bytes = m_bytes;
        const quint64 table = tessary::readLE<quint64>(bytes.constData() + 80);
        // The entry is decoded before its offset is overwritten, because the old offset is still
        // needed to find the patch data to copy.
        const PatchEntry first = PatchEntry::fromBytes(bytes.constData() + table);
        // 2^24 units of 256 bytes are 2^32 bytes, which becomes 0 if the product is formed in 32
        // bits; the reader would then take the file's header for a patch.
        tessary::writeLE(bytes.data() + table, quint32(1u << 24));
        QVERIFY(TestFiles::writeFile(path, bytes));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 far = qint64(1) << 32;
        // Growing the file leaves a hole between the sample and the far patch, so a file system
        // with sparse files stores little of the 4 GB.
        if (!file.resize(far + first.size))
            QSKIP("the file system refuses a sparse 4 GB file");
        QVERIFY(file.seek(far));
        QCOMPARE(file.write(bytes.mid(int(first.fileOffset()), int(first.size))), qint64(first.size));
        file.close();

        Tessary t;
        QVERIFY(t.open(path, true));
        QCOMPARE(t.entries[0].fileOffset(), quint64(far));
        TessaryToken *token = t.token(0);
        QVERIFY(t.loadPatch(token) > 0);
        QCOMPARE(loadedPatch(t, token), reordered(m_patches[0]));
        t.unloadPatch(token);
        // The file is removed at once, not left for the temporary directory's clean-up, as its
        // nominal size is over 4 GB.
        QFile::remove(path);
    }
};

TORVEX_REGISTER_TEST(TestTessary);
#include "tst_Tessary.moc"
