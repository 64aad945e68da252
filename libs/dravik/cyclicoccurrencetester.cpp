/*
 * Turns the gaps between successive stamps into quantised intervals, counts how often each is seen
 * and treats the frequent ones as items. handleItemTimeStamp() moves an interval from
 * candidateCounts to confirmedIntervals, and checkItemCount() reports the size of the latter when
 * it differs from reportedCount. In live mode intervals are dropped by their timers, offline by
 * setNewTimeReference(). currentStamp carries bus time onward between stamps with the help of the
 * elapsed clock, so that timer-driven signals have a plausible stamp.
 */
#include "cyclicoccurrencetester.h"

#include <QTimer>

#include <limits>

namespace {

// The milliseconds between two stamps, as the low 32 bits of the 64-bit
// difference read as a signed number.
qint32 millisecondsBetween(const CanTimeStamp &earlier, const CanTimeStamp &later)
{
    // Later minus earlier, so a negative result means that the stamps came out of order.
    return static_cast<qint32>(static_cast<quint32>(earlier.timeDifference(later).toMsecs()));
}

} // namespace

CyclicOccurrenceTester::CyclicOccurrenceTester(QObject *parent)
    : QObject(parent),
      checkTimer(new QTimer(this))
{
    checkTimer->setSingleShot(true);
    checkTimer->setTimerType(Qt::CoarseTimer);
    checkTimer->setInterval(checkPeriodMs);
    connect(checkTimer, &QTimer::timeout, this, &CyclicOccurrenceTester::checkCountTimeout);
}

CyclicOccurrenceTester::~CyclicOccurrenceTester()
{
    deleteIntervalTimers();
}

void CyclicOccurrenceTester::setBaseFactor(unsigned char factor)
{
    // The quantisation divides by the base step.
    if (factor == 0)
        return;
    baseStep = factor;
    stepAddend = factor / 2;
}

void CyclicOccurrenceTester::setLive(bool isLive)
{
    // Running timers are left alone. The periodic check is started by the first stamp, so choose
    // the mode before that.
    live = isLive;
}

void CyclicOccurrenceTester::setNeededTimediffOccurence(unsigned char count)
{
    neededOccurrences = count;
}

QSet<unsigned int> CyclicOccurrenceTester::timeDiffSet() const
{
    return confirmedIntervals;
}

void CyclicOccurrenceTester::handleNewItemMessage(const CAN::CanRxMessage &canRxMsg)
{
    handleItemTimeStamp(canRxMsg.timeStamp);
}

void CyclicOccurrenceTester::handleItemTimeStamp(const CanTimeStamp &timeStamp)
{
    currentStamp = timeStamp;
    elapsed.restart();

    if (!started) {
        // The first occurrence only marks the start; intervals need two.
        started = true;
        // After reset() the check may still be running; starting it again would postpone its next
        // report.
        if (live && !checkTimer->isActive())
            checkTimer->start();
        lastStamp = timeStamp;
        return;
    }

    const qint32 ms = millisecondsBetween(lastStamp, timeStamp);
    // Moved on even for a stamp out of order, so the next gap is measured from that stamp.
    lastStamp = timeStamp;
    if (ms < 0)
        return; // out of order

    const quint64 shifted = quint64(ms) + stepAddend;
    // With step 50 and addend 10, a gap of 95 ms gives 105 and is cut to 100, while 39 ms gives 49
    // and is cut to 0.
    const quint32 k = static_cast<quint32>(shifted - shifted % baseStep);
    if (k == 0)
        return; // closer together than the quantisation admits

    if (!confirmedIntervals.contains(k)) {
        const quint8 count = static_cast<quint8>(candidateCounts.value(k, 0) + 1);
        // With 3 needed, the first two sightings are stored as candidates and the third moves the
        // interval over; it is never in both containers.
        if (count >= neededOccurrences) {
            confirmedIntervals.insert(k);
            candidateCounts.remove(k);
        } else {
            candidateCounts.insert(k, count);
        }
    }

    if (!live)
        return;

    // The timer of an interval waits for all known intervals plus a margin,
    // so one late item does not drop the others.
    quint64 sum = 0;
    for (quint32 interval : qAsConst(confirmedIntervals))
        sum += interval;
    for (auto it = candidateCounts.cbegin(); it != candidateCounts.cend(); ++it)
        sum += it.key();
    // Intervals of 100 and 250 ms give 450 ms. The cap keeps the sum within the int that QTimer
    // takes.
    const int timeout = static_cast<int>(std::min<quint64>(sum + timerMarginMs,
                                                           std::numeric_limits<int>::max()));

    QTimer *timer = intervalTimers.value(k, nullptr);
    if (!timer) {
        // Has no parent; the map is its owner, and deleteIntervalTimers() frees it.
        timer = new QTimer;
        intervalTimers.insert(k, timer);
    }
    // The timer is reused whenever its interval recurs. Without the unique connection each
    // recurrence would add another call of the slot.
    connect(timer, &QTimer::timeout, this, &CyclicOccurrenceTester::timerTimeout,
            Qt::UniqueConnection);
    timer->setProperty("time", static_cast<unsigned int>(k));
    timer->start(timeout);
}

void CyclicOccurrenceTester::timerTimeout()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    const quint32 k = timer->property("time").toUInt();
    // Interval timers repeat, so this one is stopped; it stays in the map for when the interval
    // returns.
    timer->stop();
    candidateCounts.remove(k);
    confirmedIntervals.remove(k);
    if (!confirmedIntervals.isEmpty())
        return;
    // The loss signal stands for the count of 0, so the next check does not report it again, while
    // a returning item counts as a change.
    reportedCount = 0;
    advanceCurrentStamp();
    emit sigItemLost(currentStamp);
}

void CyclicOccurrenceTester::checkCountTimeout()
{
    advanceCurrentStamp();
    checkItemCount(currentStamp);
    // The timer is single-shot, so each check starts the wait for the next.
    checkTimer->start();
}

void CyclicOccurrenceTester::checkItemCount(CanTimeStamp timeStamp)
{
    const quint8 n = static_cast<quint8>(confirmedIntervals.size());
    if (n == reportedCount)
        return;
    reportedCount = n;
    const unsigned short interval =
        n == 1 ? static_cast<unsigned short>(*confirmedIntervals.cbegin()) : 0;
    emit sigNewItemCount(n, timeStamp, interval);
}

void CyclicOccurrenceTester::sendNewNodeCount(unsigned char count, CanTimeStamp timeStamp,
                                              unsigned short interval)
{
    emit sigNewItemCount(count, timeStamp, interval);
}

void CyclicOccurrenceTester::setNewTimeReference(const CanTimeStamp &timeStamp)
{
    currentStamp = timeStamp;
    elapsed.restart();
    if (live || !started || confirmedIntervals.isEmpty())
        return;

    const qint32 ms = millisecondsBetween(lastStamp, timeStamp);
    if (ms <= 0)
        return;

    QList<quint32> lost;
    for (quint32 k : qAsConst(confirmedIntervals)) {
        // An interval of 1000 ms survives a silence of 1500 ms and is lost at 1501 ms.
        const auto limit = static_cast<quint32>(static_cast<qint64>(k * toleranceFactor));
        if (limit < static_cast<quint32>(ms))
            lost.append(k);
    }
    // Removed in a second pass, because the set must not change while it is iterated.
    for (quint32 k : qAsConst(lost))
        confirmedIntervals.remove(k);

    if (!confirmedIntervals.isEmpty()) {
        checkItemCount(timeStamp);
    } else {
        // The next stamp then only marks a new start, so the silence itself is not counted as an
        // interval.
        started = false;
        emit sigItemLost(timeStamp);
    }
}

void CyclicOccurrenceTester::reset()
{
    deleteIntervalTimers();
    confirmedIntervals.clear();
    candidateCounts.clear();
    started = false;
}

void CyclicOccurrenceTester::advanceCurrentStamp()
{
    if (elapsed.isValid())
        currentStamp.addMSecs(elapsed.restart());
    else
        elapsed.start();
}

void CyclicOccurrenceTester::deleteIntervalTimers()
{
    qDeleteAll(intervalTimers);
    // qDeleteAll leaves the pointers in the map, where a later lookup would find them dangling.
    intervalTimers.clear();
}
