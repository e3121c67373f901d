#include "TestRegistry.h"

#include <HttpFixture.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <dataset/MHttpSource.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QString fileName(const char *stem)
{
    return HttpFixture::privateName("whole", QLatin1String(stem));
}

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
    void init() { REQUIRE_HTTP_FIXTURE(m_http); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::newRow("index") << indexText() << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray("Reply size 0: ");
    }

    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, errorOutput);
        const QString url = m_http.serve(fileName(QTest::currentDataTag()), bytes);
        MHttpSource source(url);
        QSignalSpy spy(&source, &MDataSource::loaded);
        StderrCapture errors;

        QTest::ignoreMessage(QtDebugMsg, qPrintable("source_loader::load xml from network: " + url));
        source.load();
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait());
        const std::unique_ptr<char[]> mem(spy.at(0).at(0).value<char *>());
        QVERIFY(mem);
        QCOMPARE(QByteArray(mem.get(), spy.at(0).at(1).toInt()), bytes);
        QCOMPARE(errors.text(), errorOutput.isEmpty() ? QByteArray() : errorOutput + url.toUtf8() + '\n');

        int size = -1;
        const std::unique_ptr<char[]> all(source.loadAll(size));
        QVERIFY(all);
        QCOMPARE(QByteArray(all.get(), size), bytes);
        QCOMPARE(spy.count(), 2); // the synchronous load is announced too, with the same buffer
        QVERIFY(spy.at(1).at(0).value<char *>() == all.get());
    }

    // Image tokens load their files on a cache worker thread.
    void loadAllFromWorkerThread()
    {
        const QByteArray bytes = indexText();
        MHttpSource source(m_http.serve(fileName("worker"), bytes));
        QByteArray received;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            int size = 0;
            const std::unique_ptr<char[]> all(source.loadAll(size));
            received = QByteArray(all.get(), size);
        }));
        worker->start();
        QVERIFY(worker->wait(30000));
        QCOMPARE(received, bytes);
    }

    // A failed load ends with no buffer and size 0, also for the requester of
    // an asynchronous load, after the error line on standard error. Whether
    // the file exists is known only from the answer.
    void failedRequests_data()
    {
        QTest::addColumn<QString>("url");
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
        const QByteArray text = errors.text();
        QVERIFY2(text.startsWith("Error while loading data from " + url.toUtf8() + ":\n") && text.contains(reason),
                 text.constData());

        int size = -1;
        QVERIFY(!source.loadAll(size));
        QCOMPARE(size, 0);
    }

    void stalledServer()
    {
        ScriptedHttpServer server{QByteArray()};
        MHttpSource source(server.url(QStringLiteral("scene.qdx")));
        source.setTransferTimeout(1000);
        StderrCapture errors;
        int size = -1;
        QVERIFY(!source.loadAll(size));
        QCOMPARE(size, 0);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(errors.text(), "Error while loading data from " + server.url(QStringLiteral("scene.qdx")).toUtf8()
                                    + ":\nnothing arrived for 1000 ms\n");
    }
};

TORVEX_REGISTER_TEST(TestMHttpSource);
#include "tst_MHttpSource.moc"
