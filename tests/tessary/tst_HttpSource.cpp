/*
 * Drives an HttpSource against two kinds of server: a fixture that serves real files and logs each
 * request, and a scripted one that sends a fixed answer, right or wrong. Good reads are checked by
 * their bytes, by the loaded() signal and by the request that reached the server; failed ones by a
 * null result, a silent signal and the line on stderr. The signal spy and the stderr capture are
 * set up before load(), since a synchronous read is over when it returns.
 */
#include "Pattern.h"
#include "TestRegistry.h"

#include <HttpFixture.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <HttpRequest.h>
#include <HttpSource.h>
#include <SyncHttpGet.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using tessary::DataSource;
using tessary::HttpSource;

namespace {

QString fileName(const char *stem)
{
    return HttpFixture::privateName("tessary", QLatin1String(stem) + QLatin1String(".bin"));
}

}

class TestHttpSource : public QObject {
    Q_OBJECT
private:
    HttpFixture m_http;
    const QByteArray m_bytes = pattern(4096);

private slots:
    void initTestCase()
    {
        // The certificate matters to the https row alone; without a configured fixture there is
        // nothing to trust, and the check in init() deals with that case.
        if (m_http.isConfigured())
            QVERIFY(m_http.trustCertificate());
    }
    // Runs before each test and each data row, so the check also covers the tests that talk to the
    // scripted server alone.
    void init() { REQUIRE_HTTP_FIXTURE(m_http); }

    void asyncHeaderRead_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }

    // Over TLS the ranges are asked for and answered the same way.
    void asyncHeaderRead()
    {
        QFETCH(bool, secure);
        const QString name = fileName(secure ? "secure-header" : "header");
        m_http.serve(name, m_bytes);
        HttpSource source(secure ? m_http.secureUrl(name) : m_http.url(name));
        QSignalSpy spy(&source, &DataSource::loaded);
        QVERIFY(!source.load(0, 96, true));
        // The reply arrives through the event loop, which wait() runs until loaded() is emitted.
        QVERIFY(spy.wait());
        // The receiver of loaded() owns the buffer, here released as an array instead of being
        // given back through drop().
        const std::unique_ptr<char[]> mem(spy.at(0).at(0).value<char *>());
        QCOMPARE(spy.at(0).at(1).toInt(), 96);
        QCOMPARE(QByteArray(mem.get(), 96), m_bytes.left(96));
        // The last position in a Range header is inclusive, so 96 bytes from 0 are asked for as
        // 0-95. Comparing the whole list also shows that a single request was made.
        QCOMPARE(m_http.requestsFor(name), QStringList{"GET /" + name + " \"bytes=0-95\" 206 96"});
    }

    // A synchronous read also tells the receivers of loaded() and hands both the
    // same buffer; dropping it never writes to the server.
    void syncSingleByte()
    {
        const QString name = fileName("byte");
        HttpSource source(m_http.serve(name, m_bytes));
        QSignalSpy spy(&source, &DataSource::loaded);
        char *data = source.load(1000, 1, false);
        QVERIFY(data);
        QCOMPARE(*data, m_bytes.at(1000));
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).value<char *>() == data);
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        // Signal and return value share one buffer, so it is dropped once. Write-back is asked for
        // on purpose: the log is read afterwards, and a write would show up there as a second
        // request.
        source.drop(data, 1000, 1, true);
        QCOMPARE(m_http.requestsFor(name), QStringList{"GET /" + name + " \"bytes=1000-1000\" 206 1"});
    }

    // Cache workers read synchronously from their own threads.
    void syncFromWorkerThread()
    {
        // The source belongs to the test's thread, which sits in wait() below and runs no event
        // loop, so a synchronous load() must finish without any help from that thread.
        HttpSource source(m_http.serve(fileName("worker"), m_bytes));
        QByteArray first, second;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (QByteArray *read : {&first, &second}) {
                const int offset = read == &first ? 100 : 3000;
                char *data = source.load(offset, 1000, false);
                // A failed read leaves the array empty, and the comparison after the thread has
                // ended reports it in the test's own thread.
                if (data)
                    *read = QByteArray(data, 1000);
                source.drop(data, offset, 1000, false);
            }
        }));
        worker->start();
        QVERIFY(worker->wait(30000));
        QCOMPARE(first, m_bytes.mid(100, 1000));
        QCOMPARE(second, m_bytes.mid(3000, 1000));
    }

    // Failed reads end: a synchronous one returns nothing, an asynchronous one
    // delivers nothing; both leave the error line.
    void failedRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("async");
        const QString missing = m_http.url(fileName("missing"));
        const QString refusing = ScriptedHttpServer::refusingUrl(QStringLiteral("model.tessary"));
        QTest::newRow("404, sync") << missing << false;
        QTest::newRow("404, async") << missing << true;
        QTest::newRow("refused, sync") << refusing << false;
        QTest::newRow("refused, async") << refusing << true;
    }

    void failedRequests()
    {
        QFETCH(QString, url);
        QFETCH(bool, async);
        HttpSource source(url);
        QSignalSpy spy(&source, &DataSource::loaded);
        StderrCapture errors;
        QVERIFY(!source.load(0, 96, async));
        const QByteArray line = "Error while loading data from " + url.toUtf8() + ":\n";
        // An asynchronous failure shows up later, so this keeps running events until the line is
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(errors.text().startsWith(line), 10000);
        // Gives a loaded() still waiting in the queue the chance to arrive before the count is
        // taken.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    // Only exactly the requested bytes pass: a whole-file answer is cut down to
    // them, anything else fails.
    void misbehavingServer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray range = "Content-Range: bytes 1000-1009/4096\r\n";
        const auto answer = ScriptedHttpServer::answer;
        QTest::newRow("Range ignored") << answer("200 OK", m_bytes, "Content-Length: 4096\r\n")
                                       << m_bytes.mid(1000, 10);
        // The file ends at 1005, so only 5 of the 10 bytes from 1000 on exist.
        QTest::newRow("Range ignored, file too short")
            << answer("200 OK", m_bytes.left(1005), "Content-Length: 1005\r\n") << QByteArray();
        // The announced length agrees with the 6 bytes sent, so the transfer itself succeeds; it
        // fails because 10 were asked for. In the next row the server announces 10 and closes
        // after 6.
        QTest::newRow("short body") << answer("206 Partial Content", m_bytes.mid(1000, 6), range + "Content-Length: 6\r\n")
                                    << QByteArray();
        QTest::newRow("closed early") << answer("206 Partial Content", m_bytes.mid(1000, 6), range + "Content-Length: 10\r\n")
                                      << QByteArray();
        QTest::newRow("long body") << answer("206 Partial Content", m_bytes.mid(1000, 12), range + "Content-Length: 12\r\n")
                                   << QByteArray();
        // The number of bytes is right, so nothing but the Content-Range header tells that they
        // start one too late.
        QTest::newRow("other range") << answer("206 Partial Content", m_bytes.mid(1001, 10),
                                               "Content-Range: bytes 1001-1010/4096\r\nContent-Length: 10\r\n")
                                     << QByteArray();
        QTest::newRow("exact range") << answer("206 Partial Content", m_bytes.mid(1000, 10), range + "Content-Length: 10\r\n")
                                     << m_bytes.mid(1000, 10);
    }

    void misbehavingServer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, expected);
        ScriptedHttpServer server(answer);
        HttpSource source(server.url(QStringLiteral("model.tessary")));
        QSignalSpy spy(&source, &DataSource::loaded);
        StderrCapture errors;

        const std::unique_ptr<char[]> data(source.load(1000, 10, false));
        // A null result becomes an empty array, which is what the failing rows expect.
        QCOMPARE(data ? QByteArray(data.get(), 10) : QByteArray(), expected);

        QVERIFY(!source.load(1000, 10, true));
        if (expected.isEmpty()) {
            // One line comes from the synchronous read and one from the asynchronous read.
            QTRY_COMPARE(errors.text().count("Error while loading data from "), 2);
            QCOMPARE(spy.count(), 0);
        } else {
            QTRY_COMPARE(spy.count(), 2);
            // Entry 0 is the synchronous read, whose buffer data already owns; entry 1 is a
            // separate buffer and needs its own owner.
            const std::unique_ptr<char[]> mem(spy.at(1).at(0).value<char *>());
            QCOMPARE(QByteArray(mem.get(), 10), expected);
        }
        // The network layer may ask again after a connection closed early.
        QVERIFY(server.requests().size() >= 2);
        for (const QByteArray &head : server.requests())
            QVERIFY(head.contains("\r\nRange: bytes=1000-1009\r\n"));
    }

    // A body over its limit is cut off: at once when its announced length is
    // too long, before any of it is read, else while it arrives; one within
    // the limit comes whole.
    void bodyLimit_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        const QByteArray body = pattern(5000);
        // An empty answer selects the fixture, which serves a file of 1 << 20 = 1048576 bytes.
        QTest::newRow("announced too long") << QByteArray()
                                            << "the answer announces 1048576 bytes, more than the limit of 1000 bytes";
        // The announced length does not fit in 32 bits and just 10 bytes follow, so the error has
        // to come from the header and not from counting the body.
        QTest::newRow("announced too long, cut short")
            << ScriptedHttpServer::answer("200 OK", body.left(10), "Content-Length: 10000000000\r\n")
            << "the answer announces 10000000000 bytes, more than the limit of 1000 bytes";
        QTest::newRow("no length announced")
            << ScriptedHttpServer::answer("200 OK", body) << "the answer is larger than the limit of 1000 bytes";
        // Exactly 1000 bytes still pass: the limit itself is allowed.
        QTest::newRow("within the limit")
            << ScriptedHttpServer::answer("200 OK", body.left(1000), "Content-Length: 1000\r\n") << QString();
    }
    void bodyLimit()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        std::unique_ptr<ScriptedHttpServer> server;
        QString url;
        if (answer.isEmpty()) {
            url = m_http.serve(fileName("limit"), pattern(1 << 20));
        } else {
            server = std::make_unique<ScriptedHttpServer>(answer);
            url = server->url(QStringLiteral("limit"));
        }
        tessary::SyncHttpGet get(tessary::httpGetRequest(url, tessary::defaultTransferTimeout));
        // Set between starting the request and waiting for it, so that the limit is in place when
        // the answer comes in.
        tessary::limitBody(get.reply(), 1000);
        get.wait();
        if (error.isEmpty()) {
            QCOMPARE(get.reply()->error(), QNetworkReply::NoError);
            QCOMPARE(get.reply()->readAll(), pattern(5000).left(1000));
            return;
        }
        // Going over the limit ends as a cancelled transfer, and httpErrorText() must give the
        // reason instead of a plain cancellation.
        QCOMPARE(get.reply()->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(tessary::httpErrorText(*get.reply()), error);
    }

    // A server that accepts and never answers fails the read after the time-out.
    void stalledServer()
    {
        // The empty answer makes the server stay silent. The braces matter: with round brackets
        // this line would declare a function.
        ScriptedHttpServer server{QByteArray()};
        HttpSource source(server.url(QStringLiteral("model.tessary")));
        source.setTransferTimeout(1000);
        StderrCapture errors;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!source.load(0, 96, false));
        // The lower bound leaves 100 ms of slack for timers that fire a little early.
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server.requests().size(), 1);
        // Compares the whole of stderr, so a second message or a repeated one fails the test.
        QCOMPARE(errors.text(), "Error while loading data from " + server.url(QStringLiteral("model.tessary")).toUtf8()
                                    + ":\nnothing arrived for 1000 ms\n");
    }
};

TORVEX_REGISTER_TEST(TestHttpSource);
#include "tst_HttpSource.moc"
