#ifndef CYCLICOCCURRENCETESTER_H
#define CYCLICOCCURRENCETESTER_H

#include "canmessage.h"
#include "cantimestamp.h"
#include "dravik_global.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSet>

class QTimer;

// Watches one stream of occurrences (received frames or bare time stamps)
// and finds out how many cyclic items, for example nodes with their own
// cycle time, produce it.
//
// The time between an occurrence and the one before is quantised to the
// base step; a quantised interval becomes an item once it has been seen the
// needed number of times. The item count is reported by sigNewItemCount
// whenever it changed, the loss of the last item by sigItemLost.
//
// Live mode (default): one timer per interval notices missing occurrences,
// and a check every 2000 ms reports the count; both need the event loop of
// the tester's thread. Offline mode, for recordings: the caller advances the
// time with setNewTimeReference(), which judges losses against the tolerance
// factor and reports the count.
//
// The tester owns its timers: reset() and the destructor delete the
// interval timers, and there is never more than one chain of periodic
// checks, however often the tester is reset.
class DRAVIK_EXPORT CyclicOccurrenceTester : public QObject
{
    Q_OBJECT

public:
    explicit CyclicOccurrenceTester(QObject *parent = nullptr);
    ~CyclicOccurrenceTester() override;

    // Base step of the quantisation; the addend becomes half of it. A base
    // step of 0 is refused and the previous step stays.
    void setBaseFactor(unsigned char factor);
    void setLive(bool live);
    void setNeededTimediffOccurence(unsigned char count);
    // The intervals (in ms) that are items.
    QSet<unsigned int> timeDiffSet() const;

    void handleItemTimeStamp(const CanTimeStamp &timeStamp);
    // Offline mode: the present time of the recording.
    void setNewTimeReference(const CanTimeStamp &timeStamp);
    // Reports the number of items with the given stamp if it changed since
    // the last report.
    void checkItemCount(CanTimeStamp timeStamp);
    void sendNewNodeCount(unsigned char count, CanTimeStamp timeStamp, unsigned short interval);
    // Forgets every interval and deletes the interval timers; the settings,
    // the reported count and the stamps stay.
    void reset();

public slots:
    void handleNewItemMessage(const CAN::CanRxMessage &canRxMsg);

signals:
    void sigNewItemCount(unsigned char nodeCount, CanTimeStamp canTimestamp, unsigned short interval);
    void sigItemLost(CanTimeStamp canTimestamp);

private slots:
    void timerTimeout();
    void checkCountTimeout();

private:
    friend class tst_CyclicOccurrenceTester;

    static constexpr int checkPeriodMs = 2000;
    static constexpr int timerMarginMs = 100;

    void advanceCurrentStamp();
    void deleteIntervalTimers();

    bool live = true;
    CanTimeStamp lastStamp;
    QSet<quint32> confirmedIntervals;
    QMap<quint32, quint8> candidateCounts;
    bool started = false;
    QMap<quint32, QTimer *> intervalTimers;
    quint8 baseStep = 50;
    quint8 stepAddend = 10;
    double toleranceFactor = 1.5;
    quint8 neededOccurrences = 3;
    quint8 reportedCount = 0;
    CanTimeStamp currentStamp;
    QElapsedTimer elapsed;
    // The single chain of periodic checks in live mode.
    QTimer *checkTimer = nullptr;
};

#endif // CYCLICOCCURRENCETESTER_H
