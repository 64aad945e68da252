#ifndef CANTIMESTAMP_H
#define CANTIMESTAMP_H

#include "dravik_global.h"

#include <QDataStream>
#include <QString>
#include <QTime>

// A point in the bus time of a CAN interface: whole seconds and microseconds
// from an origin that the interface chooses.
//
// One class-wide correspondence ties bus time to the wall-clock time of day:
// setCorrespondingTime() declares that this stamp happened at the given time
// of day, and every later toQTime()/toReadable() of every stamp uses it. The
// correspondence is plain static data without a lock; set it before
// conversions run and never while another thread converts.
//
// Stream record (14 bytes, in the byte order of the caller's stream):
// qint32 magic 0xC0DE1EFF, qint16 version 1, qint32 seconds,
// qint32 microseconds.
class DRAVIK_EXPORT CanTimeStamp
{
public:
    CanTimeStamp() = default;
    // Both values are stored as given, without normalising.
    CanTimeStamp(int seconds, int microseconds);
    // Seconds since midnight and the milliseconds of the time as microseconds.
    explicit CanTimeStamp(QTime time);

    void setCorrespondingTime(QTime time);

    QTime toQTime() const;
    // "hh:mm:ss:zzz" followed by the three microsecond digits.
    QString toReadable() const;
    qint64 toMsecs() const;
    double toDouble() const;
    // The seconds with six significant digits.
    QString toString() const;
    operator QString() const;

    // The argument minus this stamp, with one borrow from the seconds when
    // this stamp's microseconds are the larger.
    CanTimeStamp timeDifference(CanTimeStamp other) const;
    // Moves the stamp; nothing carries between seconds and microseconds.
    void addMSecs(qint64 ms);

    bool operator==(const CanTimeStamp &other) const;
    bool operator!=(const CanTimeStamp &other) const;
    bool operator<(const CanTimeStamp &other) const;
    bool operator>(const CanTimeStamp &other) const;

    // Reads the fields that follow the magic number and the version.
    void deserializeVersion1(QDataStream &stream);

    qint32 seconds = 0;
    qint32 microseconds = 0;

private:
    static QTime msCorrTime;
    static qint32 msOffsetSeconds;
    static qint32 msOffsetMicroseconds;
};

DRAVIK_EXPORT QDataStream &operator<<(QDataStream &stream, CanTimeStamp timeStamp);
DRAVIK_EXPORT QDataStream &operator>>(QDataStream &stream, CanTimeStamp &timeStamp);

#endif // CANTIMESTAMP_H
