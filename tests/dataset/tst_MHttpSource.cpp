/*
 * Checks how MHttpSource fetches whole files, through load(), which returns at once and delivers
 * by the loaded signal, and through loadAll(), which blocks and returns the buffer. HttpFixture
 * publishes ordinary files over HTTP and HTTPS, while ScriptedHttpServer plays the cases a file
 * server does not offer, such as a false length or silence. The receiver owns a delivered buffer,
 * so the tests put it in a unique_ptr for arrays. Spies, expected debug messages and the capture
 * of standard error have to be in place before the load they observe.
 */
#include "TestRegistry.h"

#include <HttpFixture.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <dataset/MHttpSource.h>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Names made here differ just by their stem, so tests that need separate files must use different
// stems, and "missing" must not be served by a test.
QString fileName(const char *stem)
{
    return HttpFixture::privateName("whole", QLatin1String(stem));
}

// The 200 numbered lines add up to 8397 bytes, and as no two lines are equal, a lost, repeated or
// swapped piece changes the comparison.
QByteArray indexText()
{
    QByteArray text = "<scene>\n";
    for (int i = 0; i < 200; ++i)
        text += " <shot id=\"" + QByteArray::number(i) + "\" colormap=\"./img/" + QByteArray::number(i) + ".jpg\"/>\n";
    return text + "</scene>\n";
}

}

class TestMHttpSource : public QObject {
    Q_OBJECT
private:
    HttpFixture m_http;

private slots:
    // Runs once, before the first test. Without a configured fixture there is no certificate to
    // trust, and the decision is left to init().
    void initTestCase()
    {
        if (m_http.isConfigured())
            QVERIFY(m_http.trustCertificate());
    }
    // QTest calls init() before every test function and again for each data row.
    void init() { REQUIRE_HTTP_FIXTURE(m_http); }

    void load_data()
    {
        // errorOutput is the start of the expected error line, to which load() adds the address
        // and a newline; an empty value means that nothing may be printed.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::newRow("index") << indexText() << false << QByteArray();
        // An empty file counts as a success: it prints a line, yet delivers a buffer that is not
        // null, with size 0.
        QTest::newRow("empty file") << QByteArray() << false << QByteArray("Reply size 0: ");
        QTest::newRow("index over TLS") << indexText() << true << QByteArray();
    }

    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, secure);
        QFETCH(QByteArray, errorOutput);
        const QString name = fileName(QTest::currentDataTag());
        m_http.serve(name, bytes);
        const QString url = secure ? m_http.secureUrl(name) : m_http.url(name);
        MHttpSource source(url);
        QSignalSpy spy(&source, &MDataSource::loaded);
        StderrCapture errors;

        // The text must match exactly, address included; QTest fails the test if an announced
        // message does not arrive.
        QTest::ignoreMessage(QtDebugMsg, qPrintable("source_loader::load xml from network: " + url));
        source.load();
        // Nothing may be delivered before load() returns. The signal comes while spy.wait() runs
        // the event loop.
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait());
        const std::unique_ptr<char[]> mem(spy.at(0).at(0).value<char *>());
        QVERIFY(mem);
        QCOMPARE(QByteArray(mem.get(), spy.at(0).at(1).toInt()), bytes);
        QCOMPARE(errors.text(), errorOutput.isEmpty() ? QByteArray() : errorOutput + url.toUtf8() + '\n');

        // Starting at -1 shows that loadAll() really sets the size, also when it is 0.
        int size = -1;
        const std::unique_ptr<char[]> all(source.loadAll(size));
        QVERIFY(all);
        QCOMPARE(QByteArray(all.get(), size), bytes);
        QCOMPARE(spy.count(), 2); // the synchronous load is announced too, with the same buffer
        // Both pointers name one buffer, which is owned by all; the pointer held by the spy must
        // not be freed as well.
        QVERIFY(spy.at(1).at(0).value<char *>() == all.get());
    }

    void loadAllFromWorkerThread_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::newRow("http") << false;
        // The certificate was trusted on the main thread; this row needs that trust to hold for a
        // connection made on the worker thread too.
        QTest::newRow("https") << true;
    }

    // Image tokens load their files on a cache worker thread.
    void loadAllFromWorkerThread()
    {
        QFETCH(bool, secure);
        const QByteArray bytes = indexText();
        const QString name = fileName("worker");
        m_http.serve(name, bytes);
        MHttpSource source(secure ? m_http.secureUrl(name) : m_http.url(name));
        QByteArray received;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            int size = 0;
            const std::unique_ptr<char[]> all(source.loadAll(size));
            // If the load fails, the null pointer gives an empty array, and the comparison below
            // reports it.
            received = QByteArray(all.get(), size);
        }));
        worker->start();
        // This blocks the test thread without running its event loop, so loadAll() has to finish
        // without help from the thread that created the source. Once the wait has succeeded,
        // received can be read without a lock.
        QVERIFY(worker->wait(30000));
        QCOMPARE(received, bytes);
    }

    // A failed load ends with no buffer and size 0, also for the requester of
    // an asynchronous load, after the error line on standard error. Whether
    // the file exists is known only from the answer.
    void failedRequests_data()
    {
        QTest::addColumn<QString>("url");
        // The reason is a piece of the error text to look for, not the whole line.
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("404") << m_http.url(fileName("missing")) << QByteArray("Not Found");
        QTest::newRow("refused") << ScriptedHttpServer::refusingUrl(QStringLiteral("scene.qdx"))
                                 << QByteArray("Connection refused");
    }

    void failedRequests()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, reason);
        MHttpSource source(url);
        QVERIFY(source.exists());
        QSignalSpy spy(&source, &MDataSource::loaded);
        StderrCapture errors;

        QTest::ignoreMessage(QtDebugMsg, qPrintable("source_loader::load xml from network: " + url));
        source.load();
        QVERIFY(spy.wait());
        QVERIFY(!spy.at(0).at(0).value<char *>());
        QCOMPARE(spy.at(0).at(1).toInt(), 0);
        // The first line is fixed, but the wording after it comes from the network library, so the
        // test just looks for the reason in it.
        const QByteArray text = errors.text();
        QVERIFY2(text.startsWith("Error while loading data from " + url.toUtf8() + ":\n") && text.contains(reason),
                 text.constData());

        int size = -1;
        QVERIFY(!source.loadAll(size));
        QCOMPARE(size, 0);
    }

    // An answer over the source's limit is refused, at once when its length
    // is announced, with the limit in the reason, from load() and loadAll()
    // alike; one at the limit is read. The limit starts at that of a dataset
    // index.
    void sizeLimit_data()
    {
        // The answer is either a body to publish or, if it starts with "HTTP/", a complete raw
        // answer for the scripted server. A limit of -1 keeps the default.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("reason");
        const QByteArray body(1000, 'x');
        // One byte over the default limit, 536870913, is announced while the body has 1000 bytes,
        // so the refusal must come from the header and not from counting.
        const QByteArray huge = QByteArray::number(MDataSource::largestIndexBytes + 1);
        QTest::newRow("at a set limit") << body << qint64(1000) << QString();
        QTest::newRow("over a set limit") << body + 'x' << qint64(1000)
                                          << "the answer announces 1001 bytes, more than the limit of 1000 bytes";
        QTest::newRow("index announced over its limit")
            << ScriptedHttpServer::answer("200 OK", body, "Content-Length: " + huge + "\r\n") << qint64(-1)
            << QString::fromLatin1("the answer announces " + huge + " bytes, more than the limit of 536870912 bytes");
    }
    void sizeLimit()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        // Declared outside the branch so that the server is still there for the second load at the
        // end.
        std::unique_ptr<ScriptedHttpServer> server;
        QString url;
        if (answer.startsWith("HTTP/")) {
            server = std::make_unique<ScriptedHttpServer>(answer);
            url = server->url(QStringLiteral("scene.qdx"));
        } else {
            // The 1000-byte and the 1001-byte body get different names, so one row cannot receive
            // the file of the other.
            url = m_http.serve(fileName(answer.size() > 1000 ? "over-limit" : "at-limit"), answer);
        }
        MHttpSource source(url);
        QCOMPARE(source.sizeLimit(), MDataSource::largestIndexBytes);
        if (limit >= 0)
            source.setSizeLimit(limit);
        StderrCapture errors;
        int size = -1;
        const std::unique_ptr<char[]> mem(source.loadAll(size));
        QCOMPARE(bool(mem), reason.isEmpty());
        // The answer's size is the expected one just for published bodies; the raw answer, with
        // its header, belongs to a row that is refused.
        QCOMPARE(size, reason.isEmpty() ? int(answer.size()) : 0);
        QCOMPARE(source.failure(), reason);
        if (reason.isEmpty())
            return;
        QVERIFY2(errors.text().contains(reason.toUtf8()), errors.text().constData());

        // Created after loadAll(), which emits loaded as well, so that entry 0 belongs to load().
        QSignalSpy spy(&source, &MDataSource::loaded);
        QTest::ignoreMessage(QtDebugMsg, qPrintable("source_loader::load xml from network: " + url));
        source.load();
        QVERIFY(spy.wait());
        QVERIFY(!spy.at(0).at(0).value<char *>());
        QCOMPARE(source.failure(), reason);
    }

    // A server whose certificate nobody trusts is not read from.
    void untrustedCertificate()
    {
        const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        // The default configuration is shared by the whole process. The guard puts it back even
        // when a failing check returns early, so later tests still trust the fixture.
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(trusting); });
        QSslConfiguration system = trusting;
        // Leaves the system's authorities as the whole list, dropping what was added for the
        // fixture.
        system.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(system);

        const QString name = fileName("untrusted");
        m_http.serve(name, indexText());
        const QString url = m_http.secureUrl(name);
        // Its own connection: this thread's may still be open from a trusted read.
        MHttpSource source(url);
        QSignalSpy spy(&source, &MDataSource::loaded);
        StderrCapture errors;
        QTest::ignoreMessage(QtDebugMsg, qPrintable("source_loader::load xml from network: " + url));
        source.load();
        QVERIFY(spy.wait());
        QVERIFY(!spy.at(0).at(0).value<char *>());
        QCOMPARE(spy.at(0).at(1).toInt(), 0);
        const QByteArray text = errors.text();
        QVERIFY2(text.startsWith("Error while loading data from " + url.toUtf8() + ":\nSSL handshake failed"),
                 text.constData());
    }

    void stalledServer()
    {
        // An empty answer makes the server stay silent. The braces matter: with parentheses the
        // line would declare a function.
        ScriptedHttpServer server{QByteArray()};
        MHttpSource source(server.url(QStringLiteral("scene.qdx")));
        source.setTransferTimeout(1000);
        StderrCapture errors;
        int size = -1;
        QVERIFY(!source.loadAll(size));
        QCOMPARE(size, 0);
        // Exactly one request means that the source did connect and did not try again after the
        // timeout.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(errors.text(), "Error while loading data from " + server.url(QStringLiteral("scene.qdx")).toUtf8()
                                    + ":\nnothing arrived for 1000 ms\n");
    }
};

// The class is defined in a source file, so the moc output has to be included below for its signal
// and slot code to be compiled.
TORVEX_REGISTER_TEST(TestMHttpSource);
#include "tst_MHttpSource.moc"
