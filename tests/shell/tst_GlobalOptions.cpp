// The persistent options: defaults of a first run, tolerance of odd stored
// values, and what save writes back.
#include "TestRegistry.h"

#include <shell/GlobalOptions.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <array>

namespace {

// The keys save writes while no background colour is chosen. A chosen colour is kept under
// options/background_color, which is left out here, so saveWritesGroupOptions must save without a
// choice for this list to match.
const QStringList persistentKeys = {"barheight",     "gpuusage",     "instructions", "last_open_dataset",
                                    "max_recent_files", "ramusage", "win_maximized", "win_pos",
                                    "win_size"};

// Values no load would produce, so that every field must be overwritten.
void scribble()
{
    GlobalOptions::ramUsageMB = -7;
    GlobalOptions::gpuUsageMB = -7;
    GlobalOptions::recentFiles = {"stale"};
    GlobalOptions::maxRecentFiles = -7;
    GlobalOptions::windowPos = {-7, -7};
    GlobalOptions::windowSize = {-7, -7};
    // A bool has no impossible value, so these two take the opposite of their first run defaults,
    // which are false for windowMaximized and true for instructions.
    GlobalOptions::windowMaximized = true;
    GlobalOptions::instructions = false;
    GlobalOptions::barHeights = {-7.0f, -7.0f};
    // Set so that a load from a store without a choice has to drop it, not just leave it alone.
    GlobalOptions::chosenBackgroundColor = std::array<float, 4>{0.7f, 0.7f, 0.7f, 0.7f};
}

// Turns the optional colour into a list, so that one comparison covers both cases: an empty list
// means no choice, four values mean a chosen colour.
QList<float> chosenBackground()
{
    const auto &chosen = GlobalOptions::chosenBackgroundColor;
    return chosen ? QList<float>(chosen->begin(), chosen->end()) : QList<float>();
}

}

// Runs load and save of the static options against a real QSettings store. The options are global
// and outlive a test, so init empties the store and fills the fields with odd values before each
// test function and each data row. A field that load forgets then still holds its odd value and
// fails the comparison.
class tst_GlobalOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void emptyStoreDefaults();
    void storedValues_data();
    void storedValues();
    void saveThenLoad_data();
    void saveThenLoad();
    void saveWritesGroupOptions();
    void chosenBackgroundStored_data();
    void chosenBackgroundStored();
};

void tst_GlobalOptions::initTestCase()
{
    // A default-constructed QSettings derives its file from these two names, so they must be set
    // before the first one is made, the path check below included.
    QCoreApplication::setOrganizationName("brenmoor");
    QCoreApplication::setApplicationName("TORVEX");
    // The store must be the test one, never the user's.
    QVERIFY2(QSettings().fileName().contains("/.qttest/"), qPrintable(QSettings().fileName()));
}

void tst_GlobalOptions::init()
{
    // Store and fields are reset together: clearing the store alone would let values loaded by the
    // row before pass for defaults.
    QSettings().clear();
    scribble();
}

void tst_GlobalOptions::cleanupTestCase() { QSettings().clear(); }

void tst_GlobalOptions::emptyStoreDefaults()
{
    GlobalOptions::load();
    QCOMPARE(GlobalOptions::ramUsageMB, 1024);
    QCOMPARE(GlobalOptions::gpuUsageMB, 256);
    QCOMPARE(GlobalOptions::recentFiles, QStringList());
    QCOMPARE(GlobalOptions::maxRecentFiles, 5);
    QCOMPARE(GlobalOptions::windowPos, QPoint(0, 0));
    // This is the invalid size of a default-constructed QSize, which cannot be mistaken for a size
    // a window really had.
    QCOMPARE(GlobalOptions::windowSize, QSize(-1, -1));
    QCOMPARE(GlobalOptions::windowMaximized, false);
    QCOMPARE(GlobalOptions::instructions, true);
    QCOMPARE(GlobalOptions::barHeights[0], 0.2f);
    QCOMPARE(GlobalOptions::barHeights[1], 0.2f);
    QCOMPARE(chosenBackground(), QList<float>());
    // Loading reads; it leaves an empty store empty.
    QCOMPARE(QSettings().allKeys(), QStringList());
}

void tst_GlobalOptions::storedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("ram");
    QTest::addColumn<int>("gpu");
    QTest::addColumn<int>("maxRecent");
    QTest::addColumn<float>("bottomBar");
    QTest::addColumn<float>("topBar");

    // Text that is no number is not treated like a missing key. Here ramusage ends at 256, not at
    // its default of 1024; below, gpuusage ends at 128 instead of 256 and max_recent_files at 0
    // instead of 5.
    QTest::newRow("ramusage not a number") << "ramusage" << "abc" << 256 << 256 << 5 << 0.2f << 0.2f;
    QTest::newRow("ramusage as text") << "ramusage" << "2048" << 2048 << 256 << 5 << 0.2f << 0.2f;
    QTest::newRow("gpuusage not a number") << "gpuusage" << "x" << 1024 << 128 << 5 << 0.2f << 0.2f;
    QTest::newRow("max_recent_files not a number") << "max_recent_files" << "x" << 1024 << 256 << 0 << 0.2f << 0.2f;
    QTest::newRow("barheight") << "barheight" << "0.4 0.6" << 1024 << 256 << 5 << 0.4f << 0.6f;
    // Each blank separates, so the text gives the parts "0.3", "" and "0.1". The empty second part
    // is the top height and reads as 0; the 0.1 is never reached.
    QTest::newRow("barheight two blanks") << "barheight" << "0.3  0.1" << 1024 << 256 << 5 << 0.3f << 0.0f;
    QTest::newRow("barheight one part") << "barheight" << "0.5" << 1024 << 256 << 5 << 0.5f << 0.0f;
    // An empty value is still a stored value: both heights become 0, and the default of 0.2
    // applies just when the key is missing.
    QTest::newRow("barheight empty") << "barheight" << "" << 1024 << 256 << 5 << 0.0f << 0.0f;
    // The parts are read independently, so a bad bottom height becomes 0 and the top one keeps its
    // 0.6.
    QTest::newRow("barheight malformed") << "barheight" << "a 0.6" << 1024 << 256 << 5 << 0.0f << 0.6f;
}

void tst_GlobalOptions::storedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, ram);
    QFETCH(int, gpu);
    QFETCH(int, maxRecent);
    QFETCH(float, bottomBar);
    QFETCH(float, topBar);

    {
        QSettings settings;
        // The one key in the group for this row. The other columns therefore expect first run
        // defaults, which shows that an odd value does not spill over into other options.
        settings.setValue("options/" + key, stored);
        // The same key outside the group must not count.
        settings.setValue(key, "999");
    }
    GlobalOptions::load();
    QCOMPARE(GlobalOptions::ramUsageMB, ram);
    QCOMPARE(GlobalOptions::gpuUsageMB, gpu);
    QCOMPARE(GlobalOptions::maxRecentFiles, maxRecent);
    QCOMPARE(GlobalOptions::barHeights[0], bottomBar);
    QCOMPARE(GlobalOptions::barHeights[1], topBar);
}

void tst_GlobalOptions::saveThenLoad_data()
{
    QTest::addColumn<int>("ram");
    QTest::addColumn<int>("gpu");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<int>("maxRecent");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<float>("bottomBar");
    QTest::addColumn<float>("topBar");
    QTest::addColumn<QList<float>>("background");

    QTest::newRow("first run values") << 1024 << 256 << QStringList() << 5 << QPoint(0, 0) << QSize(-1, -1) << false
                                      << true << 0.2f << 0.2f << QList<float>();
    // Differs from the defaults in every column. The path with a blank and the URL must survive as
    // separate list entries, and the negative x must keep its sign. The background parts are exact
    // in binary, so writing them as text and reading them back loses nothing.
    QTest::newRow("all changed") << 3000 << 700 << QStringList{"/data/a b.qdx", "http://host/c.plexa"} << 9
                                 << QPoint(-12, 34) << QSize(800, 600) << true << false << 0.35f << 0.125f
                                 << QList<float>{0.125f, 0.5f, 0.75f, 1.0f};
}

void tst_GlobalOptions::saveThenLoad()
{
    QFETCH(int, ram);
    QFETCH(int, gpu);
    QFETCH(QStringList, recent);
    QFETCH(int, maxRecent);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(bool, maximized);
    QFETCH(bool, instructions);
    QFETCH(float, bottomBar);
    QFETCH(float, topBar);
    QFETCH(QList<float>, background);

    GlobalOptions::ramUsageMB = ram;
    GlobalOptions::gpuUsageMB = gpu;
    GlobalOptions::recentFiles = recent;
    GlobalOptions::maxRecentFiles = maxRecent;
    GlobalOptions::windowPos = pos;
    GlobalOptions::windowSize = size;
    GlobalOptions::windowMaximized = maximized;
    GlobalOptions::instructions = instructions;
    GlobalOptions::barHeights = {bottomBar, topBar};
    // The choice made by scribble must go first, or the row without a background would save that
    // colour and load it again.
    GlobalOptions::chosenBackgroundColor.reset();
    if (!background.isEmpty())
        GlobalOptions::chosenBackgroundColor = std::array<float, 4>{background[0], background[1], background[2],
                                                                    background[3]};
    GlobalOptions::save();

    // Without this the fields would still hold the values just saved, and a load that did nothing
    // would pass.
    scribble();
    GlobalOptions::load();
    QCOMPARE(GlobalOptions::ramUsageMB, ram);
    QCOMPARE(GlobalOptions::gpuUsageMB, gpu);
    QCOMPARE(GlobalOptions::recentFiles, recent);
    QCOMPARE(GlobalOptions::maxRecentFiles, maxRecent);
    QCOMPARE(GlobalOptions::windowPos, pos);
    QCOMPARE(GlobalOptions::windowSize, size);
    QCOMPARE(GlobalOptions::windowMaximized, maximized);
    QCOMPARE(GlobalOptions::instructions, instructions);
    QCOMPARE(GlobalOptions::barHeights[0], bottomBar);
    QCOMPARE(GlobalOptions::barHeights[1], topBar);
    QCOMPARE(chosenBackground(), background);
}

// Checks the stored form itself, which a round trip cannot: a wrong key name used by both save and
// load would go unnoticed there.
void tst_GlobalOptions::saveWritesGroupOptions()
{
    // Loading the empty store replaces the odd values with defaults and drops the chosen
    // background, which would otherwise add a key that persistentKeys lacks.
    GlobalOptions::load();
    GlobalOptions::ramUsageMB = 512;
    GlobalOptions::barHeights = {0.3f, 0.1f};
    GlobalOptions::save();

    QSettings settings;
    QStringList keys = settings.allKeys();
    // Both lists are sorted, so the comparison depends on the names alone; a missing key fails it
    // as much as an extra one.
    keys.sort();
    QStringList expected;
    for (const QString &key : persistentKeys)
        expected << "options/" + key;
    expected.sort();
    QCOMPARE(keys, expected);

    const QVariant heights = settings.value("options/barheight");
    // Both heights share one string, bottom first, in the form the barheight rows of storedValues
    // read. The text must be the short one: 0.3f widened to double is about 0.300000012, and those
    // digits must not reach the store.
    QCOMPARE(heights.typeId(), QMetaType::QString);
    QCOMPARE(heights.toString(), QStringLiteral("0.3 0.1"));
    QCOMPARE(settings.value("options/ramusage").toInt(), 512);
    // The invalid size is written as it is, not left out, so the key exists even before a window
    // size is known.
    QCOMPARE(settings.value("options/win_size").toSize(), QSize(-1, -1));
}

// A stored choice is the shown background from the start; a value that is not
// four reals in 0 ... 1 is no choice and leaves the default colour.
void tst_GlobalOptions::chosenBackgroundStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<float>>("chosen");

    // A colour counts as a whole. One missing, unreadable or out of range part rejects all four,
    // unlike barheight, where a bad part becomes 0 and the other one stays.
    QTest::newRow("a colour") << "0.25 0.5 0.75 1" << QList<float>{0.25f, 0.5f, 0.75f, 1.0f};
    QTest::newRow("three parts") << "0.25 0.5 0.75" << QList<float>();
    QTest::newRow("not a number") << "0.25 x 0.75 1" << QList<float>();
    QTest::newRow("above 1") << "0.25 0.5 2 1" << QList<float>();
    QTest::newRow("empty") << "" << QList<float>();
}

void tst_GlobalOptions::chosenBackgroundStored()
{
    QFETCH(QString, stored);
    QFETCH(QList<float>, chosen);
    // Stands for the colour a dataset brings. Its first three parts differ from the stored colour,
    // so the comparisons below tell which of the two is shown.
    const std::array<float, 4> dataset{0.1f, 0.2f, 0.3f, 1.0f};
    // Set before the load, which must replace it if the store holds a valid choice and must not
    // touch it otherwise.
    GlobalOptions::backgroundColor = dataset;
    QSettings().setValue("options/background_color", stored);
    GlobalOptions::load();
    QCOMPARE(chosenBackground(), chosen);
    const std::array<float, 4> shown = chosen.isEmpty() ? dataset : std::array<float, 4>{chosen[0], chosen[1],
                                                                                          chosen[2], chosen[3]};
    QCOMPARE(GlobalOptions::backgroundColor, shown);

    // A dataset's colour read later gives way to the choice.
    GlobalOptions::backgroundColor = dataset;
    // With a choice this puts the chosen colour back over the dataset's; without one it must leave
    // the dataset's colour, which is what shown holds in that case.
    GlobalOptions::preferChosenBackground();
    QCOMPARE(GlobalOptions::backgroundColor, shown);
}

TORVEX_REGISTER_TEST(tst_GlobalOptions);

#include "tst_GlobalOptions.moc"
