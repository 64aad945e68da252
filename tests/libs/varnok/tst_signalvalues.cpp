/*
 * Pins down how the signal value types start out, compare and travel through a QDataStream. Most
 * tests begin with one fixed CANopenObjectValue and a helper that serializes it. The reading tests
 * take those bytes whole, with another version or cut short, and check both what the target holds
 * and how the stream ends up. scaledValue is the odd one out: it is neither stored in the record
 * nor compared.
 */
#include "libvarnok.h"
#include "signalvalues.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

#include <limits>

namespace {

// Each field differs from its default, so one that gets lost in writing or reading shows up. The
// negative byte and the negative real cover the sign, and the four different bytes of auxValue
// make a swapped byte order visible.
CANopenObjectValue sampleValue()
{
    CANopenObjectValue value;
    value.value = QVariant(5);
    value.scaledValue = QVariant(50);
    value.attributeByte1 = -1;
    value.attributeByte2 = 2;
    value.attributeReal1 = 1.5;
    value.attributeReal2 = -0.25;
    value.auxValue = 0x01020304;
    return value;
}

QByteArray write(const CANopenObjectValue &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

class tst_SignalValues : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void recordIsByteExact();
    void roundTripKeepsScaledValue();
    void foreignVersionIsLeftInStream_data();
    void foreignVersionIsLeftInStream();
    void recordEndingEarly();
    void equality_data();
    void equality();
    void nanAttributeIsEqualToNothing();
};

void tst_SignalValues::defaults()
{
    const J1939Value j1939;
    QVERIFY(!j1939.value.isValid());
    QCOMPARE(j1939.scaledValue.userType(), int(QMetaType::Int));
    QCOMPARE(j1939.scaledValue.toInt(), 0);
    QCOMPARE(j1939.auxValue, 0);

    const CANopenObjectValue canopen;
    QVERIFY(!canopen.value.isValid());
    QCOMPARE(canopen.scaledValue.toInt(), 0);
    QCOMPARE(canopen.attributeByte1, qint8(0));
    QCOMPARE(canopen.attributeByte2, qint8(0));
    QCOMPARE(canopen.attributeReal1, 0.0);
    QCOMPARE(canopen.attributeReal2, 0.0);
    QVERIFY(canopen == CANopenObjectValue());

    LibVarnok library;
    Q_UNUSED(library)
}

void tst_SignalValues::recordIsByteExact()
{
    // Version, QVariant (type Int, not null, 5), the two attribute bytes,
    // the two doubles, auxValue last.
    const QByteArray expected = QByteArray::fromHex("0001" "00000002" "00" "00000005" "ff" "02"
                                                    "3ff8000000000000" "bfd0000000000000"
                                                    "01020304");
    // QDataStream writes big-endian by default, and the record is 2 + 9 + 2 + 16 + 4 = 33 bytes
    // long. scaledValue (50) has no place in it, so storing it or reordering the fields fails
    // here.
    QCOMPARE(write(sampleValue()), expected);
}

void tst_SignalValues::roundTripKeepsScaledValue()
{
    const QByteArray bytes = write(sampleValue());
    CANopenObjectValue target;
    // The sample has 50 here and the target a text; the two must still compare equal after
    // reading, and the text must survive.
    target.scaledValue = QVariant(QStringLiteral("kept"));
    QDataStream in(bytes);
    in >> target;
    QVERIFY(in.atEnd());
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(target == sampleValue());
    QCOMPARE(target.value, QVariant(5));
    QCOMPARE(target.auxValue, 0x01020304);
    QCOMPARE(target.scaledValue, QVariant(QStringLiteral("kept")));
}

void tst_SignalValues::foreignVersionIsLeftInStream_data()
{
    QTest::addColumn<QByteArray>("versionBytes");
    QTest::newRow("version 2") << QByteArray::fromHex("0002");
    QTest::newRow("version 0") << QByteArray::fromHex("0000");
}

void tst_SignalValues::foreignVersionIsLeftInStream()
{
    QFETCH(QByteArray, versionBytes);
    QByteArray record = write(sampleValue());
    record.replace(0, 2, versionBytes);
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);

    CANopenObjectValue target;
    target.value = QVariant(QStringLiteral("old"));
    target.auxValue = 9;
    in >> target;
    // Only the two version bytes are consumed, the other 31 stay unread. The status remains Ok, so
    // a caller cannot tell a foreign version by the status.
    QCOMPARE(buffer.pos(), qint64(2));
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(target.value, QVariant(QStringLiteral("old")));
    QCOMPARE(target.auxValue, 9);
    // The record carries 1.5 here, so 0.0 shows that this field was not taken over.
    QCOMPARE(target.attributeReal1, 0.0);
}

void tst_SignalValues::recordEndingEarly()
{
    // Twenty bytes hold the version (2), the QVariant (9), both attribute bytes (2) and 7 of the 8
    // bytes of attributeReal1. The fields before the cut are already assigned when the stream
    // reports ReadPastEnd, so a failed read leaves a partly filled target.
    const QByteArray record = write(sampleValue()).left(20);
    CANopenObjectValue target;
    QDataStream in(record);
    in >> target;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(target.value, QVariant(5));
    QCOMPARE(target.attributeByte2, qint8(2));
}

void tst_SignalValues::equality_data()
{
    // The number selects the case in equality(). A new field needs a row here and a case there.
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("equal");

    QTest::newRow("scaledValue") << 0 << true;
    QTest::newRow("value") << 1 << false;
    QTest::newRow("attributeByte1") << 2 << false;
    QTest::newRow("attributeByte2") << 3 << false;
    QTest::newRow("attributeReal1") << 4 << false;
    QTest::newRow("attributeReal2") << 5 << false;
    QTest::newRow("auxValue") << 6 << false;
}

void tst_SignalValues::equality()
{
    QFETCH(int, field);
    const CANopenObjectValue a = sampleValue();
    CANopenObjectValue b = a;
    QVERIFY(a == b);
    switch (field) {
    case 0: b.scaledValue = QVariant(-1); break;
    case 1: b.value = QVariant(6); break;
    case 2: b.attributeByte1 = 0; break;
    case 3: b.attributeByte2 = 0; break;
    case 4: b.attributeReal1 = 1.25; break;
    case 5: b.attributeReal2 = 0.0; break;
    case 6: b.auxValue = 0; break;
    }
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

void tst_SignalValues::nanAttributeIsEqualToNothing()
{
    CANopenObjectValue value = sampleValue();
    value.attributeReal2 = std::numeric_limits<double>::quiet_NaN();
    // The same object stands on both sides, so a shortcut that takes equal addresses for equal
    // values would fail.
    QVERIFY(!(value == value));
    // Back to an ordinary number, so that the next check rests on attributeReal1 alone.
    value.attributeReal2 = 0.0;
    value.attributeReal1 = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(!(value == value));
}

QTEST_APPLESS_MAIN(tst_SignalValues)
#include "tst_signalvalues.moc"
