/*
 * Checks how one byte range is taken out of an HTTP answer, be it a 206 with just that range or a
 * 200 with the whole file. The table-driven test sends status, Content-Range and body through
 * begin, receive and end, then reads the outcome from complete, take and failure. The second test
 * feeds a 200 answer in small pieces and follows the progress value that tells the caller when to
 * stop. A QBuffer plays the reply, so no network is needed.
 */
#include "Pattern.h"
#include "TestRegistry.h"

#include <RangeBody.h>

#include <QBuffer>
#include <QTest>

#include <memory>

using tessary::RangeBody;

class TestRangeBody : public QObject {
    Q_OBJECT
private slots:
    // expected is empty where the answer must not pass for the range; failure
    // is then part of the reason given.
    void answer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qulonglong>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("failure");

        // A row asks for bytes offset to offset + size - 1: offset 10 with size 10 means bytes
        // 10-19.
        const QByteArray file = pattern(64);
        QTest::newRow("206 exact") << 206 << QByteArray("bytes 10-19/64") << file.mid(10, 10) << 10ull << 10
                                   << file.mid(10, 10) << QString();
        QTest::newRow("206 of unknown length") << 206 << QByteArray("bytes 10-19/*") << file.mid(10, 10) << 10ull
                                               << 10 << file.mid(10, 10) << QString();
        QTest::newRow("206 last byte") << 206 << QByteArray("bytes 63-63/64") << file.mid(63) << 63ull << 1
                                       << file.mid(63) << QString();
        // Ten bytes arrive as asked, but they start one byte late; the reason names the range that
        // was requested.
        QTest::newRow("206 other start") << 206 << QByteArray("bytes 11-20/64") << file.mid(11, 10) << 10ull << 10
                                         << QByteArray() << "bytes=10-19";
        QTest::newRow("206 clipped at the end") << 206 << QByteArray("bytes 60-63/64") << file.mid(60) << 60ull
                                                << 10 << QByteArray() << "bytes 60-63/64";
        // The body has its full ten bytes, yet a file of 64 bytes ends at byte 63, so the header
        // contradicts itself.
        QTest::newRow("206 past the length") << 206 << QByteArray("bytes 60-69/64") << pattern(10) << 60ull << 10
                                             << QByteArray() << "bytes 60-69/64";
        QTest::newRow("206 without Content-Range") << 206 << QByteArray() << file.mid(10, 10) << 10ull << 10
                                                   << QByteArray() << "bytes=10-19";
        QTest::newRow("206 malformed Content-Range") << 206 << QByteArray("bytes 10-1x/64") << file.mid(10, 10)
                                                     << 10ull << 10 << QByteArray() << "bytes 10-1x/64";
        QTest::newRow("206 short body") << 206 << QByteArray("bytes 10-19/64") << file.mid(10, 6) << 10ull << 10
                                        << QByteArray() << "6 of the 10";
        QTest::newRow("206 long body") << 206 << QByteArray("bytes 10-19/64") << file.mid(10, 12) << 10ull << 10
                                       << QByteArray() << "more than the 10";
        QTest::newRow("200 cut to the range") << 200 << QByteArray() << file << 10ull << 10 << file.mid(10, 10)
                                              << QString();
        QTest::newRow("200 tail") << 200 << QByteArray() << file << 54ull << 10 << file.mid(54) << QString();
        // From offset 60 the file has 64 - 60 = 4 bytes left; a partial range is refused, not
        // handed over.
        QTest::newRow("200 ends inside the range") << 200 << QByteArray() << file << 60ull << 10 << QByteArray()
                                                   << "4 of the 10";
        QTest::newRow("200 ends before the range") << 200 << QByteArray() << file << 70ull << 10 << QByteArray()
                                                   << "0 of the 10";
        QTest::newRow("404") << 404 << QByteArray() << QByteArray("not here") << 0ull << 8 << QByteArray()
                             << "status 404";
    }

    void answer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, body);
        QFETCH(qulonglong, offset);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        QFETCH(QString, failure);

        RangeBody range(offset, size);
        // The result of begin is ignored and the body is sent even after a refused status or
        // header, so a refusal has to outlast receive and end.
        range.begin(status, contentRange);
        QBuffer device(&body);
        QVERIFY(device.open(QIODevice::ReadOnly));
        range.receive(device);
        range.end();

        QCOMPARE(range.complete(), !expected.isEmpty());
        // take passes ownership to the caller, who frees the array with delete[]; for an
        // incomplete range it gives null.
        const std::unique_ptr<char[]> data(range.take());
        if (expected.isEmpty()) {
            QVERIFY(!data);
            QVERIFY2(range.failure().contains(failure), qPrintable(range.failure()));
        } else {
            QVERIFY(data);
            QCOMPARE(QByteArray(data.get(), size), expected);
        }
    }

    // A whole-file answer arriving in pieces: the range is cut across piece
    // borders, and nothing after its last byte is read.
    void wholeFileInPieces()
    {
        const QByteArray file = pattern(64);
        // The range is bytes 10..29. The first piece, 0..6, lies wholly before it, and the second,
        // 7..13, supplies its first four bytes.
        RangeBody range(10, 20);
        QCOMPARE(range.begin(200, QByteArray()), RangeBody::More);
        RangeBody::Progress progress = RangeBody::More;
        int piece = 0;
        QByteArray bytes;
        QBuffer device(&bytes);
        for (; progress == RangeBody::More; ++piece) {
            bytes = file.mid(piece * 7, 7);
            // Reopening puts the position back to 0, so pos() after the loop counts within the
            // last piece alone.
            device.close();
            QVERIFY(device.open(QIODevice::ReadOnly));
            progress = range.receive(device);
        }
        QCOMPARE(progress, RangeBody::Enough);
        QCOMPARE(piece, 5); // byte 29 is in the fifth piece, 28..34
        // Bytes 28 and 29 are read from the last piece; the other five stay in the device.
        QCOMPARE(device.pos(), 2);
        // The range is complete as soon as its last byte is in, without a call to end().
        QVERIFY(range.complete());
        const std::unique_ptr<char[]> data(range.take());
        QCOMPARE(QByteArray(data.get(), 20), file.mid(10, 20));
    }
};

TORVEX_REGISTER_TEST(TestRangeBody);
#include "tst_RangeBody.moc"
