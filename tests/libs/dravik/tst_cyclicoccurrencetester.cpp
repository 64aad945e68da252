#include "cyclicoccurrencetester.h"
#include "dravik.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The library leaves the registration of its stamp to its users.
Q_DECLARE_METATYPE(CanTimeStamp)

namespace {

// A normalised stamp ms (>= 0) milliseconds after a bus-time origin of 10 s.
CanTimeStamp at(int ms)
{
    return CanTimeStamp(10 + ms / 1000, (ms % 1000) * 1000);
}

void feed(CyclicOccurrenceTester &tester, std::initializer_list<int> times)
{
    for (int ms : times)
        tester.handleItemTimeStamp(at(ms));
}

QSet<unsigned int> set(std::initializer_list<unsigned int> values)
{
    return QSet<unsigned int>(values);
}

} // namespace

class tst_CyclicOccurrenceTester : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quantisation_data();
    void quantisation();
    void learningNeedsSightings();
    void ignoredOccurrences();
    void offlineLoss();
    void offlineLossKeepsReportedCount();
    void countReportedOnChangeOnly();
    void liveIntervalTimers();
    void liveCandidateLossByRealTimer();
    void liveCountAndLossByRealTimers();
    void resetAndDestroyCycles();
    void framesThroughQueuedConnection();
};

void tst_CyclicOccurrenceTester::initTestCase()
{
    qRegisterMetaType<CanTimeStamp>();
    Dravik registration;
    Q_UNUSED(registration)
}

void tst_CyclicOccurrenceTester::quantisation_data()
{
    QTest::addColumn<int>("baseFactor"); // -1: keep the default
    QTest::addColumn<int>("difference");
    QTest::addColumn<unsigned int>("interval"); // 0: ignored

    QTest::newRow("137") << -1 << 137 << 100u;
    QTest::newRow("139") << -1 << 139 << 100u;
    QTest::newRow("140") << -1 << 140 << 150u;
    QTest::newRow("39 is too short") << -1 << 39 << 0u;
    QTest::newRow("40") << -1 << 40 << 50u;
    QTest::newRow("base 51, addend 25") << 51 << 76 << 51u;
    QTest::newRow("base 51, 25 too short") << 51 << 25 << 0u;
    QTest::newRow("base 0 refused") << 0 << 137 << 100u;
    QTest::newRow("base 1") << 1 << 7 << 7u;
}

void tst_CyclicOccurrenceTester::quantisation()
{
    QFETCH(int, baseFactor);
    QFETCH(int, difference);
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    tester.setNeededTimediffOccurence(1);
    if (baseFactor >= 0)
        tester.setBaseFactor(static_cast<unsigned char>(baseFactor));
    feed(tester, {0, difference});
    QFETCH(unsigned int, interval);
    QCOMPARE(tester.timeDiffSet(), interval ? set({interval}) : QSet<unsigned int>());
}

void tst_CyclicOccurrenceTester::learningNeedsSightings()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    feed(tester, {0, 100, 200});
    QVERIFY(tester.timeDiffSet().isEmpty());
    QCOMPARE(tester.candidateCounts.value(100), quint8(2));
    feed(tester, {300});
    QCOMPARE(tester.timeDiffSet(), set({100}));
    QVERIFY(tester.candidateCounts.isEmpty());
    // A confirmed interval is not counted again.
    feed(tester, {400});
    QVERIFY(tester.candidateCounts.isEmpty());
}

void tst_CyclicOccurrenceTester::ignoredOccurrences()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    // 30 ms after the previous: ignored, but becomes the last stamp.
    feed(tester, {0, 100, 130, 230});
    QCOMPARE(tester.candidateCounts, (QMap<quint32, quint8>{{100, 2}}));
    // Out of order: ignored, but becomes the last stamp.
    feed(tester, {200, 300});
    QCOMPARE(tester.timeDiffSet(), set({100}));
    QCOMPARE(tester.lastStamp, at(300));
}

void tst_CyclicOccurrenceTester::offlineLoss()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    tester.setNeededTimediffOccurence(1);
    QSignalSpy counts(&tester, &CyclicOccurrenceTester::sigNewItemCount);
    QSignalSpy lost(&tester, &CyclicOccurrenceTester::sigItemLost);
    feed(tester, {0, 100});
    QCOMPARE(tester.timeDiffSet(), set({100}));

    // 150 ms after the last occurrence is not more than 1.5 intervals.
    tester.setNewTimeReference(at(250));
    QCOMPARE(tester.timeDiffSet(), set({100}));
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).value<unsigned char>(), quint8(1));
    QCOMPARE(counts.at(0).at(1).value<CanTimeStamp>(), at(250));
    QCOMPARE(counts.at(0).at(2).value<unsigned short>(), quint16(100));
    QCOMPARE(lost.count(), 0);

    // A reference at or before the last occurrence judges nothing.
    tester.setNewTimeReference(at(100));
    QCOMPARE(tester.timeDiffSet(), set({100}));

    tester.setNewTimeReference(at(251));
    QVERIFY(tester.timeDiffSet().isEmpty());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).value<CanTimeStamp>(), at(251));
    QCOMPARE(counts.count(), 1);

    // The loss cleared the start: the next occurrence is a first one again.
    feed(tester, {400});
    QVERIFY(tester.timeDiffSet().isEmpty());
    QVERIFY(tester.candidateCounts.isEmpty());
}

void tst_CyclicOccurrenceTester::offlineLossKeepsReportedCount()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    tester.setNeededTimediffOccurence(1);
    QSignalSpy counts(&tester, &CyclicOccurrenceTester::sigNewItemCount);
    feed(tester, {0, 100});
    tester.setNewTimeReference(at(150));
    QCOMPARE(counts.count(), 1);
    tester.setNewTimeReference(at(1000)); // lost
    feed(tester, {2000, 2100});
    tester.setNewTimeReference(at(2150));
    QCOMPARE(counts.count(), 1); // one item again, as reported before the loss

    // Live mode ignores references.
    tester.setLive(true);
    tester.setNewTimeReference(at(9000));
    QCOMPARE(tester.timeDiffSet(), set({100}));
}

void tst_CyclicOccurrenceTester::countReportedOnChangeOnly()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    tester.setNeededTimediffOccurence(1);
    QSignalSpy counts(&tester, &CyclicOccurrenceTester::sigNewItemCount);
    feed(tester, {0, 100});
    tester.checkItemCount(at(150));
    tester.checkItemCount(at(160));
    QCOMPARE(counts.count(), 1);

    // Two items: the interval is reported as 0.
    feed(tester, {350});
    QCOMPARE(tester.timeDiffSet(), set({100, 250}));
    tester.checkItemCount(at(360));
    QCOMPARE(counts.count(), 2);
    QCOMPARE(counts.at(1).at(0).value<unsigned char>(), quint8(2));
    QCOMPARE(counts.at(1).at(2).value<unsigned short>(), quint16(0));

    tester.sendNewNodeCount(9, at(1), 77);
    QCOMPARE(counts.count(), 3);
    QCOMPARE(counts.at(2).at(0).value<unsigned char>(), quint8(9));
    QCOMPARE(counts.at(2).at(1).value<CanTimeStamp>(), at(1));
    QCOMPARE(counts.at(2).at(2).value<unsigned short>(), quint16(77));
}

void tst_CyclicOccurrenceTester::liveIntervalTimers()
{
    // No event loop runs here: the timers are inspected, never fired.
    CyclicOccurrenceTester tester;
    tester.setNeededTimediffOccurence(2);
    feed(tester, {0});
    QVERIFY(tester.checkTimer->isActive());
    QCOMPARE(tester.checkTimer->interval(), 2000);
    QVERIFY(tester.intervalTimers.isEmpty());

    feed(tester, {100, 200, 450});
    QCOMPARE(tester.timeDiffSet(), set({100}));
    QCOMPARE(tester.candidateCounts, (QMap<quint32, quint8>{{250, 1}}));
    QCOMPARE(tester.intervalTimers.keys(), (QList<quint32>{100, 250}));

    feed(tester, {550});
    QTimer *timer = tester.intervalTimers.value(100);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100 + 250 + 100);
    QCOMPARE(timer->property("time").toUInt(), 100u);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->parent() == nullptr);

    // A repeated interval reuses its timer.
    feed(tester, {650, 750});
    QCOMPARE(tester.intervalTimers.size(), 2);
    QCOMPARE(tester.intervalTimers.value(100), timer);

    tester.reset();
    QVERIFY(tester.intervalTimers.isEmpty());
    QVERIFY(tester.timeDiffSet().isEmpty());
    QVERIFY(tester.candidateCounts.isEmpty());
    QVERIFY(!tester.started);
    // The check chain survives the reset, and a first occurrence after it
    // starts no second chain.
    feed(tester, {5000});
    QCOMPARE(tester.findChildren<QTimer *>().size(), 1);
    QVERIFY(tester.checkTimer->isActive());

    // Offline mode starts no timer at all.
    CyclicOccurrenceTester offline;
    offline.setLive(false);
    feed(offline, {0, 100, 200, 300});
    QVERIFY(offline.intervalTimers.isEmpty());
    QVERIFY(!offline.checkTimer->isActive());
}

void tst_CyclicOccurrenceTester::liveCandidateLossByRealTimer()
{
    // One sighting of 100 ms: its timer waits 200 ms, and its expiry while
    // no item is confirmed announces a loss.
    CyclicOccurrenceTester tester;
    QSignalSpy lost(&tester, &CyclicOccurrenceTester::sigItemLost);
    feed(tester, {0, 100});
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QVERIFY(tester.candidateCounts.isEmpty());
    QVERIFY(!tester.intervalTimers.value(100)->isActive());
    QVERIFY(!(lost.at(0).at(0).value<CanTimeStamp>() < at(100)));
}

void tst_CyclicOccurrenceTester::liveCountAndLossByRealTimers()
{
    // Occurrences 100 ms apart in bus time, delivered faster than the
    // 200 ms that the timer of 100 waits, until the periodic check reports.
    CyclicOccurrenceTester tester;
    QSignalSpy counts(&tester, &CyclicOccurrenceTester::sigNewItemCount);
    QSignalSpy lost(&tester, &CyclicOccurrenceTester::sigItemLost);
    int next = 0;
    QTimer feeder;
    feeder.setInterval(20);
    connect(&feeder, &QTimer::timeout, this, [&] {
        tester.handleItemTimeStamp(at(next));
        next += 100;
    });
    feeder.start();
    QTRY_VERIFY_WITH_TIMEOUT(counts.count() >= 1, 10000);
    feeder.stop();
    QCOMPARE(counts.at(0).at(0).value<unsigned char>(), quint8(1));
    QCOMPARE(counts.at(0).at(2).value<unsigned short>(), quint16(100));
    QCOMPARE(tester.timeDiffSet(), set({100}));

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    QVERIFY(tester.timeDiffSet().isEmpty());
    QCOMPARE(tester.reportedCount, quint8(0));
}

void tst_CyclicOccurrenceTester::resetAndDestroyCycles()
{
    // Timers created, reset and destroyed many times; the leak checker of a
    // sanitizer build watches this test.
    for (int cycle = 0; cycle < 20; ++cycle) {
        auto *tester = new CyclicOccurrenceTester;
        tester->setNeededTimediffOccurence(1);
        feed(*tester, {0, 100, 250, 300});
        QCOMPARE(tester->intervalTimers.size(), 3);
        tester->reset();
        feed(*tester, {400, 500});
        QCOMPARE(tester->intervalTimers.size(), 1);
        if (cycle % 2)
            QTest::qWait(1);
        delete tester;
    }
}

void tst_CyclicOccurrenceTester::framesThroughQueuedConnection()
{
    CyclicOccurrenceTester tester;
    tester.setLive(false);
    CAN::CanRxMessage frame;
    frame.timeStamp = at(700);
    QVERIFY(QMetaObject::invokeMethod(&tester, "handleNewItemMessage", Qt::QueuedConnection,
                                      Q_ARG(CAN::CanRxMessage, frame)));
    QVERIFY(!tester.started);
    QTRY_VERIFY(tester.started);
    QCOMPARE(tester.lastStamp, at(700));
}

QTEST_MAIN(tst_CyclicOccurrenceTester)
#include "tst_cyclicoccurrencetester.moc"
