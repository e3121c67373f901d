#include "TestFiles.h"
#include "TestRegistry.h"

#include <dataset/MFileSource.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

class TestMFileSource : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return TestFiles::writeFile(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // load() delivers before it returns; a file that cannot be read whole gives
    // no buffer and size 0, from load() and loadAll() alike.
    void load_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray index = "<scene>\n <model filename=\"./m.ply\"/>\n</scene>\n";
        QTest::newRow("file") << write("scene.qdx", index) << true << true << index;
        QTest::newRow("empty file") << write("empty.qdx", {}) << true << true << QByteArray();
        QTest::newRow("missing file") << m_dir.filePath("missing.qdx") << false << false << QByteArray();
        QTest::newRow("folder") << m_dir.path() << true << false << QByteArray();
        // Opening a pipe would wait for a writer that never comes.
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.qdx"));
        if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0)
            QTest::newRow("pipe") << pipe << true << false << QByteArray();
        // A kernel attribute file claims a page but holds a few bytes: a short read.
        const QString attribute = QStringLiteral("/sys/devices/system/cpu/online");
        if (QFile::exists(attribute))
            QTest::newRow("short read") << attribute << true << false << QByteArray();
    }

    void load()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(bool, readable);
        QFETCH(QByteArray, expected);
        QVERIFY(!path.isEmpty());

        MFileSource source(path);
        QCOMPARE(source.exists(), exists);
        QSignalSpy spy(&source, &MDataSource::loaded);
        source.load();
        QCOMPARE(spy.count(), 1);
        const std::unique_ptr<char[]> mem(spy.at(0).at(0).value<char *>());
        const int size = spy.at(0).at(1).toInt();
        QCOMPARE(mem != nullptr, readable);
        QCOMPARE(QByteArray(mem.get(), size), expected);

        int allSize = -1;
        const std::unique_ptr<char[]> all(source.loadAll(allSize));
        QCOMPARE(all != nullptr, readable);
        QCOMPARE(QByteArray(all.get(), allSize), expected);
    }

    // A file over the source's limit is refused before it is read, with the
    // limit in the reason; one at the limit is read. The limit starts at that
    // of a dataset index.
    void sizeLimit_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << 1000 << true;
        QTest::newRow("over the limit") << 1001 << false;
    }
    void sizeLimit()
    {
        QFETCH(int, bytes);
        QFETCH(bool, read);
        MFileSource source(write(QStringLiteral("limited%1.qdx").arg(bytes), QByteArray(bytes, 'x')));
        QCOMPARE(source.sizeLimit(), MDataSource::largestIndexBytes);
        source.setSizeLimit(1000);
        int size = -1;
        const std::unique_ptr<char[]> mem(source.loadAll(size));
        QCOMPARE(bool(mem), read);
        QCOMPARE(size, read ? bytes : 0);
        QCOMPARE(source.failure(),
                 read ? QString() : QStringLiteral("the file of 1001 bytes is larger than the limit of 1000 bytes"));
    }
};

TORVEX_REGISTER_TEST(TestMFileSource);
#include "tst_MFileSource.moc"
