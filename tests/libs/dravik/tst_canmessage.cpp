/*
 * Checks the CAN frame types and their binary stream form, down to single bytes. Records are
 * written into a byte array or given as hex text, read back into frames with known contents, and
 * compared field by field. A frame record is a magic number, a version, a length byte, the data
 * bytes, flag2, the id and five more flags; a received frame puts its own header and fields in
 * front of a time stamp record and a frame record. Shortened, oversized and foreign input shows
 * which fields a reader changes and where it leaves the stream.
 */
#include "canmessage.h"
#include "dravik.h"

#include <QBuffer>
#include <QDataStream>
#include <QMetaType>
#include <QtTest>

namespace {

// Gives the exact bytes operator<< produces. QDataStream writes integers in big-endian order by
// default, so the hex texts in the tests read in natural order.
template <typename Record>
QByteArray write(const Record &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << record;
    return bytes;
}

// id 0x123, bytes 11 22 33, all flags false.
CAN::CanMessage sampleFrame()
{
    // The array ends with this function, so the frame has to hold its own copy of the bytes.
    unsigned char bytes[] = {0x11, 0x22, 0x33};
    return CAN::CanMessage(0x123, 3, bytes);
}

// Compares all 64 stored bytes, including those beyond length, so leftovers behind the payload
// count as a difference. A failing QCOMPARE returns only from this helper: the test is marked as
// failed, but the caller goes on.
void compareFrames(const CAN::CanMessage &actual, const CAN::CanMessage &expected)
{
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.length, expected.length);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(actual.data), 64),
             QByteArray(reinterpret_cast<const char *>(expected.data), 64));
    QCOMPARE(actual.flag1, expected.flag1);
    QCOMPARE(actual.flag2, expected.flag2);
    QCOMPARE(actual.flag3, expected.flag3);
    QCOMPARE(actual.flag4, expected.flag4);
    QCOMPARE(actual.flag5, expected.flag5);
    QCOMPARE(actual.flag6, expected.flag6);
}

} // namespace

// The tests share no members; each one builds its own frames and streams.
class tst_CanMessage : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void constructorClampsLength();
    void dataToByteArray_data();
    void dataToByteArray();
    void frameRecordIsByteExact();
    void flagOrderInRecord_data();
    void flagOrderInRecord();
    void emptyFrameRecord();
    void oversizeLengthInRecord();
    void writerClampsLength();
    void frameRecordEndingEarly();
    void receivedFrameRecordIsByteExact();
    void receivedFrameRejectsForeignRecords_data();
    void receivedFrameRejectsForeignRecords();
    void libraryClass();
};

void tst_CanMessage::defaults()
{
    const CAN::CanMessage frame;
    // Also shows that a null data pointer is accepted together with length 0.
    compareFrames(frame, CAN::CanMessage(0, 0, nullptr));
    QCOMPARE(frame.id, 0u);
    QCOMPARE(frame.length, quint8(0));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data), 64), QByteArray(64, '\0'));

    const CAN::CanRxMessage rx;
    QCOMPARE(rx.timeStamp, CanTimeStamp(0, 0));
    compareFrames(rx.message, frame);
    QCOMPARE(rx.auxFlag, false);
    QCOMPARE(rx.auxInt, 0);
    QCOMPARE(rx.auxShort, qint16(0));
}

// The length has to be limited before it is narrowed to a byte: 300 cut to 8 bits would be 44, not
// 64.
void tst_CanMessage::constructorClampsLength()
{
    unsigned char source[300];
    for (int i = 0; i < 300; ++i)
        source[i] = static_cast<unsigned char>(i);
    const CAN::CanMessage frame(0x7FF, 300, source);
    QCOMPARE(frame.length, quint8(64));
    QCOMPARE(frame.data[63], quint8(63));
    QCOMPARE(frame.dataToByteArray(0, -1, true).size(), 64);
}

// The run includes from and excludes to, and -1 stands for the end of the payload. Limits outside
// the 64 byte array are cut to it: 62 to 200 gives the two bytes 62 and 63, and -4 to 2 gives
// bytes 0 and 1. With append false the bytes come out in reverse order.
void tst_CanMessage::dataToByteArray_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("all, in order") << 0 << -1 << true << QByteArray::fromHex("112233");
    QTest::newRow("all, reversed") << 0 << -1 << false << QByteArray::fromHex("332211");
    QTest::newRow("tail") << 1 << 3 << true << QByteArray::fromHex("2233");
    QTest::newRow("empty run") << 2 << 2 << true << QByteArray();
    QTest::newRow("inverted run") << 3 << 1 << true << QByteArray();
    // Beyond length the stored zero bytes are read; the data array bounds the run.
    QTest::newRow("past length") << 2 << 5 << true << QByteArray::fromHex("330000");
    QTest::newRow("negative from") << -4 << 2 << true << QByteArray::fromHex("1122");
    QTest::newRow("to past array") << 62 << 200 << false << QByteArray::fromHex("0000");
}

void tst_CanMessage::dataToByteArray()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, append);
    QTEST(sampleFrame().dataToByteArray(from, to, append), "expected");
}

void tst_CanMessage::frameRecordIsByteExact()
{
    // Magic c0de1eff, version 0001, length 03, the three data bytes, flag2, the id in four bytes,
    // then five flags: 17 bytes plus the payload. This is the stored format, so a changed byte
    // would break reading of existing records.
    const QByteArray expected = QByteArray::fromHex("c0de1eff0001031122330000000123" "0000000000");
    QCOMPARE(write(sampleFrame()), expected);

    CAN::CanMessage read;
    QDataStream in(expected);
    in >> read;
    compareFrames(read, sampleFrame());
    QVERIFY(in.atEnd());
}

// The offsets hold for a record without data: 4 bytes of magic, 2 of version and 1 of length put
// flag2 at 7, the id fills 8 to 11, and the remaining flags follow from 12 to 16.
void tst_CanMessage::flagOrderInRecord_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("offset");

    // The flags are written as flag2, (id), flag1, flag5, flag3, flag4, flag6.
    QTest::newRow("flag2") << 2 << 7;
    QTest::newRow("flag1") << 1 << 12;
    QTest::newRow("flag5") << 5 << 13;
    QTest::newRow("flag3") << 3 << 14;
    QTest::newRow("flag4") << 4 << 15;
    QTest::newRow("flag6") << 6 << 16;
}

void tst_CanMessage::flagOrderInRecord()
{
    QFETCH(int, flag);
    QFETCH(int, offset);
    CAN::CanMessage frame;
    // Four different bytes, so a swapped byte order or a shifted id field is noticed.
    frame.id = 0xAABBCCDD;
    // The table maps the flag number to its member, with flag 1 at index 0. Just one flag is set
    // per row, so two exchanged flags cannot cancel out.
    bool *flags[] = {&frame.flag1, &frame.flag2, &frame.flag3, &frame.flag4, &frame.flag5, &frame.flag6};
    *flags[flag - 1] = true;

    const QByteArray bytes = write(frame);
    QCOMPARE(bytes.size(), 17);
    QCOMPARE(bytes.mid(8, 4), QByteArray::fromHex("aabbccdd"));
    for (int i : {7, 12, 13, 14, 15, 16})
        QCOMPARE(int(bytes.at(i)), i == offset ? 1 : 0);

    CAN::CanMessage read;
    QDataStream in(bytes);
    in >> read;
    compareFrames(read, frame);
}

// The length drops to 0 while the old bytes stay in the array, so they are still found when the
// range is given explicitly. Code that reuses a frame must go by length.
void tst_CanMessage::emptyFrameRecord()
{
    CAN::CanMessage frame;
    frame.id = 5;
    const QByteArray bytes = write(frame);
    QCOMPARE(bytes.size(), 17);

    // Reading a record without data bytes keeps the target's bytes.
    CAN::CanMessage target = sampleFrame();
    QDataStream in(bytes);
    in >> target;
    QCOMPARE(target.length, quint8(0));
    QCOMPARE(target.id, 5u);
    QCOMPARE(target.dataToByteArray(0, 3, true), QByteArray::fromHex("112233"));
}

void tst_CanMessage::oversizeLengthInRecord()
{
    // A record from another writer with 200 data bytes: 64 are kept, the
    // rest is skipped, and the fields behind the data still read correctly.
    QByteArray record = QByteArray::fromHex("c0de1eff0001c8");
    for (int i = 0; i < 200; ++i)
        record.append(char(i));
    record.append(QByteArray::fromHex("01" "00000456" "0000000001"));
    // Two bytes that do not belong to the record. The reader has to stop in front of them, at 217
    // of 219 bytes.
    record.append(QByteArray::fromHex("beef"));

    // Reading through a named buffer lets the test ask for the position afterwards.
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    CAN::CanMessage frame;
    in >> frame;
    QCOMPARE(frame.length, quint8(64));
    QCOMPARE(frame.data[0], quint8(0));
    QCOMPARE(frame.data[63], quint8(63));
    QCOMPARE(frame.id, 0x456u);
    QVERIFY(frame.flag2);
    QVERIFY(frame.flag6);
    QVERIFY(!frame.flag1);
    QCOMPARE(buffer.pos(), qint64(record.size() - 2));
    QCOMPARE(in.status(), QDataStream::Ok);
}

void tst_CanMessage::writerClampsLength()
{
    // A caller that set an impossible length gets a record of 64 bytes,
    // never bytes from behind the data array.
    CAN::CanMessage frame = sampleFrame();
    frame.length = 200;
    const QByteArray bytes = write(frame);
    // The length byte at offset 6 must agree with the number of bytes written, or a reader would
    // look for the id in the wrong place.
    QCOMPARE(bytes.size(), 17 + 64);
    QCOMPARE(quint8(bytes.at(6)), quint8(64));
    QCOMPARE(frame.dataToByteArray(0, -1, true).size(), 64);
}

void tst_CanMessage::frameRecordEndingEarly()
{
    // The record stops after two of three data bytes: the third keeps its
    // old value, the id and the flags read as 0 and false.
    const QByteArray record = QByteArray::fromHex("c0de1eff0001031122");
    // The target starts with values other than the defaults, so a field that was kept can be told
    // from one that was overwritten with zero.
    CAN::CanMessage target;
    target.data[2] = 0x99;
    target.id = 77;
    target.flag1 = true;
    QDataStream in(record);
    in >> target;
    QCOMPARE(target.dataToByteArray(0, 3, true), QByteArray::fromHex("112299"));
    QCOMPARE(target.id, 0u);
    QVERIFY(!target.flag1);
    // A short record is visible only in the stream status, since the frame itself is left partly
    // changed.
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

void tst_CanMessage::receivedFrameRecordIsByteExact()
{
    CAN::CanRxMessage rx;
    rx.timeStamp = CanTimeStamp(1, 2);
    rx.message = sampleFrame();
    rx.message.flag1 = true;
    rx.message.flag6 = true;
    rx.auxFlag = true;
    rx.auxInt = 0x01020304;
    rx.auxShort = -2;

    // The outer header is followed by auxInt, auxShort and auxFlag, then by the time stamp and the
    // frame, each with a header of its own. That makes 13 + 14 + 20 = 47 bytes; -2 is stored as
    // fffe.
    const QByteArray expected = QByteArray::fromHex("c0de1eff0001" "01020304" "fffe" "01"
                                                    "c0de1eff0001" "00000001" "00000002"
                                                    "c0de1eff0001" "03112233" "00" "00000123"
                                                    "0100000001");
    // Guards the hex text itself, so a slip in it is reported as such and not as a writer error.
    QCOMPARE(expected.size(), 44 + 3);
    QCOMPARE(write(rx), expected);

    CAN::CanRxMessage read;
    QDataStream in(expected);
    in >> read;
    QCOMPARE(read.timeStamp, rx.timeStamp);
    compareFrames(read.message, rx.message);
    QCOMPARE(read.auxFlag, true);
    QCOMPARE(read.auxInt, 0x01020304);
    QCOMPARE(read.auxShort, qint16(-2));
    QVERIFY(in.atEnd());
}

// The consumed column shows how far a reader gets: 4 bytes when the magic number is wrong, 6 when
// the version is unknown. In the nested case the outer part takes 13, the stamp header 6, and the
// frame reader then takes the next 4 bytes, 00000001, for its magic number.
void tst_CanMessage::receivedFrameRejectsForeignRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("consumed");
    QTest::addColumn<bool>("outerRead");

    const QByteArray stamp = QByteArray::fromHex("c0de1eff00010000000100000002");
    const QByteArray frame = QByteArray::fromHex("c0de1eff00010311223300000001230000000000");
    QTest::newRow("wrong magic") << QByteArray::fromHex("0ade1eff000100000001000001") + stamp + frame
                                 << qint64(4) << false;
    QTest::newRow("version 2") << QByteArray::fromHex("c0de1eff000200000001000001") + stamp + frame
                               << qint64(6) << false;
    // A rejected nested stamp leaves the frame reader at a wrong magic
    // number as well: both nested objects stay as they were.
    QTest::newRow("nested stamp version 2")
        << QByteArray::fromHex("c0de1eff000100000001000001c0de1eff00020000000100000002") + frame
        << qint64(13 + 6 + 4) << true;
}

void tst_CanMessage::receivedFrameRejectsForeignRecords()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, outerRead);
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);

    CAN::CanRxMessage rx;
    // Values that occur in none of the records, so any field that was read shows.
    rx.timeStamp = CanTimeStamp(9, 9);
    rx.message.id = 42;
    rx.auxInt = 3;
    in >> rx;
    QTEST(buffer.pos(), "consumed");
    // A foreign record does not change the stream status; callers cannot detect the rejection from
    // it.
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(rx.timeStamp, CanTimeStamp(9, 9));
    QCOMPARE(rx.message.id, 42u);
    // The outer fields are read before the nested records, so with a bad stamp they are already
    // replaced while the stamp and the frame keep their old values.
    QCOMPARE(rx.auxInt, outerRead ? 1 : 3);
}

void tst_CanMessage::libraryClass()
{
    QCOMPARE(Dravik::getSizeOfCanStruct(), 96);

    Dravik first;
    Dravik second; // registering again is harmless
    Q_UNUSED(first)
    Q_UNUSED(second)
    const int rxType = QMetaType::type("CAN::CanRxMessage");
    // The lookup by name came before qMetaTypeId, which would register the type itself, so a valid
    // id here must come from constructing Dravik.
    QVERIFY(rxType != QMetaType::UnknownType);
    QCOMPARE(rxType, qMetaTypeId<CAN::CanRxMessage>());
    QVERIFY(QMetaType::type("CAN::CanMessage") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("CAN::CanState") != QMetaType::UnknownType);

    // A registered frame travels inside a QVariant by value.
    CAN::CanRxMessage rx;
    rx.message = sampleFrame();
    const QVariant variant = QVariant::fromValue(rx);
    compareFrames(variant.value<CAN::CanRxMessage>().message, sampleFrame());
}

// This main creates no application object; streams, buffers and meta types work without an event
// loop.
QTEST_APPLESS_MAIN(tst_CanMessage)
#include "tst_canmessage.moc"
