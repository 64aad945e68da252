/*
 * Converts bus time to time of day, text and numbers, and compares, shifts and streams stamps. The
 * conversions to time of day measure the distance from the stamp last passed to
 * setCorrespondingTime() and add it to the time declared there. Seconds and microseconds are
 * separate fields that are not normalised, which matters to whoever compares stamps after shifting
 * them.
 */
#include "cantimestamp.h"

#include "streamrecord_p.h"

// Until a correspondence is set, bus second 0 counts as midnight, so 3661 s reads as 01:01:01.
QTime CanTimeStamp::msCorrTime = QTime(0, 0, 0, 0);
qint32 CanTimeStamp::msOffsetSeconds = 0;
qint32 CanTimeStamp::msOffsetMicroseconds = 0;

namespace {

constexpr qint64 secondsPerDay = 86400;

// QTime::addSecs takes an int and wraps around midnight; reducing the
// 64-bit difference to one day first keeps it from overflowing.
int wrappedSeconds(qint64 seconds)
{
    // The remainder keeps its sign: -90000 becomes -3600, which addSecs takes as one hour back.
    return static_cast<int>(seconds % secondsPerDay);
}

} // namespace

CanTimeStamp::CanTimeStamp(int seconds, int microseconds)
    : seconds(seconds), microseconds(microseconds)
{
}

CanTimeStamp::CanTimeStamp(QTime time)
    : seconds(time.hour() * 3600 + time.minute() * 60 + time.second()),
      microseconds(time.msec() * 1000)
{
}

void CanTimeStamp::setCorrespondingTime(QTime time)
{
    msCorrTime = time;
    msOffsetSeconds = seconds;
    msOffsetMicroseconds = microseconds;
}

QTime CanTimeStamp::toQTime() const
{
    // Widened before subtracting, as the difference of two 32-bit values may not fit in 32 bits.
    // If 4 s 200000 us corresponds to 12:00:00, then 10 s 500000 us gives 12:00:06.300.
    const qint64 secondDiff = qint64(seconds) - msOffsetSeconds;
    const qint64 microDiff = qint64(microseconds) - msOffsetMicroseconds;
    // Integer division truncates toward zero.
    return msCorrTime.addSecs(wrappedSeconds(secondDiff))
        .addMSecs(static_cast<int>(microDiff / 1000));
}

QString CanTimeStamp::toReadable() const
{
    const qint64 microDiff = qint64(microseconds) - msOffsetMicroseconds;
    QTime time;
    qint64 rest;
    if (microDiff >= 0) {
        time = toQTime();
        rest = microDiff % 1000;
    } else {
        // The stamp's microseconds lie below those of the offset stamp:
        // borrow from the seconds so that the text still shows the stamp's
        // time to the microsecond, with a rest of 0 to 999.
        qint64 totalMicro = (qint64(seconds) - msOffsetSeconds) * 1000000 + microDiff;
        // For a stamp of 5 s 200 us and an offset of 3 s 700 us the total is 1999500 us, thus 1999
        // ms and a rest of 500.
        qint64 ms = totalMicro / 1000;
        rest = totalMicro % 1000;
        if (rest < 0) {
            // A negative total leaves a negative rest: -1500 us gives -1 ms and -500, corrected to
            // -2 ms and 500.
            rest += 1000;
            --ms;
        }
        const qint64 msPerDay = secondsPerDay * 1000;
        time = msCorrTime.addMSecs(static_cast<int>(ms % msPerDay));
    }
    return time.toString(QStringLiteral("hh:mm:ss:zzz"))
        + QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
}

qint64 CanTimeStamp::toMsecs() const
{
    return qint64(seconds) * 1000 + microseconds / 1000;
}

double CanTimeStamp::toDouble() const
{
    return seconds + microseconds / 1000000.0;
}

QString CanTimeStamp::toString() const
{
    // Large values lose their fraction: 1234.567891 becomes 1234.57, and from a million on the
    // text takes exponent form.
    return QString::number(toDouble(), 'g', 6);
}

CanTimeStamp::operator QString() const
{
    return toString();
}

CanTimeStamp CanTimeStamp::timeDifference(CanTimeStamp other) const
{
    CanTimeStamp result;
    result.seconds = other.seconds - seconds;
    if (microseconds > other.microseconds) {
        // From 1 s 900000 us to 3 s 100000 us: 2 s and -800000 us become 1 s and 200000 us.
        result.microseconds = other.microseconds - microseconds + 1000000;
        --result.seconds;
    } else {
        result.microseconds = other.microseconds - microseconds;
    }
    return result;
}

void CanTimeStamp::addMSecs(qint64 ms)
{
    seconds += static_cast<qint32>(ms / 1000);
    microseconds += static_cast<qint32>((ms % 1000) * 1000);
}

bool CanTimeStamp::operator==(const CanTimeStamp &other) const
{
    return seconds == other.seconds && microseconds == other.microseconds;
}

bool CanTimeStamp::operator!=(const CanTimeStamp &other) const
{
    return !(*this == other);
}

bool CanTimeStamp::operator<(const CanTimeStamp &other) const
{
    // Field by field, so the order is that of time only while the microseconds of both stamps stay
    // within 0 to 999999.
    return seconds < other.seconds
        || (seconds == other.seconds && microseconds < other.microseconds);
}

bool CanTimeStamp::operator>(const CanTimeStamp &other) const
{
    return other < *this;
}

void CanTimeStamp::deserializeVersion1(QDataStream &stream)
{
    stream >> seconds >> microseconds;
}

QDataStream &operator<<(QDataStream &stream, CanTimeStamp timeStamp)
{
    DravikStream::writeRecordHeader(stream);
    stream << timeStamp.seconds << timeStamp.microseconds;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CanTimeStamp &timeStamp)
{
    if (DravikStream::readRecordHeader(stream))
        timeStamp.deserializeVersion1(stream);
    return stream;
}
