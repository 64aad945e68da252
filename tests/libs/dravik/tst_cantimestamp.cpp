/*
 * Pins down how CanTimeStamp converts, subtracts, adds, compares and streams its pair of seconds
 * and microseconds. Most tests compare the two fields separately, because a stamp is not
 * normalised and the same instant can be held in different ways. The wall-clock conversions depend
 * on one corresponding time shared by all stamps, so cleanup() restores it after each test. The
 * stream tests build records with write() or from literal bytes, then check the values read, the
 * bytes consumed and the stream status.
 */
#include "cantimestamp.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

// The library leaves the registration of its stamp to its users.
Q_DECLARE_METATYPE(CanTimeStamp)

namespace {

// Serialises one stamp into a fresh array. The byte order must be set before the stamp is written,
// as it affects only what follows.
QByteArray write(const CanTimeStamp &stamp, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out << stamp;
    return bytes;
}

} // namespace

class tst_CanTimeStamp : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void construction();
    void conversions_data();
    void conversions();
    void readableWithCorrespondence();
    void readableBeforeOffsetMicroseconds();
    void invalidCorrespondence();
    void timeDifference_data();
    void timeDifference();
    void addMSecs_data();
    void addMSecs();
    void comparisons();
    void streamRecordIsByteExact();
    void streamRejectsForeignRecords_data();
    void streamRejectsForeignRecords();
    void streamEndingEarly();
};

// Qt Test calls this after each test function and each data row, also when a check failed. A
// temporary stamp is enough, since the corresponding time it sets applies to all stamps.
void tst_CanTimeStamp::cleanup()
{
    // Every test starts from the initial correspondence.
    CanTimeStamp().setCorrespondingTime(QTime(0, 0, 0, 0));
}

void tst_CanTimeStamp::construction()
{
    const CanTimeStamp defaults;
    QCOMPARE(defaults.seconds, 0);
    QCOMPARE(defaults.microseconds, 0);

    // The constructor keeps 2500000 microseconds as given instead of carrying two seconds over.
    const CanTimeStamp unnormalised(3, 2500000);
    QCOMPARE(unnormalised.seconds, 3);
    QCOMPARE(unnormalised.microseconds, 2500000);

    const CanTimeStamp fromTime(QTime(1, 2, 3, 4));
    // 1 h 2 min 3 s is 3600 + 120 + 3 = 3723 seconds, and the 4 ms become 4000 microseconds.
    QCOMPARE(fromTime.seconds, 3723);
    QCOMPARE(fromTime.microseconds, 4000);
}

void tst_CanTimeStamp::conversions_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("microseconds");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readable");

    QTest::newRow("default") << 0 << 0 << qint64(0) << "0" << "00:00:00:000000";
    // The text keeps six significant digits, so 1234.5678 becomes "1234.57", while milliseconds
    // are cut, not rounded: 1234567.8 gives 1234567.
    QTest::newRow("fraction") << 1234 << 567800 << qint64(1234567) << "1234.57" << "00:20:34:567800";
    // The readable form wraps at midnight: 1234567 s is 14 days plus 24967 s, which is 06:56:07.
    // The plain text switches to exponent notation at this size.
    QTest::newRow("exponent") << 1234567 << 500000 << qint64(1234567500) << "1.23457e+06"
                              << "06:56:07:500000";
    // Microseconds count upwards even from negative seconds: -1 s + 0.5 s is -0.5 s, shown as half
    // a second before midnight.
    QTest::newRow("negative seconds") << -1 << 500000 << qint64(-500) << "-0.5" << "23:59:59:500000";
    // Beyond the range of a 32-bit product the milliseconds stay exact.
    QTest::newRow("large seconds") << 2000000000 << 1000 << qint64(2000000000001) << "2e+09"
                                   << "03:33:20:001000";
}

void tst_CanTimeStamp::conversions()
{
    QFETCH(int, seconds);
    QFETCH(int, microseconds);
    const CanTimeStamp stamp(seconds, microseconds);
    // QTEST compares with the named column of the current data row, so the expected values need no
    // QFETCH.
    QTEST(stamp.toMsecs(), "msecs");
    QTEST(stamp.toString(), "text");
    QTEST(QString(stamp), "text");
    QTEST(stamp.toReadable(), "readable");
    QCOMPARE(stamp.toDouble(), seconds + microseconds / 1000000.0);
}

void tst_CanTimeStamp::readableWithCorrespondence()
{
    CanTimeStamp().setCorrespondingTime(QTime(13, 5, 0, 0));
    const CanTimeStamp stamp(7, 42517);
    // The default stamp stands for 13:05:00, so 7.042517 s later is 13:05:07.042. QTime stops at
    // milliseconds; only the readable text keeps the last 517 microseconds.
    QCOMPARE(stamp.toQTime(), QTime(13, 5, 7, 42));
    QCOMPARE(stamp.toReadable(), QStringLiteral("13:05:07:042517"));

    // A later correspondence replaces the earlier one for every stamp.
    CanTimeStamp(100, 250000).setCorrespondingTime(QTime(23, 59, 59, 0));
    // 101.750999 s lies 1.500999 s after the reference at 100.25 s, which carries 23:59:59 past
    // midnight to 00:00:00.500999.
    QCOMPARE(CanTimeStamp(101, 750999).toQTime(), QTime(0, 0, 0, 500));
    QCOMPARE(CanTimeStamp(101, 750999).toReadable(), QStringLiteral("00:00:00:500999"));
}

void tst_CanTimeStamp::readableBeforeOffsetMicroseconds()
{
    // The stamp's microseconds lie below the offset's: the readable text
    // still shows the stamp's time to the microsecond.
    CanTimeStamp(0, 500).setCorrespondingTime(QTime(13, 5, 0, 0));
    // 1.000200 s minus 0.000500 s is 0.999700 s, so a second has to be borrowed. Subtracting the
    // fields without borrowing would give 1 s and -300 microseconds.
    QCOMPARE(CanTimeStamp(1, 200).toReadable(), QStringLiteral("13:05:00:999700"));
}

void tst_CanTimeStamp::invalidCorrespondence()
{
    CanTimeStamp().setCorrespondingTime(QTime());
    const CanTimeStamp stamp(7, 42517);
    QVERIFY(!stamp.toQTime().isValid());
    // An invalid time formats as empty text, so all that remains is the part below a millisecond:
    // 42517 % 1000 = 517.
    QCOMPARE(stamp.toReadable(), QStringLiteral("517"));
}

void tst_CanTimeStamp::timeDifference_data()
{
    QTest::addColumn<CanTimeStamp>("from");
    QTest::addColumn<CanTimeStamp>("to");
    QTest::addColumn<CanTimeStamp>("difference");

    // The result is the argument minus the object: 7.1 s - 5.3 s = 1.8 s, borrowing one second
    // because 100000 is less than 300000.
    QTest::newRow("borrow") << CanTimeStamp(5, 300000) << CanTimeStamp(7, 100000)
                            << CanTimeStamp(1, 800000);
    QTest::newRow("equal microseconds") << CanTimeStamp(5, 100000) << CanTimeStamp(7, 100000)
                                        << CanTimeStamp(2, 0);
    // 5.3 s - 7.1 s is -1.8 s, held as -2 s plus 200000 microseconds: the sign sits in the seconds
    // and the microseconds stay positive.
    QTest::newRow("negative") << CanTimeStamp(7, 100000) << CanTimeStamp(5, 300000)
                              << CanTimeStamp(-2, 200000);
}

void tst_CanTimeStamp::timeDifference()
{
    QFETCH(CanTimeStamp, from);
    QFETCH(CanTimeStamp, to);
    QFETCH(CanTimeStamp, difference);
    const CanTimeStamp result = from.timeDifference(to);
    QCOMPARE(result.seconds, difference.seconds);
    QCOMPARE(result.microseconds, difference.microseconds);
}

void tst_CanTimeStamp::addMSecs_data()
{
    QTest::addColumn<CanTimeStamp>("start");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<CanTimeStamp>("result");

    // The milliseconds are split by division towards zero: -1 gives 0 s and -1 ms, so the
    // microseconds turn negative and no second is borrowed.
    QTest::newRow("minus one") << CanTimeStamp(5, 0) << qint64(-1) << CanTimeStamp(5, -1000);
    // 1500 ms adds 1 s and 500000 microseconds. The sum of 1400000 stays in the microseconds
    // without a carry.
    QTest::newRow("no carry") << CanTimeStamp(0, 900000) << qint64(1500) << CanTimeStamp(1, 1400000);
    QTest::newRow("negative seconds") << CanTimeStamp(10, 0) << qint64(-2500) << CanTimeStamp(8, -500000);
    // 5000000000 ms does not fit 32 bits, so the split must happen in 64 bits before the 5000000 s
    // are added.
    QTest::newRow("beyond 32 bits") << CanTimeStamp(0, 0) << qint64(5000000000) << CanTimeStamp(5000000, 0);
}

void tst_CanTimeStamp::addMSecs()
{
    QFETCH(CanTimeStamp, start);
    QFETCH(qint64, ms);
    QFETCH(CanTimeStamp, result);
    start.addMSecs(ms);
    QCOMPARE(start.seconds, result.seconds);
    QCOMPARE(start.microseconds, result.microseconds);
}

void tst_CanTimeStamp::comparisons()
{
    const CanTimeStamp a(0, 1100000);
    const CanTimeStamp b(1, 0);
    // Seconds decide first and microseconds only break ties. Hence 0 s + 1100000 microseconds
    // sorts before 1 s, although it is the longer time.
    QVERIFY(a < b);
    QVERIFY(b > a);
    QVERIFY(!(a > b));
    QVERIFY(a != b);
    QVERIFY(CanTimeStamp(1, 5) == CanTimeStamp(1, 5));
    QVERIFY(CanTimeStamp(1, 5) < CanTimeStamp(1, 6));
    QVERIFY(!(CanTimeStamp(1, 5) < CanTimeStamp(1, 5)));
    QVERIFY(CanTimeStamp(-1, 0) < CanTimeStamp(0, 0));
}

void tst_CanTimeStamp::streamRecordIsByteExact()
{
    const CanTimeStamp stamp(7, 42517);
    const QByteArray big = write(stamp);
    // Four marker bytes, two for the version and four for each field make 14. In the expected
    // bytes 42517 appears as 0000a615.
    QCOMPARE(big.size(), 14);
    QCOMPARE(big, QByteArray::fromHex("c0de1eff0001000000070000a615"));
    QCOMPARE(write(stamp, QDataStream::LittleEndian),
             QByteArray::fromHex("ff1edec0010007000000" "15a60000"));

    // Reading must use the byte order of writing, as the record does not adapt to a mismatch. The
    // negative seconds check that the sign survives the round trip.
    for (QDataStream::ByteOrder order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
        QByteArray bytes = write(CanTimeStamp(-3, 999999), order);
        QDataStream in(bytes);
        in.setByteOrder(order);
        CanTimeStamp read;
        in >> read;
        QCOMPARE(read, CanTimeStamp(-3, 999999));
        QVERIFY(in.atEnd());
        QCOMPARE(in.status(), QDataStream::Ok);
    }
}

void tst_CanTimeStamp::streamRejectsForeignRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("consumed");

    // The fourth byte differs, so reading stops after the four-byte marker. The other rows pass
    // the marker and stop after the version, at byte 6.
    QTest::newRow("wrong magic") << QByteArray::fromHex("c0de1efe0001000000070000a615") << qint64(4);
    QTest::newRow("version 2") << QByteArray::fromHex("c0de1eff0002000000070000a615") << qint64(6);
    QTest::newRow("version 0") << QByteArray::fromHex("c0de1eff0000000000070000a615") << qint64(6);
}

void tst_CanTimeStamp::streamRejectsForeignRecords()
{
    QFETCH(QByteArray, record);
    // An explicit buffer is used so that its position reveals how many bytes the operator took.
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    CanTimeStamp stamp(11, 22);
    in >> stamp;
    // A rejected record leaves the target stamp unchanged and the stream status Ok, so callers
    // cannot detect the rejection from the status.
    QCOMPARE(stamp, CanTimeStamp(11, 22));
    QTEST(buffer.pos(), "consumed");
    QCOMPARE(in.status(), QDataStream::Ok);
}

void tst_CanTimeStamp::streamEndingEarly()
{
    // The record ends inside the microseconds: what is missing reads as 0
    // and the stream itself records the short read.
    QByteArray record = QByteArray::fromHex("c0de1eff000100000007");
    QDataStream in(record);
    // The non-zero start value shows that the 0 below was really assigned: a skipped field would
    // still hold 22.
    CanTimeStamp stamp(11, 22);
    in >> stamp;
    QCOMPARE(stamp.seconds, 7);
    QCOMPARE(stamp.microseconds, 0);
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

// No application object is created, which suffices because these tests need no event loop.
QTEST_APPLESS_MAIN(tst_CanTimeStamp)
#include "tst_cantimestamp.moc"
