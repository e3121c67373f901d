/*
 * Checks how the time filter orders photographs by the text of their time, maps a slider position
 * to a moment, snaps that moment to the nearest photograph time and lists the photographs visible
 * there. Rows describe photographs by their index in a list of time texts; at() makes these texts
 * from seconds after a fixed base. The tests build a new filter for each row, move the slider
 * where needed and compare the result. A photograph whose text is missing or not a valid time
 * counts as undated.
 */
#include "TestRegistry.h"

#include <dataset/TimeFilter.h>

#include <QTest>

#include <limits>

namespace {

// The texts made from this moment carry no time zone, so the expected moments match only if the
// filter reads them as local time.
const QDateTime base(QDate(2011, 5, 27), QTime(14, 3, 12), Qt::LocalTime);

// The photograph time text of `seconds` after the base moment.
QString at(qint64 seconds)
{
    // MM is the month and mm the minutes. The texts have whole seconds: at(20) gives "2011:05:27
    // 14:03:32".
    return base.addSecs(seconds).toString(QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}

// The filter returns a std::vector, while the expected columns are QList<int>; QCOMPARE needs the
// same type on both sides. The order is kept, since it is part of what is checked.
QList<int> toList(const std::vector<int> &photos)
{
    return QList<int>(photos.begin(), photos.end());
}

}

// A slot with the _data suffix fills the rows for the slot named without it, and the columns are
// fetched there by name.
class TestTimeFilter : public QObject {
    Q_OBJECT
private slots:
    // byTime keeps equal times apart, the last inserted first, so the earliest
    // photograph is the last of the earliest ones and the latest the first.
    void construction_data()
    {
        // The columns earliest and latest are photograph indices, with -1 for none. The current
        // time is the one before any slider move.
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        QTest::addColumn<QDateTime>("current");

        // Photograph 1 has the smallest time and photograph 0 the largest. The filter starts at
        // the latest time, here 20 s.
        QTest::newRow("distinct") << QStringList{at(20), at(0), at(10)} << 1 << 0 << base.addSecs(20);
        // The order by time is 2, 0, 3, 1, so the front is photograph 2 and the back is photograph
        // 1.
        QTest::newRow("equal times") << QStringList{at(0), at(5), at(0), at(5)} << 2 << 1 << base.addSecs(5);
        // Month 13 makes the third text invalid. The indices are still those of the full list: 3
        // for the time at 3 s and 1 for the one at 7 s.
        QTest::newRow("undated left out") << QStringList{"0.0", at(7), "2011:13:01 00:00:00", at(3)} << 3 << 1
                                          << base.addSecs(7);
        QTest::newRow("all undated") << QStringList{"0.0", "0.0"} << -1 << -1 << QDateTime();
        QTest::newRow("empty") << QStringList{} << -1 << -1 << QDateTime();
    }

    void construction()
    {
        QFETCH(QStringList, times);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        QFETCH(QDateTime, current);

        const TimeFilter filter(times, int(times.size()), 100);
        QCOMPARE(filter.steps(), 100);
        QCOMPARE(filter.earliest(), earliest);
        QCOMPARE(filter.latest(), latest);
        // Rows without a dated photograph expect an invalid time. Validity is compared first, and
        // the moments only when there is one.
        QCOMPARE(filter.currentTime().isValid(), current.isValid());
        if (current.isValid())
            QCOMPARE(filter.currentTime(), current);
    }

    void setSliderPosition_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("position");
        QTest::addColumn<QDateTime>("expected");

        // The times are deliberately out of order: the filter has to find the ends, 0 s and 100 s,
        // by itself.
        const QStringList three{at(100), at(0), at(10)};
        QTest::newRow("first position is the earliest") << three << 100 << 0 << base;
        // The moment lies at position / (steps - 1) between earliest and latest. Position 99 of
        // 100 steps is 99 / 99, which is the latest time.
        QTest::newRow("last position is the latest") << three << 100 << 99 << base.addSecs(100);
        QTest::newRow("below the range clamps") << three << 100 << -7 << base;
        QTest::newRow("above the range clamps") << three << 100 << 1000 << base.addSecs(100);
        // Position 2 of 11 steps is 2 / 10 of 100 s, so 20 s. Of the times 0, 10 and 100 the
        // nearest is 10.
        QTest::newRow("nearest time") << three << 11 << 2 << base.addSecs(10);
        // Position 1 of 3 steps is 5 s, equally far from 0 and 10.
        QTest::newRow("halfway snaps to the earlier") << QStringList{at(10), at(0)} << 3 << 1 << base;
        // 6 / 100 as a 32-bit real is just below 0.06: the moment is 5 s, a tie.
        QTest::newRow("fraction is a 32-bit real") << three << 101 << 6 << base;
        // With one step the divisor steps - 1 would be 0, so the result has to be fixed
        // separately. The next row asks the same for no steps at all.
        QTest::newRow("one step stands for the earliest") << three << 1 << 0 << base;
        QTest::newRow("no steps") << three << 0 << 3 << base;
        QTest::newRow("undated ignored") << QStringList{"0.0", at(50), at(60)} << 2 << 0 << base.addSecs(50);
        // The middle moment is 200000000 s away from both photographs, which is beyond the
        // distance at which a photograph still counts as near.
        QTest::newRow("nothing near the moment") << QStringList{at(0), at(400000000)} << 3 << 1 << QDateTime();
        QTest::newRow("all undated") << QStringList{"0.0", ""} << 10 << 4 << QDateTime();
        QTest::newRow("empty") << QStringList{} << 10 << 4 << QDateTime();
    }

    void setSliderPosition()
    {
        QFETCH(QStringList, times);
        QFETCH(int, steps);
        QFETCH(int, position);
        QFETCH(QDateTime, expected);

        TimeFilter filter(times, int(times.size()), steps);
        filter.setSliderPosition(position);
        QCOMPARE(filter.currentTime().isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(filter.currentTime(), expected);
    }

    void nearestPhotoTime_data()
    {
        // The moment is given in seconds since the epoch, not relative to base.
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QDateTime>("expected");

        const qint64 t = base.toSecsSinceEpoch();
        QTest::newRow("before the first") << t - 50 << base;
        QTest::newRow("tie keeps the earlier") << t + 50 << base;
        QTest::newRow("just past halfway") << t + 51 << base.addSecs(100);
        // The limit is exclusive: a photograph 99999998 s away is still found, one 99999999 s away
        // is not. The row below base checks the same limit on the other side.
        QTest::newRow("within the limit") << t + 100 + 99999998 << base.addSecs(100);
        QTest::newRow("at the limit") << t + 100 + 99999999 << QDateTime();
        QTest::newRow("before by the limit") << t - 99999999 << QDateTime();
        // Subtracting a photograph time from the smallest qint64 does not fit into 64 bits, so a
        // plain difference could wrap round and look near.
        QTest::newRow("smallest moment") << std::numeric_limits<qint64>::min() << QDateTime();
        QTest::newRow("largest moment") << std::numeric_limits<qint64>::max() << QDateTime();
    }

    void nearestPhotoTime()
    {
        QFETCH(qint64, moment);
        QFETCH(QDateTime, expected);

        // A repeated time and an undated photograph are included, and neither may affect the
        // answer.
        const TimeFilter filter({at(100), at(0), at(100), "0.0"}, 4, 10);
        const QDateTime nearest = filter.nearestPhotoTime(moment);
        QCOMPARE(nearest.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(nearest, expected);
    }

    // Dated photographs up to the moment in ascending time (equal times last
    // inserted first), then the undated ones, which no moment hides.
    void visiblePhotos_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("expected");

        // In ascending time the order is 2, 1, 0, 3: photographs 1 and 2 share 0 s, and the later
        // inserted comes first.
        const QStringList shared{at(10), at(0), at(0), at(20)};
        QTest::newRow("earliest time: exactly the photos sharing it") << shared << 0 << QList<int>{2, 1};
        // Position 50 of 100 steps is 50 / 99 of 20 s, about 10.1 s. It snaps to 10 s, which
        // leaves out photograph 3.
        QTest::newRow("middle time") << shared << 50 << QList<int>{2, 1, 0};
        QTest::newRow("latest time: all") << shared << 99 << QList<int>{2, 1, 0, 3};
        const QStringList mixed{"0.0", at(5), "garbage", at(0)};
        QTest::newRow("undated always visible") << mixed << 0 << QList<int>{3, 0, 2};
        QTest::newRow("undated after the dated") << mixed << 99 << QList<int>{3, 1, 0, 2};
        // The moment, about 202000000 s, is too far from both dated photographs, so neither is
        // shown and only the undated one remains.
        QTest::newRow("nothing near the moment") << QStringList{at(0), "0.0", at(400000000)} << 50 << QList<int>{1};
        QTest::newRow("all undated") << QStringList{"0.0", "0.0", ""} << 0 << QList<int>{0, 1, 2};
        QTest::newRow("empty") << QStringList{} << 0 << QList<int>{};
    }

    void visiblePhotos()
    {
        QFETCH(QStringList, times);
        QFETCH(int, position);
        QFETCH(QList<int>, expected);

        TimeFilter filter(times, int(times.size()), 100);
        filter.setSliderPosition(position);
        QCOMPARE(toList(filter.visiblePhotos()), expected);
    }

    // A project gives no time texts at all, yet its photographs are there: each
    // photograph without a text is undated and stays visible at every position.
    void photographsWithoutTimeTexts_data()
    {
        // The number of photographs is a column of its own here, because it may differ from the
        // number of texts.
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("expected");

        QTest::newRow("project, first position") << QStringList{} << 3 << 0 << QList<int>{0, 1, 2};
        QTest::newRow("project, last position") << QStringList{} << 3 << 99 << QList<int>{0, 1, 2};
        // Photographs 2 and 3 have no text. They follow the dated ones in index order at both ends
        // of the slider.
        const QStringList firstTwo{at(10), at(0)};
        QTest::newRow("texts for the first two, earliest") << firstTwo << 4 << 0 << QList<int>{1, 2, 3};
        QTest::newRow("texts for the first two, latest") << firstTwo << 4 << 99 << QList<int>{1, 0, 2, 3};
        // The third text belongs to no photograph and must not bring index 2 into the result.
        QTest::newRow("more texts than photographs") << QStringList{at(0), at(5), at(9)} << 2 << 99 << QList<int>{0, 1};
        QTest::newRow("no photographs") << QStringList{at(0)} << 0 << 99 << QList<int>{};
    }

    void photographsWithoutTimeTexts()
    {
        QFETCH(QStringList, times);
        QFETCH(int, photos);
        QFETCH(int, position);
        QFETCH(QList<int>, expected);

        TimeFilter filter(times, photos, 100);
        filter.setSliderPosition(position);
        QCOMPARE(toList(filter.visiblePhotos()), expected);
    }

    void visiblePhotosBeforeAnyMoveShowsAll()
    {
        // The filter starts at the latest time, so the whole list is visible without a call to
        // setSliderPosition. Photograph 3 comes before 0 because both are at 30 s.
        const TimeFilter filter({at(30), "0.0", at(10), at(30)}, 4, 10);
        QCOMPARE(toList(filter.visiblePhotos()), (QList<int>{2, 3, 0, 1}));
    }
};

TORVEX_REGISTER_TEST(TestTimeFilter);

#include "tst_TimeFilter.moc"
