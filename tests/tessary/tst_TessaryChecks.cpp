/*
 * Checks that damaged Tessary files and damaged patches are refused with a fitting debug message.
 * Damage to the header, entry table or index has to fail in open, while damage inside a patch is
 * found when that patch is loaded. The file-level rows each carry a function that alters a copy of
 * one good sample, using Layout to find the fields to overwrite. The patch-level tests write a new
 * file around the bad data and check that the token stays empty.
 */
#include "TessarySamples.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <LittleEndian.h>
#include <Tessary.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace TessarySamples;
using tessary::readLE;
using tessary::Tessary;
using tessary::TessaryToken;
using tessary::writeLE;

namespace {

// Where the blocks of a file written by the writer are.
struct Layout {
    // The members are initialised in the order of their declaration, and nodeCount is read at
    // index, so index has to stay declared before it.
    explicit Layout(const QByteArray &bytes)
        : table(readLE<quint64>(bytes.constData() + 80)), index(readLE<quint64>(bytes.constData() + 88)),
          nodeCount(readLE<quint32>(bytes.constData() + index))
    {
    }
    // The index block starts with two 32-bit counts, nodes and then references, followed by 32
    // bytes per node and 8 per reference. In the sample with its three nodes, ref(2) is at index +
    // 8 + 96 + 16 = index + 120.
    int node(int n) const { return int(index) + 8 + 32 * n; }
    int ref(int r) const { return int(index) + 8 + 32 * int(nodeCount) + 8 * r; }

    quint64 table;
    quint64 index;
    quint32 nodeCount;
};

using Damage = std::function<void(QByteArray &, const Layout &)>;

// T sets how many bytes are overwritten, so callers spell out the width of the field: quint8(2)
// changes one byte, quint32(0) four.
template <class T>
Damage setField(int offset, T value)
{
    return [=](QByteArray &b, const Layout &) { writeLE(b.data() + offset, value); };
}

}

// Test data is stored as QVariant, which needs the function type to be known to the meta-type
// system.
Q_DECLARE_METATYPE(Damage)

class TestTessaryChecks : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QByteArray m_bytes;

    // An empty path reports that the file could not be written; callers have to check for it.
    QString writeDamaged(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return TestFiles::writeFile(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("sample.tessary"));
        QString error;
        QVERIFY2(writeSample(path, bytesOf(samplePatches()), &error), qPrintable(error));
        m_bytes = TestFiles::fileBytes(path);
    }

    // Each file fails inside open with a debug line naming it, never reaches
    // the ready state and keeps no partial index.
    void hostileFile_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("reason");

        // A row value has to have exactly its column's type, and a bare lambda has a type of its
        // own, so it is wrapped in Damage first.
        const auto at = [](auto f) { return Damage(f); };
        QTest::newRow("truncated header") << at([](QByteArray &b, const Layout &) { b.truncate(60); })
                                          << "could not be read";
        // The table starts inside the file but runs past its end, so the position alone looks
        // valid and the read has to fail.
        QTest::newRow("entry table beyond the file")
            << at([](QByteArray &b, const Layout &) { writeLE(b.data() + 80, quint64(b.size() - 10)); })
            << "could not be read";
        QTest::newRow("index beyond the file")
            << at([](QByteArray &b, const Layout &) { writeLE(b.data() + 88, quint64(b.size() - 4)); })
            << "could not be read";
        // As unsigned 64-bit values these are 2^64 - 40 and 2^64 - 20. They fit no signed file
        // position, and adding a block length could wrap round to a small number that looks valid.
        QTest::newRow("entry table past any position") << setField(80, quint64(-40)) << "entry table lies beyond";
        QTest::newRow("index past any position") << setField(88, quint64(-20)) << "index lies beyond";
        QTest::newRow("huge entry count") << setField(40, quint32(0xffffffffu)) << "entry count is too large";
        QTest::newRow("no entries") << setField(40, quint32(0)) << "no patch entries";
        QTest::newRow("huge index size") << setField(44, quint32(0xfffffff0u)) << "index size is too large";
        // Four bytes cannot hold even the two counts at the start of the index.
        QTest::newRow("index size too small") << setField(44, quint32(4)) << "index size is too large or too small";
        // The block is declared one reference shorter than its counts say; it can still be read,
        // so the comparison with the counts has to catch it.
        QTest::newRow("index size mismatch")
            << at([](QByteArray &b, const Layout &) { writeLE(b.data() + 44, readLE<quint32>(b.data() + 44) - 8); })
            << "does not match";
        // 2^28 nodes of 32 bytes are 2^33 bytes, a product that is 0 in 32-bit arithmetic.
        QTest::newRow("huge node count")
            << at([](QByteArray &b, const Layout &l) { writeLE(b.data() + l.index, quint32(0x10000000u)); })
            << "does not match";
        // Two nodes fewer and eight references more keep the block size, so
        // only the node count can refuse it.
        QTest::newRow("one node") << at([](QByteArray &b, const Layout &l) {
            // The nodes given up are 2 * 32 = 64 bytes, the same as the 8 * 8 bytes of added
            // references.
            writeLE(b.data() + l.index, quint32(1));
            writeLE(b.data() + l.index + 4, readLE<quint32>(b.constData() + l.index + 4) + 8);
        }) << "fewer than two nodes";
        // A node's reference range is held as first and end at bytes 24 and 28; an end of 4 is
        // past the sample's three references.
        QTest::newRow("node range beyond the references")
            << at([](QByteArray &b, const Layout &l) { writeLE(b.data() + l.node(1) + 28, quint32(4)); })
            << "lie outside the reference list";
        QTest::newRow("node range reversed")
            << at([](QByteArray &b, const Layout &l) {
                   // Both values lie within the list of three, so nothing but their order is
                   // wrong.
                   writeLE(b.data() + l.node(1) + 24, quint32(3));
                   writeLE(b.data() + l.node(1) + 28, quint32(2));
               })
            << "lie outside the reference list";
        // A reference is a child node followed by a patch entry. The sample has three of each,
        // numbered 0..2, so 3 is the first value out of range here and in the next row.
        QTest::newRow("child beyond the nodes")
            << at([](QByteArray &b, const Layout &l) { writeLE(b.data() + l.ref(2), quint32(3)); })
            << "names a node beyond";
        QTest::newRow("entry beyond the table")
            << at([](QByteArray &b, const Layout &l) { writeLE(b.data() + l.ref(1) + 4, quint32(3)); })
            << "names an entry beyond";
        QTest::newRow("positions not 3 f32") << setField(5, quint8(2)) << "vertex layout";
        QTest::newRow("normals of bytes") << setField(6, quint8(1)) << "vertex layout";
        QTest::newRow("faces of u32 indices") << setField(20, quint8(5)) << "face layout";
        QTest::newRow("faces with extra bytes") << setField(22, quint16(0x0101)) << "face layout";
    }

    void hostileFile()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, reason);

        QByteArray bytes = m_bytes;
        // The layout is taken from the undamaged bytes, so positions stay right whatever the
        // damage does to the copy.
        damage(bytes, Layout(m_bytes));
        const QString path = writeDamaged(QStringLiteral("hostile.tessary"), bytes);
        QVERIFY(!path.isEmpty());
        Tessary t;
        QSignalSpy ready(&t, &Tessary::ready);
        // The expected message is registered before open; if it does not come, the test fails. The
        // path is escaped, but the reason is used as a pattern, so a new reason with special
        // characters would need care.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("invalid Tessary file %1: .*%2")
                                                                 .arg(QRegularExpression::escape(path), reason)));
        // The file source says first why it could not read a block.
        if (reason == QLatin1String("could not be read"))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^could not read")));
        QVERIFY(!t.open(path, true));
        QVERIFY(t.state < Tessary::Ready);
        QCOMPARE(ready.count(), 0);
        QVERIFY(t.nodes.empty() && t.patches.empty());
    }

    // A patch that cannot be what its counts say is refused without touching
    // the token; the next patch of the same file still loads.
    void badPatch_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("reason");

        // This patch has 9 vertices and 8 faces, 250 bytes in the raw layout. Ten vertices would
        // need 272 bytes and nine faces 256, so raising either count by one is enough to be
        // refused.
        const QByteArray good = gridPatch(3, 3, true, true).toBytes();
        QByteArray countsTooLarge = good;
        writeLE(countsTooLarge.data(), quint16(10));
        QByteArray facesTooMany = good;
        writeLE(facesTooMany.data() + 2, quint16(9));
        QByteArray faceOutside = good;
        // The faces end the patch, so its last two bytes are the last index of the last face; 9 is
        // the first index that 9 vertices do not have.
        writeLE(faceOutside.data() + faceOutside.size() - 2, quint16(9));

        // The length is given because the data contains a zero byte; two bytes are half of the two
        // 16-bit counts.
        QTest::newRow("shorter than the counts") << QByteArray("\x01\x00", 2) << "shorter than its counts";
        QTest::newRow("vertices beyond the data") << countsTooLarge << "need more bytes";
        QTest::newRow("faces beyond the data") << facesTooMany << "need more bytes";
        QTest::newRow("data cut short") << good.left(good.size() - 1) << "need more bytes";
        QTest::newRow("face index not below nvert") << faceOutside << "beyond the patch's vertex count";
    }

    void badPatch()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, reason);

        const RawPatch good = gridPatch(2, 2, true, true);
        const QString path = m_dir.filePath(QStringLiteral("badpatch.tessary"));
        QString error;
        // The bad patch lies between two good ones, so entry 2 can show that the failure did not
        // spoil the file for later loads.
        QVERIFY2(writeSample(path, {good.toBytes(), patch, good.toBytes()}, &error), qPrintable(error));
        Tessary t;
        QVERIFY(t.open(path, true));
        TessaryToken *token = t.token(1);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("could not load patch 1 of .*: .*%1").arg(reason)));
        // Failure is -1, and the token keeps its null data and zero size, so there is nothing to
        // unload.
        QCOMPARE(t.loadPatch(token), -1);
        QVERIFY(!token->data);
        QCOMPARE(token->size, 0);
        QVERIFY(t.loadPatch(t.token(2)) > 0);
    }

    // A compressed patch that does not decode is a failed read, like a raw one
    // that does not check.
    void undecodableStream()
    {
        const QString path = m_dir.filePath(QStringLiteral("garbage.tessary"));
        QString error;
        const QByteArray garbage(40, '\xff');
        QVERIFY2(writeSample(path, {garbage, garbage, QByteArray(3, '\0')}, &error,
                             tessary::Signature::vertex(true, true), true),
                 qPrintable(error));
        Tessary t;
        // Opening succeeds because the streams are not decoded until a patch is loaded.
        QVERIFY(t.open(path, true));
        QVERIFY(t.compressed());
        for (unsigned i = 0; i < 3; ++i) {
            TessaryToken *token = t.token(i);
            QCOMPARE(t.loadPatch(token), -1);
            QVERIFY(!token->data);
            QCOMPARE(token->size, 0);
        }
    }
};

TORVEX_REGISTER_TEST(TestTessaryChecks);
#include "tst_TessaryChecks.moc"
