/*
 * Checks the text tables for CAN error frames and CANopen message types against fixed names. Both
 * are looked up by number, so the tests guard the numbering as well as the spelling.
 */
#include "cantypes.h"

#include <QtTest>

class TestCanTypes : public QObject
{
    Q_OBJECT

private slots:
    void errorFrameNames();
    void messageTypeNames();
};

void TestCanTypes::errorFrameNames()
{
    QCOMPARE(CAN::errorFrameMap.size(), 8);
    // value() returns an empty QString for a missing key, which puts 0 and 9 outside the table.
    QCOMPARE(CAN::errorFrameMap.value(0), QString());
    QCOMPARE(CAN::errorFrameMap.value(9), QString());
    QCOMPARE(CAN::errorFrameMap.value(1), QString("Stuff error"));
    QCOMPARE(CAN::errorFrameMap.value(3), QString("Acknowledgment error"));
    QCOMPARE(CAN::errorFrameMap.value(5), QString("Fast data bit error"));
    QCOMPARE(CAN::errorFrameMap.value(8), QString("unspecified error"));
}

void TestCanTypes::messageTypeNames()
{
    const QStringList expected = {
        "UNKNOWN", "SDO_REQ", "SDO_RES", "SDO_SEGSTARTSTOP", "SDO_ABORT", "SYNC",
        "SRDO", "PDO", "NMT", "EMCY", "NMT_EC", "NMT_EC_BOOTUP", "TIME", "LSS_REQ",
        "LSS_RES", "SDO_DYN_REQ", "FLYMA", "INFO", "Sleep", "GFC"};
    QCOMPARE(CANopen::messageTypeStrings.size(), 20);
    // The position in the list is the number of the message type, so inserting a type in the
    // middle shifts those after it.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(CANopen::messageTypeStrings.value(CANopen::MessageType(i)), expected.at(i));
    // These two tie enumerator names to the numbers: EMCY is 9 and Sleep is 18.
    QCOMPARE(CANopen::messageTypeStrings.value(CANopen::EMCY), QString("EMCY"));
    QCOMPARE(CANopen::messageTypeStrings.value(CANopen::Sleep), QString("Sleep"));
}

QTEST_APPLESS_MAIN(TestCanTypes)
#include "tst_cantypes.moc"
