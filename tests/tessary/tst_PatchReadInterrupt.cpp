// Patch reads of a model behind a stalled server: pausing or stopping the
// stages cuts them short instead of waiting for the transfer time-out.
#include "PatchRequests.h"
#include "TessarySamples.h"
#include "TestRegistry.h"

#include <Controller.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>
#include <Tessary.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tessary::Controller;
using tessary::Tessary;
using tessary::TessaryToken;

namespace {

constexpr int deadlineMs = 20000;
// Far below the transfer time-out a stalled read would otherwise take.
constexpr qint64 promptMs = 1000;

// The header, entry table and index reads of a model: the server answers
// these, and stalls every patch read after them.
constexpr int modelReads = 3;

}

class TestPatchReadInterrupt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("sample.tessary");
        QVERIFY(TessarySamples::writeSample(m_path, TessarySamples::bytesOf(TessarySamples::samplePatches())));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_bytes = file.readAll();
    }

    // Replacing a model (forget() pauses the stages) or stopping the stages
    // returns at once while the RAM stage waits for a patch that never comes.
    void stalledReadIsCutShort_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("forget the model") << false;
        QTest::newRow("stop the stages") << true;
    }

    void stalledReadIsCutShort()
    {
        QFETCH(bool, stop);
        ScriptedHttpServer server(
            ScriptedHttpServer::answersThenStalls(modelReads, ScriptedHttpServer::answer("200 OK", m_bytes)));
        Tessary t;
        QVERIFY(t.open(server.url("sample.tessary"), true));
        QTRY_COMPARE_WITH_TIMEOUT(t.state, int(Tessary::Ready), deadlineMs);
        Controller controller;
        controller.start();
        StderrCapture errors;
        requestAll(controller, t, 1);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() > modelReads && controller.ram.loading, deadlineMs);

        QElapsedTimer clock;
        clock.start();
        if (stop)
            controller.stop();
        else
            controller.forget(&t);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed < promptMs, qPrintable(QString::number(elapsed)));
        QVERIFY(!controller.ram.loading);
        // Cut short on purpose: no failure is reported.
        QVERIFY2(!errors.text().contains("Error while loading"), errors.text().constData());
        for (const TessaryToken *token : t.tokens)
            QVERIFY(!token || (!token->data && !token->loadFailed));
    }

    // A read cut short by a pause is no failure of its patch: it is neither
    // reported nor put off, and the stages read it again once they run.
    void interruptedPatchIsReadAgain()
    {
        ScriptedHttpServer server(
            ScriptedHttpServer::answersThenStalls(modelReads, ScriptedHttpServer::answer("200 OK", m_bytes)));
        Tessary remote;
        QVERIFY(remote.open(server.url("sample.tessary"), true));
        QTRY_COMPARE_WITH_TIMEOUT(remote.state, int(Tessary::Ready), deadlineMs);
        auto local = std::make_unique<Tessary>();
        QVERIFY(local->open(m_path, true));
        Controller controller;
        controller.start();
        requestAll(controller, *local, 1);
        requestAll(controller, remote, 1);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() > modelReads && controller.ram.loading, deadlineMs);
        const qsizetype patchReads = server.requests().size() - modelReads;

        QElapsedTimer clock;
        clock.start();
        controller.forget(local.get());
        QVERIFY2(clock.elapsed() < promptMs, qPrintable(QString::number(clock.elapsed())));
        local.reset();
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() - modelReads > patchReads, deadlineMs);
        for (const TessaryToken *token : remote.tokens)
            QVERIFY(!token || !token->loadFailed);
        controller.forget(&remote);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_bytes;
};

TORVEX_REGISTER_TEST(TestPatchReadInterrupt);

#include "tst_PatchReadInterrupt.moc"
