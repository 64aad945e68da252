// The EnergyBus template database as the build writes it from its object
// table and as Apply opens it from the resources: every object, class,
// model entry, transmit and receive PDO pattern and communication default,
// the wizard-source and changed-by-user columns that the text form cannot
// carry, and the table tool's refusals.

#include "energybusbuilder.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

// Opened through the Qt resource system, so initTestCase has to register the resources first.
const char *const TemplatePath = ":/databases/data/p454_database.data";

// One expected object of the template. The code is the CANopen object code: 7 for a variable, 8
// for an array, 9 for a record. subs is the complete list of sub-indices, gaps included, and
// perDevice is compared with the fwsupported flag.
struct ObjectRow
{
    quint16 index;
    const char *name;
    qint32 code;
    const char *deviceClass;
    bool perDevice;
    QList<quint8> subs;
};

// Lists the whole template, 113 objects in ascending order, so a new object needs a row here, a
// place in classRows and a new total in sizesAndColumns. Names are compared exactly: the double
// blanks and the trailing blank of 0x1A0D are part of the expected text. The static list is built
// on the first call and lives on, so callers may keep references to its rows.
const QList<ObjectRow> &objectRows()
{
    static const QList<ObjectRow> rows = {
    {0x1000, "Device Type", 7, "", false, {0}},
    {0x1001, "Error Register", 7, "", false, {0}},
    {0x1003, "Predefined Error Field", 8, "", false, {0, 1}},
    {0x1005, "COB ID SYNC", 7, "", false, {0}},
    {0x1006, "Communication Cycle Period", 7, "", false, {0}},
    {0x1007, "Synchronous Window Length", 7, "", false, {0}},
    {0x1014, "COB ID EMCY", 7, "", false, {0}},
    {0x1015, "Inhibit Time Emergency", 7, "", false, {0}},
    {0x1016, "Consumer Heartbeat Time", 8, "", false, {0, 1, 2}},
    {0x1017, "Producer Heartbeat Time", 7, "", false, {0}},
    {0x1018, "Identity Object", 9, "", false, {0, 1, 2, 3, 4}},
    {0x1028, "Emergency Consumer", 8, "ebc", false, {0, 1}},
    {0x1029, "Error behaviour", 8, "", false, {0, 1, 2}},
    {0x1200, "Server SDO Parameter", 9, "", false, {0, 1, 2}},
    {0x1280, "SDO client parameter", 9, "ebc", false, {0, 1, 2, 3}},
    {0x1400, "Receive PDO Communication Parameter", 9, "rpdo", false, {0, 1, 2}},
    {0x1600, "Receive PDO Mapping Parameter", 9, "rpdo", false, {0, 1}},
    {0x1800, "Transmit PDO Communication Parameter : EBC - MSN 1", 9, "ebc", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1801, "Transmit PDO Communication Parameter : VC - MSN 1", 9, "vc", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1809, "Transmit PDO Communication Parameter : MCU - MSN 1", 9, "mcu", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x180D, "Transmit PDO Communication Parameter : LMD  - MSN 1", 9, "lmd", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1811, "Transmit PDO Communication Parameter : Battery pack - MSN 1", 9, "bat", false, {0, 1, 2, 3, 5, 6}},
    {0x1821, "Transmit PDO Communication Parameter: Manufacturer Device (active) - MSN 1", 9, "manua", false, {0, 1, 2, 3, 5}},
    {0x183F, "Transmit PDO Communication Parameter : HMI -  MSN 10", 9, "hmi", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1847, "Transmit PDO Communication Parameter : Security Device  - MSN 11", 9, "sec", false, {0, 1, 2, 3, 5}},
    {0x1855, "Transmit PDO Communication Parameter : Manufacturer device (passive) - MSN 10", 9, "manup", false, {0, 1, 2, 3, 5, 6}},
    {0x187F, "Transmit PDO Communication Parameter : EBC - MSN 2", 9, "ebc", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1880, "Transmit PDO Communication Parameter : VC - MSN 2", 9, "vc", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1888, "Transmit PDO Communication Parameter : MCU - MSN 2", 9, "mcu", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x188C, "Transmit PDO Communication Parameter  : LMD  - MSN 2", 9, "lmd", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x1890, "Transmit PDO Communication Parameter : Battery pack - MSN 2", 9, "bat", false, {0, 1, 2, 3, 5, 6}},
    {0x1907, "Transmit PDO Communication Parameter: MCU - MSN 4", 9, "mcu", false, {0, 1, 2, 3, 4, 5, 6}},
    {0x190F, "Transmit PDO Communication Parameter : Battery pack - MSN 3", 9, "bat", false, {0, 1, 2, 3, 5, 6}},
    {0x1A00, "Transmit PDO Mapping Parameter : EBC - MSN 1", 9, "ebc", false, {0, 1, 2, 3, 4}},
    {0x1A01, "Transmit PDO Mapping Parameter : VC - MSN 1", 9, "vc", false, {0, 1, 2, 3, 4}},
    {0x1A09, "Transmit PDO Mapping Parameter : MCU - MSN 1", 9, "mcu", false, {0, 1, 2, 3, 4}},
    {0x1A0D, "Transmit PDO Mapping Parameter  : LMD  - MSN 1 ", 9, "lmd", false, {0, 1, 2, 3, 4}},
    {0x1A11, "Transmit PDO Mapping Parameter : Battery pack - MSN 1", 9, "bat", false, {0, 1, 2, 3, 4}},
    {0x1A21, "Transmit PDO Mapping Parameter: Manufacturer device (active) - MSN 1", 9, "manua", false, {0, 1, 2, 3, 4}},
    {0x1A3F, "Transmit PDO Mapping Parameter : HMI  - MSN 10", 9, "hmi", false, {0, 1}},
    {0x1A47, "Transmit PDO Mapping Parameter : Security Device  - MSN 11", 9, "sec", false, {0, 1, 2}},
    {0x1A55, "Transmit PDO Mapping Parameter : Manufacturer device (passive) - MSN 10", 9, "manup", false, {0, 1}},
    {0x1A7F, "Transmit PDO Mapping Parameter : EBC  - MSN 2", 9, "ebc", false, {0, 1, 2}},
    {0x1A80, "Transmit PDO Mapping Parameter : VC  - MSN 2", 9, "vc", false, {0, 1, 2}},
    {0x1A88, "Transmit PDO Mapping Parameter : MCU - MSN 2", 9, "mcu", false, {0, 1, 2}},
    {0x1A8C, "Transmit PDO Mapping Parameter  : LMD  - MSN 2", 9, "lmd", false, {0, 1, 2}},
    {0x1A90, "Transmit PDO Mapping Parameter : Battery pack - MSN 2", 9, "bat", false, {0, 1, 2}},
    {0x1B07, "Transmit PDO Mapping Parameter : MCU - MSN 4", 9, "mcu", false, {0, 1, 2, 3, 4}},
    {0x1B0F, "Transmit PDO Mapping Parameter : Battery pack - MSN 3", 9, "bat", false, {0, 1, 2, 3}},
    {0x1F51, "Program Control", 8, "", false, {0, 1}},
    {0x5FFF, "version numbers", 9, "", false, {0, 1, 2, 3}},
    {0x6000, "Supported virtual device", 8, "", true, {0, 1}},
    {0x6001, "Device control command", 8, "", true, {0, 1}},
    {0x6002, "Device state", 8, "", true, {0, 1}},
    {0x6003, "Device capability", 8, "", true, {0, 1}},
    {0x6005, "Device unique part number", 7, "act", false, {0}},
    {0x6008, "Device nominal voltage", 8, "", true, {0, 1}},
    {0x600D, "Error behavior at process interface", 8, "", true, {0, 1}},
    {0x600E, "Implemented profile versions", 8, "", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {0x6020, "Device request dynamic voltage limitation", 8, "act", true, {0, 1}},
    {0x6022, "Device request dynamic current input limitation", 8, "act", true, {0, 1}},
    {0x6023, "Device request dynamic current output limitation", 8, "act", true, {0, 1}},
    {0x6024, "Device maximum continous input current", 8, "act", true, {0, 1}},
    {0x6025, "Device maximum continous output current", 8, "act", true, {0, 1}},
    {0x6026, "Device maximum voltage", 8, "act", true, {0, 1}},
    {0x6027, "Device minimum voltage", 8, "act", true, {0, 1}},
    {0x603E, "Device actual current", 8, "act", true, {0, 1}},
    {0x6040, "Device actual voltage", 8, "act", true, {0, 1}},
    {0x6042, "Device electronic temperature", 8, "", true, {0, 1}},
    {0x6046, "Device set maximum voltage", 8, "act", true, {0, 1}},
    {0x604A, "Device set maximum cont input current", 8, "act", true, {0, 1}},
    {0x604B, "Device set maximum cont output current", 8, "act", true, {0, 1}},
    {0x6064, "Device maximum auxiliary continuous input current", 8, "", true, {0, 1}},
    {0x6065, "Device maximum auxiliary continuous output current", 8, "", true, {0, 1}},
    {0x6066, "Device maximum auxiliary voltage", 8, "", true, {0, 1}},
    {0x6067, "Device minimum auxiliary voltage", 8, "", true, {0, 1}},
    {0x6080, "EBC EnergyBus Status", 7, "ebc", true, {0}},
    {0x6081, "EBC type of LEV", 7, "ebc", true, {0}},
    {0x60A0, "AC-DC converter capability", 8, "vc", true, {0, 1}},
    {0x60F0, "Battery supported virtual device", 8, "vc", true, {0, 1}},
    {0x60F1, "Battery Node Id", 8, "vc", true, {0, 1}},
    {0x60F2, "Battery Alarm capacity", 8, "vc", true, {0, 1}},
    {0x60F3, "Battery Type", 8, "vc", true, {0, 1}},
    {0x60F4, "Battery rated Wh capacity", 8, "vc", true, {0, 1}},
    {0x60F5, "Battery maximum voltage", 8, "vc", true, {0, 1}},
    {0x60F6, "Battery minimum voltage", 8, "vc", true, {0, 1}},
    {0x60F7, "Battery maximum input current", 8, "vc", true, {0, 1}},
    {0x60F8, "Wished charge limit", 8, "vc", true, {0, 1}},
    {0x60F9, "Battery maximum temperature during charge", 8, "vc", true, {0, 1}},
    {0x60FA, "Battery minimum temperature during charge", 8, "vc", true, {0, 1}},
    {0x60FC, "Command for Battery", 8, "vc", true, {0, 1}},
    {0x6100, "Type of battery", 8, "bat", true, {0, 1}},
    {0x6102, "Battery pack rated battery Wh capacity", 8, "bat", true, {0, 1}},
    {0x6105, "Battery pack temperatur", 8, "bat", true, {0, 1}},
    {0x6120, "Battery pack maximum charge temperature", 8, "bat", true, {0, 1}},
    {0x6121, "Battery pack minimum charge temperature", 8, "bat", true, {0, 1}},
    {0x6126, "Battery pack maximum cell voltage", 8, "bat", true, {0, 1}},
    {0x6127, "Battery pack minimum cell voltage", 8, "bat", true, {0, 1}},
    {0x6160, "Battery pack actual Wh capacity", 8, "bat", true, {0, 1}},
    {0x6162, "Full EB output battery Wh capacity", 8, "bat", true, {0, 1}},
    {0x6164, "Relative battery Wh capacity", 8, "bat", true, {0, 1}},
    {0x6176, "Battery pack SOH", 8, "bat", true, {0, 1}},
    {0x62E8, "MCU 1 actual motor values", 8, "mcu", false, {0, 1, 2, 3, 4, 5}},
    {0x62F9, "MCU 1 set motor configuration", 8, "mcu", false, {0, 1, 2, 3, 4, 5}},
    {0x62FD, "MCU 1 set motor encoder configuration", 8, "mcu", false, {0, 1, 2}},
    {0x6310, "security capability", 8, "sec", true, {0, 1}},
    {0x6311, "Security Device Status", 8, "sec", true, {0, 1}},
    {0x6312, "Security Algorithm", 8, "sec", true, {0, 1}},
    {0x6315, "Random Text Device", 8, "sec", true, {0, 1}},
    {0x6316, "Random Text EBC", 8, "sec", true, {0, 1}},
    {0x6317, "Security Class Keys", 8, "sec", false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {0x6320, "Sec Device Command encrypted", 8, "sec", true, {0, 1}},
    {0x6321, "Sec Device State encrypted", 8, "sec", true, {0, 1}},
    };
    return rows;
}

// The expected content of one device class: all its objects, and the subset of them that carries
// the per-device flag. Both lists are in the order in which classList returns the objects.
struct ClassRow
{
    const char *deviceClass;
    QList<quint16> objects;
    QList<quint16> perDevice;
};

// Each object stands in exactly one class, so the lengths of the object lists add up to the 113
// objects of the template. Moving an object to another class means changing two rows here and its
// class in objectRows.
const QList<ClassRow> &classRows()
{
    static const QList<ClassRow> rows = {
    {"", {0x1000, 0x1001, 0x1003, 0x1005, 0x1006, 0x1007, 0x1014, 0x1015, 0x1016, 0x1017, 0x1018, 0x1029, 0x1200, 0x1F51, 0x5FFF, 0x6000, 0x6001, 0x6002, 0x6003, 0x6008, 0x600D, 0x600E, 0x6042, 0x6064, 0x6065, 0x6066, 0x6067}, {0x6000, 0x6001, 0x6002, 0x6003, 0x6008, 0x600D, 0x6042, 0x6064, 0x6065, 0x6066, 0x6067}},
    {"act", {0x6005, 0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040, 0x6046, 0x604A, 0x604B}, {0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040, 0x6046, 0x604A, 0x604B}},
    {"rpdo", {0x1400, 0x1600}, {}},
    {"ebc", {0x1028, 0x1280, 0x1800, 0x187F, 0x1A00, 0x1A7F, 0x6080, 0x6081}, {0x6080, 0x6081}},
    {"vc", {0x1801, 0x1880, 0x1A01, 0x1A80, 0x60A0, 0x60F0, 0x60F1, 0x60F2, 0x60F3, 0x60F4, 0x60F5, 0x60F6, 0x60F7, 0x60F8, 0x60F9, 0x60FA, 0x60FC}, {0x60A0, 0x60F0, 0x60F1, 0x60F2, 0x60F3, 0x60F4, 0x60F5, 0x60F6, 0x60F7, 0x60F8, 0x60F9, 0x60FA, 0x60FC}},
    {"mcu", {0x1809, 0x1888, 0x1907, 0x1A09, 0x1A88, 0x1B07, 0x62E8, 0x62F9, 0x62FD}, {}},
    {"lmd", {0x180D, 0x188C, 0x1A0D, 0x1A8C}, {}},
    {"bat", {0x1811, 0x1890, 0x190F, 0x1A11, 0x1A90, 0x1B0F, 0x6100, 0x6102, 0x6105, 0x6120, 0x6121, 0x6126, 0x6127, 0x6160, 0x6162, 0x6164, 0x6176}, {0x6100, 0x6102, 0x6105, 0x6120, 0x6121, 0x6126, 0x6127, 0x6160, 0x6162, 0x6164, 0x6176}},
    {"manua", {0x1821, 0x1A21}, {}},
    {"hmi", {0x183F, 0x1A3F}, {}},
    {"sec", {0x1847, 0x1A47, 0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6317, 0x6320, 0x6321}, {0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6320, 0x6321}},
    {"manup", {0x1855, 0x1A55}, {}},
    };
    return rows;
}

// The expected model entry, that is the sub-index whose columns serve as the pattern for one
// virtual device. type is the CANopen data type code, such as 6 for UNSIGNED16 or 7 for
// UNSIGNED32.
struct ModelRow
{
    quint16 index;
    const char *name;
    quint16 type;
    const char *access;
    const char *value;
    quint32 mapping;
    const char *varname;
};

// Holds one row for each of the 56 objects with the per-device flag. The markers $s and $z are
// compared literally, as the template stores them unreplaced. Default values are compared as text
// too, so "0x0" of 0x60F0 and "0" of 0x60F1 are not interchangeable although both mean zero.
const QList<ModelRow> &modelRows()
{
    static const QList<ModelRow> rows = {
    {0x6000, "VDN $s", 7, "ro", "0", 1, "ebData[$z].virtualDevice"},
    {0x6001, "VDN $s", 6, "rw", "0", 1, "ebData[$z].control"},
    {0x6002, "VDN $s", 6, "ro", "0", 4, "ebData[$z].state"},
    {0x6003, "VDN $s", 6, "ro", "0", 0, "ebData[$z].capability"},
    {0x6008, "VDN $s", 4, "const", "48000", 0, "ebData[$z].nominalVoltage"},
    {0x600D, "VDN $s", 5, "ro", "0", 0, ""},
    {0x6020, "VDN $s", 6, "ro", "10000", 4, "ebData[$z].reqDynVoltageLimitation"},
    {0x6022, "VDN $s", 6, "ro", "10000", 4, "ebData[$z].reqDynCurrInpLimitation"},
    {0x6023, "VDN $s", 6, "ro", "10000", 4, "ebData[$z].reqDynCurrOutLimitation"},
    {0x6024, "VDN $s", 4, "const", "0", 1, "ebData[$z].maxContinousInpCurrent"},
    {0x6025, "VDN $s", 4, "const", "0", 1, "ebData[$z].maxContinousOutCurrent"},
    {0x6026, "VDN $s", 4, "ro", "56000", 1, "ebData[$z].maxVoltage"},
    {0x6027, "VDN $s", 4, "ro", "12000", 1, "ebData[$z].minVoltage"},
    {0x603E, "VDN $s", 4, "ro", "", 4, "ebData[$z].actualCurrent"},
    {0x6040, "VDN $s", 4, "ro", "0", 4, "ebData[$z].actualVoltage"},
    {0x6042, "VDN $s", 3, "ro", "", 4, "ebData[$z].electronicTemperature"},
    {0x6046, "VDN $s", 4, "rw", "", 0, "ebData[$z].setMaxVoltage"},
    {0x604A, "VDN $s", 4, "rw", "", 0, "ebData[$z].setMaxContinousInpCurrent"},
    {0x604B, "VDN $s", 4, "rw", "", 0, "ebData[$z].setMaxContinousOutCurrent"},
    {0x6064, "Input Current VDN $s", 4, "const", "", 1, "ebData[$z].maxAuxInpCurrent"},
    {0x6065, "Output Current VDN $s", 4, "const", "", 1, "ebData[$z].maxAuxOutCurrent"},
    {0x6066, "Voltage VDN $s", 4, "const", "", 1, "ebData[$z].maxAuxVoltage"},
    {0x6067, "Voltage VDN $s", 4, "const", "", 1, "ebData[$z].minAuxVoltage"},
    {0x6080, "EBC EnergyBus Status", 6, "ro", "", 1, "ebEbcData[0].energyBusState"},
    {0x6081, "EBC type of LEV", 5, "ro", "", 1, "ebEbcData[0].typeOfLev"},
    {0x60A0, "Converter $s", 7, "ro", "2", 0, ""},
    {0x60F0, "Battery $s", 7, "rw", "0x0", 0, "ebVcBatteryData[$z].virtualDevice"},
    {0x60F1, "Subindex 1", 5, "rw", "0", 0, "ebVcBatteryData[$z].nodeId"},
    {0x60F2, "Subindex 1", 7, "rw", "0", 0, "ebVcBatteryData[$z].alarmCapacity"},
    {0x60F3, "Subindex 1", 6, "rw", "0", 0, "ebVcBatteryData[$z].type"},
    {0x60F4, "Subindex 1", 7, "rw", "0", 0, "ebVcBatteryData[$z].packRatedWhCapacity"},
    {0x60F5, "Subindex 1", 4, "rw", "0", 0, "ebVcBatteryData[$z].maxVoltage"},
    {0x60F6, "Subindex 1", 4, "rw", "0", 0, "ebVcBatteryData[$z].minVoltage"},
    {0x60F7, "Subindex 1", 4, "rw", "0", 0, "ebVcBatteryData[$z].maxInpCurrent"},
    {0x60F8, "Subindex 1", 6, "rw", "0", 0, "ebVcBatteryData[$z].wishedLimit"},
    {0x60F9, "Subindex 1", 3, "rw", "0", 0, "ebVcBatteryData[$z].maxTempCharging"},
    {0x60FA, "Subindex 1", 3, "rw", "0", 0, "ebVcBatteryData[$z].minTempCharging"},
    {0x60FC, "Subindex 1", 6, "ro", "0", 0, "ebVcBatteryData[$z].batCommand"},
    {0x6100, "Battery pack $s", 6, "ro", "0", 1, "ebBatData[$z].type"},
    {0x6102, "Battery pack $s rated Wh capacity", 7, "ro", "", 1, "ebBatData[$z].packRatedWhCapacity"},
    {0x6105, "Battery pack $s highest temperature value", 3, "ro", "", 4, "ebBatData[$z].temperature[0]"},
    {0x6120, "Battery Pack $s", 3, "ro", "", 0, "ebBatData[$z].maxChargeTemperature"},
    {0x6121, "Battery Pack $s", 3, "ro", "", 0, "ebBatData[$z].minChargeTemperature"},
    {0x6126, "Battery pack $s", 4, "ro", "", 1, "ebBatData[$z].packMaximumCellVoltage"},
    {0x6127, "Battery pack $s", 4, "ro", "", 1, "ebBatData[$z].packMinimumCellVoltage"},
    {0x6160, "Battery pack $s", 7, "ro", "", 1, "ebBatData[$z].packActualWhCapacity"},
    {0x6162, "Battery pack $s", 7, "ro", "", 1, "ebBatData[$z].fullOutputWhCapacity"},
    {0x6164, "Battery pack $s", 6, "ro", "", 4, "ebBatData[$z].relativeWhCapacity"},
    {0x6176, "Battery pack $s", 6, "ro", "", 0, "ebBatData[$z].packSOH"},
    {0x6310, "VDN $s", 7, "ro", "0x30681", 0, "ebData[$z].secProperties"},
    {0x6311, "VDN $s", 6, "ro", "0", 4, "ebData[$z].secState"},
    {0x6312, "VDN $s", 5, "const", "1", 0, "ebData[$z].secAlgorithm"},
    {0x6315, "VDN $s", 10, "rw", "", 0, "ebData[$z].secDevStrg"},
    {0x6316, "VDN $s", 10, "rw", "", 0, "ebData[$z].secEbcStrg"},
    {0x6320, "VDN $s", 10, "wo", "", 0, "ebData[$z].secCommandEnc"},
    {0x6321, "VDN $s", 10, "ro", "", 0, "ebData[$z].secStateEnc"},
    };
    return rows;
}

// Describes a transmit PDO as a pair: the communication object at index with its class, values and
// sub-indices, and the mapping object with its entries in sub-index order. The numbers stay text
// because the template mixes notations, for instance "255" and "0xff".
struct TransmitRow
{
    quint16 index;
    const char *deviceClass;
    const char *cobId;
    const char *transmissionType;
    const char *inhibitTime;
    const char *eventTimer;
    QList<quint8> subs;
    quint16 mapping;
    QStringList entries;
};

// Within a group the identifier follows the index: 0x1811 is 0x11 above 0x1800, and 0x181 + 0x11
// gives 0x192. Bit 30, which forbids remote requests, is set in all rows but 0x1821. A mapping
// entry packs index, sub-index and length in bits, so 0x60020110 is 0x6002 sub-index 1 with 0x10 =
// 16 bits. Four such entries fill the 64 bits of a CAN frame, as do the 32 + 16 + 16 bits of
// 0x190F.
const QList<TransmitRow> &transmitRows()
{
    static const QList<TransmitRow> rows = {
    {0x1800, "ebc", "0x40000181", "255", "100", "0x3e8", {0, 1, 2, 3, 4, 5, 6}, 0x1A00, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x1801, "vc", "0x40000182", "255", "100", "1000", {0, 1, 2, 3, 4, 5, 6}, 0x1A01, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x1809, "mcu", "0x4000018A", "255", "100", "1000", {0, 1, 2, 3, 4, 5, 6}, 0x1A09, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x180D, "lmd", "0x4000018E", "255", "100", "1000", {0, 1, 2, 3, 4, 5, 6}, 0x1A0D, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x1811, "bat", "0x40000192", "0xff", "0x64", "0x3E8", {0, 1, 2, 3, 5, 6}, 0x1A11, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x1821, "manua", "0x1A2", "255", "0", "", {0, 1, 2, 3, 5}, 0x1A21, {"0x60020110", "0x60220110", "0x60230110", "0x60200110"}},
    {0x183F, "hmi", "0x400001C0", "255", "100", "0x3e8", {0, 1, 2, 3, 4, 5, 6}, 0x1A3F, {"0x60020110"}},
    {0x1847, "sec", "0x400001C8", "255", "0x64", "0x3E8", {0, 1, 2, 3, 5}, 0x1A47, {"0x60020110", "0x63110110"}},
    {0x1855, "manup", "0x400001D6", "0xff", "0x64", "0x3E8", {0, 1, 2, 3, 5, 6}, 0x1A55, {"0x60020110"}},
    {0x187F, "ebc", "0x40000281", "1", "0x0000", "0", {0, 1, 2, 3, 4, 5, 6}, 0x1A7F, {"0x603e0120", "0x60400120"}},
    {0x1880, "vc", "0x40000282", "1", "0x0000", "0", {0, 1, 2, 3, 4, 5, 6}, 0x1A80, {"0x603e0120", "0x60400120"}},
    {0x1888, "mcu", "0x4000028A", "1", "0x0000", "0", {0, 1, 2, 3, 4, 5, 6}, 0x1A88, {"0x603e0120", "0x60400120"}},
    {0x188C, "lmd", "0x4000028E", "1", "0x0000", "0", {0, 1, 2, 3, 4, 5, 6}, 0x1A8C, {"0x603e0120", "0x60400120"}},
    {0x1890, "bat", "0x40000292", "1", "0x0000", "0", {0, 1, 2, 3, 5, 6}, 0x1A90, {"0x603e0120", "0x60400120"}},
    {0x1907, "mcu", "0x4000038A", "1", "0x0000", "0", {0, 1, 2, 3, 4, 5, 6}, 0x1B07, {"0x62e80210", "0x62e80410", "0x62e80510", "0x60420110"}},
    {0x190F, "bat", "0x40000392", "0x50", "0x0000", "0", {0, 1, 2, 3, 5, 6}, 0x1B0F, {"0x61600120", "0x61050110", "0x61640110"}},
    };
    return rows;
}

// One sub-index with the columns that the tables fix.
struct SubRow
{
    quint16 index;
    quint8 sub;
    const char *name;
    quint16 type;
    const char *access;
    const char *value;
};

// The spelling used for sub-index 0 in many objects, kept once so that the tables and the direct
// checks cannot drift apart. Rows with another text, such as "Number of entries", spell it out.
const char *const Highest = "Highest sub-index supported";

// Covers the communication objects whose columns are fixed, together with the controller objects
// 0x1028 and 0x1280 and the receive PDO pattern 0x1400 and 0x1600. Values are the stored text:
// "$NODEID+0x80" is expected unresolved, and the name "Specific Error Class " ends with a blank.
// The types are limited to 5, 6 and 7, on which the choice of limits in fixedEntries relies.
const QList<SubRow> &communicationRows()
{
    static const QList<SubRow> rows = {
        {0x1000, 0, "Device Type", 7, "ro", "0x01c6"},
        {0x1001, 0, "Error Register", 5, "ro", ""},
        {0x1003, 0, "Number of Errors", 5, "rw", ""},
        {0x1003, 1, "Standard Error Field", 7, "ro", ""},
        {0x1005, 0, "COB ID SYNC", 7, "ro", "0x80"},
        {0x1006, 0, "Communication Cycle Period", 7, "ro", "100000"},
        {0x1007, 0, "Synchronous Window Length", 7, "ro", "0x00000000"},
        {0x1014, 0, "COB ID EMCY", 7, "ro", "$NODEID+0x80"},
        {0x1015, 0, "Inhibit Time Emergency", 6, "ro", "0x0"},
        {0x1016, 0, "Number of entries", 5, "ro", "2"},
        {0x1016, 1, "Consumer Heartbeat Time $s", 7, "ro", "0x1012c"},
        {0x1016, 2, "Consumer Heartbeat Time $s", 7, "ro", "0x7f012c"},
        {0x1017, 0, "Producer Heartbeat Time", 6, "ro", "100"},
        {0x1018, 0, "Number of entries", 5, "ro", "4"},
        {0x1018, 1, "Vendor Id", 7, "ro", ""},
        {0x1018, 2, "Product Code", 7, "ro", ""},
        {0x1018, 3, "Revision number", 7, "ro", ""},
        {0x1018, 4, "Serial number", 7, "ro", ""},
        {0x1029, 0, "Nr of Error Classes", 5, "ro", "2"},
        {0x1029, 1, "Communication Error", 5, "ro", "1"},
        {0x1029, 2, "Specific Error Class ", 5, "ro", "1"},
        {0x1200, 0, "Number of entries", 5, "ro", "2"},
        {0x1200, 1, "COB ID Client to Server", 7, "ro", "$NODEID+0x600"},
        {0x1200, 2, "COB ID Server to Client", 7, "ro", "$NODEID+0x580"},
        {0x1F51, 0, "Number of entries", 5, "ro", "1"},
        {0x1F51, 1, "Program Control", 5, "rw", "1"},
        // Controller objects of the communication area.
        {0x1028, 0, "Nr of EMCY Consumer", 5, "ro", "1"},
        {0x1028, 1, "EMCYConsumer $s", 7, "rw", ""},
        {0x1280, 0, Highest, 5, "const", "3"},
        {0x1280, 1, "COB-ID client -> server", 7, "rw", ""},
        {0x1280, 2, "COB-ID server -> client", 7, "rw", ""},
        {0x1280, 3, "Node-ID of the SDO server", 5, "rw", ""},
        // Receive PDO pattern.
        {0x1400, 0, "Number of entries", 5, "ro", "2"},
        {0x1400, 1, "COB ID", 7, "ro", "0x80000000"},
        {0x1400, 2, "Transmission Type", 5, "ro", "255"},
        {0x1600, 0, "Number of entries", 5, "rw", "0"},
        {0x1600, 1, "PDO Mapping Entry $s", 7, "ro", "0x0000"},
    };
    return rows;
}

// The objects without the per-device flag from 0x5FFF upward.
struct ProfileSubRow
{
    quint16 index;
    quint8 sub;
    const char *name;
    quint16 type;
    const char *access;
    const char *value;
    quint32 mapping;
    quint8 implementation;
    const char *varname;
};

// Starts with the single entries and appends the regular groups in loops, so the list is built
// again on each call and returned by value. The row number is the only link between the data slot
// and the test slot; it holds because each call gives the same order. The name pointers stay valid
// after the return, as they point to string literals and not into the local arrays.
QList<ProfileSubRow> profileRows()
{
    QList<ProfileSubRow> rows = {
        {0x5FFF, 0, Highest, 5, "ro", "3", 0, 0, ""},
        {0x5FFF, 1, "Vendor", 7, "const", "", 0, 2, "tavrinVendorId"},
        {0x5FFF, 2, "canopen stack", 7, "const", "", 0, 2, "tavrinCANopenVersion"},
        {0x5FFF, 3, "energybus framework", 7, "const", "", 0, 2, "tavrinEbFwVersion"},
        {0x6005, 0, "Device unique part number", 7, "ro", "0", 0, 0, ""},
        {0x600E, 0, Highest, 5, "ro", "10", 0, 0, ""},
        {0x62E8, 0, Highest, 5, "ro", "5", 0, 0, ""},
        {0x62F9, 0, Highest, 5, "ro", "5", 0, 0, ""},
        {0x62FD, 0, Highest, 5, "ro", "2", 0, 0, ""},
        {0x62FD, 1, "Motor encoder type", 7, "rw", "", 0, 0, ""},
        {0x62FD, 2, "Encoder resolution", 7, "rw", "", 0, 0, ""},
        {0x6317, 0, Highest, 5, "ro", "8", 0, 0, ""},
    };
    const char *const profiles[][2] = {{"cia 454-1", "0x71810200"}, {"cia 454-2", "0x71820200"},
                                       {"cia 454-3", "0x71830200"}, {"cia 454-4", "0x71840200"},
                                       {"cia 454-5", "0x71850200"}, {"cia 454-6", "0x71860200"},
                                       {"cia 301", "0x4b400402"},   {"cia 302-1", "0x4b810401"},
                                       {"cia 302-3", "0x4b830401"}, {"cia 305", "0x4c400202"}};
    // Sub-index 0 is the count, so the profiles start at 1: i = 0 gives sub-index 1 and i = 9
    // gives 10, the value that the row for 0x600E sub-index 0 expects. The cast is required
    // because braces do not accept a narrowing from int to quint8.
    for (int i = 0; i < 10; ++i)
        rows.append({0x600E, quint8(i + 1), profiles[i][0], 7, "ro", profiles[i][1], 0, 0, ""});
    const char *const actual[][2] = {{"MCU 1 actual motor current", "ebMcuData[0].actMotorCurrent"},
                                     {"MCU 1 actual motor speed", "ebMcuData[0].actMotorSpeed"},
                                     {"MCU 1 actual motor position", "ebMcuData[0].actMotorPosition"},
                                     {"MCU 1 actual motor temperature", "ebMcuData[0].actMotorTemperature"},
                                     {"MCU 1 actual LEV speed", "ebMcuData[0].actLevSpeed"}};
    // The five measured values are signed 16-bit entries (type 3) with mapping 1. The transmit
    // mapping 0x1B07 refers to sub-indices 2, 4 and 5 of them, so reordering the array would also
    // change what that PDO carries.
    for (int i = 0; i < 5; ++i)
        rows.append({0x62E8, quint8(i + 1), actual[i][0], 3, "ro", "", 1, 0, actual[i][1]});
    const char *const config[][2] = {{"Motor Type", "ebMcuData[0].motorType"},
                                     {"Number of Pole Pair", "ebMcuData[0].nrOfPole"},
                                     {"Maximum average motor current", "ebMcuData[0].maxAverageMotorCurrent"},
                                     {"Maximum peak motor current", "ebMcuData[0].maxPeakMotorCurrent"},
                                     {"Maximum peak motor current time", "ebMcuData[0].maxPeakMotorCurrentTime"}};
    // The configuration values are unsigned 16-bit entries (type 6) with mapping 0, unlike the
    // measured values above.
    for (int i = 0; i < 5; ++i)
        rows.append({0x62F9, quint8(i + 1), config[i][0], 6, "ro", "", 0, 0, config[i][1]});
    // The template holds no key material.
    const char *const keys[][2] = {{"Class 1 EBC", "securityKey[0].ebc"}, {"Class 1 Device", "securityKey[0].dev"},
                                   {"Class 2 EBC", "securityKey[1].ebc"}, {"Class 2 Device", "securityKey[1].dev"},
                                   {"Class 3 EBC", "securityKey[2].ebc"}, {"Class 3 Device", "securityKey[2].dev"},
                                   {"Class 4 EBC", "securityKey[3].ebc"}, {"Class 4 Device", "securityKey[3].dev"}};
    // The keys alternate between controller and device. Sub-index 3 (i = 2) is "Class 2 EBC" with
    // securityKey[1].ebc: the class counts from 1, the array from 0.
    for (int i = 0; i < 8; ++i)
        rows.append({0x6317, quint8(i + 1), keys[i][0], 10, "wo", "", 0, 0, keys[i][1]});
    return rows;
}

// The prefix is added apart from the digits because toUpper would also turn its x into a capital.
// The padding to four digits gives tags such as "0x180D", which serve as row names and in failure
// messages.
QString hex(quint16 index)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The template is read once in initTestCase and the test slots only compare it with the tables
// above; toolRefuses alone works on files of its own. The tables overlap on purpose in part: a
// transmit PDO is checked for class and sub-indices in objects and again, with its values, in
// transmitPatterns.
class TestEnergyBusTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sizesAndColumns();
    void objects_data();
    void objects();
    void classes_data();
    void classes();
    void modelEntries_data();
    void modelEntries();
    void transmitPatterns_data();
    void transmitPatterns();
    void fixedEntries_data();
    void fixedEntries();
    void profileObjects_data();
    void profileObjects();
    void toolRefuses_data();
    void toolRefuses();

private:
    // Compares the columns that nearly all tables share. The check macros return from this
    // function only, so after a failure the calling test goes on with its next line; the test is
    // still reported as failed.
    void checkSub(quint16 index, quint8 sub, const QString &name, quint16 type, const QString &access,
                  const QString &value);

    ObjectDataBase *mTemplate = nullptr;
    // All sub-indices of the template under the key index * 256 + sub-index, so 0x1018 sub-index 2
    // is found at 0x101802. Filled once and then used for reading.
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> mSubs;
};

// Registers the resources, opens the template and loads its sub-indices in this order, as each
// step needs the one before. If one of the checks fails, QtTest skips the test slots, which could
// not work without the map.
void TestEnergyBusTemplate::initTestCase()
{
    Q_INIT_RESOURCE(zvx_gui);
    mTemplate = new ObjectDataBase;
    // Passes on the database's own error text, as a bare failure would not tell a missing resource
    // from an unreadable one.
    QVERIFY2(mTemplate->openDataBase(QString::fromLatin1(TemplatePath), true),
             qPrintable(mTemplate->getLastErrorString()));
    QVERIFY(mTemplate->getLineSubIndexData(0, 0, mSubs));
}

void TestEnergyBusTemplate::cleanupTestCase()
{
    // Runs at the end of the test run, also after a failed initTestCase; the pointer is then
    // either null or a valid object, and both may be deleted.
    delete mTemplate;
}

void TestEnergyBusTemplate::checkSub(quint16 index, quint8 sub, const QString &name, quint16 type,
                                     const QString &access, const QString &value)
{
    const quint32 key = (quint32(index) << 8) | sub;
    // Has to come before the lookup, since operator[] of a QMap inserts a default entry for a
    // missing key. The message names the object and the sub-index, which the row name alone does
    // not always show.
    QVERIFY2(mSubs.contains(key), qPrintable(QStringLiteral("%1 sub-index %2 missing").arg(hex(index)).arg(sub)));
    const ObjectDataBase::SUBINDEX_DATA_T &data = mSubs[key];
    QCOMPARE(data.name, name);
    QCOMPARE(data.datatype, type);
    QCOMPARE(data.accesstype, access);
    QCOMPARE(data.defaultvalue, value);
}

// Checks the template as a whole, in contrast to the row by row tests. The totals catch objects or
// sub-indices that no table mentions. The sets then name the exceptions for three columns, and the
// loop requires each sub-index either to be such an exception or to have the regular value, so a
// wrong value fails in both directions.
void TestEnergyBusTemplate::sizesAndColumns()
{
    const QList<quint16> indices = mTemplate->getIndices(0, 0, 0xFFFF);
    QCOMPARE(indices.size(), 113);
    QCOMPARE(mSubs.size(), 352);
    // The template has node 0 only, which is why the calls in this class pass 0 for it.
    QCOMPARE(mTemplate->getNodes(), QList<quint8>{0});
    QCOMPARE(mTemplate->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("1"));

    // Objects are stored in ascending index order.
    QList<quint16> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(indices, sorted);

    // Collects the keys of the sub-indices whose wizardsource is 0 rather than 454: four of
    // 0x1280, two of 0x1821, four of 0x1A21 and, from the loop below, eight of 0x6064 to 0x6067.
    // The u suffix keeps the shift in unsigned arithmetic, matching the quint32 keys of mSubs.
    QSet<quint32> withoutWizard;
    for (const quint8 sub : {0, 1, 2, 3})
        withoutWizard << ((0x1280u << 8) | sub);
    withoutWizard << ((0x1821u << 8) | 1) << ((0x1821u << 8) | 5);
    for (const quint8 sub : {1, 2, 3, 4})
        withoutWizard << ((0x1A21u << 8) | sub);
    // Entries expected with the changed-by-user mark. The loop adds the model entries of 0x6064 to
    // 0x6067, which makes seven in all.
    QSet<quint32> changed = {(0x6042u << 8) | 1, (0x62E8u << 8) | 4, (0x1855u << 8) | 1};
    for (quint32 index = 0x6064; index <= 0x6067; ++index) {
        // Both sub-indices of these four objects lack the wizard source, but only sub-index 1 is
        // marked as changed.
        withoutWizard << (index << 8) << ((index << 8) | 1);
        changed << ((index << 8) | 1);
    }
    // Entries of a fixed length: the four security texts and the eight class keys, each 16 long
    // and of data type 10, an octet string. For the remaining entries the size must be 0.
    QSet<quint32> sized;
    for (const quint32 index : {0x6315u, 0x6316u, 0x6320u, 0x6321u})
        sized << ((index << 8) | 1);
    for (quint32 sub = 1; sub <= 8; ++sub)
        sized << ((0x6317u << 8) | sub);
    // A set swallows duplicates, so a key entered twice by mistake would go unnoticed without this
    // count: 4 + 2 + 4 + 8 = 18.
    QCOMPARE(withoutWizard.size(), 18);

    int wizard454 = 0;
    for (auto it = mSubs.cbegin(); it != mSubs.cend(); ++it) {
        const ObjectDataBase::SUBINDEX_DATA_T &data = it.value();
        // Splits the key again into index and sub-index, the reverse of the packing in checkSub,
        // so that a failure inside this long loop names the entry.
        const QString where = QStringLiteral("%1 sub-index %2").arg(hex(quint16(it.key() >> 8))).arg(it.key() & 0xFF);
        QVERIFY2(data.wizardsource == (withoutWizard.contains(it.key()) ? 0 : 454), qPrintable(where));
        wizard454 += data.wizardsource == 454 ? 1 : 0;
        QVERIFY2(data.changedbyuser == changed.contains(it.key()), qPrintable(where));
        QVERIFY2(data.size == (sized.contains(it.key()) ? 16u : 0u), qPrintable(where));
        if (sized.contains(it.key()))
            QCOMPARE(data.datatype, quint16(10));
        // Columns that have the same value throughout the template. No current values,
        // descriptions or refusal marks are expected, so a table that sets one of them needs an
        // exception here.
        QVERIFY2(data.category == 1 && data.currentvalue.isEmpty() && !data.managedbyqzt && !data.sharedlines
                     && !data.refuseread && !data.refusewrite && data.description.isEmpty(),
                 qPrintable(where));
    }
    // Closes the check on the exceptions: 352 - 18 = 334. An exception key that does not occur in
    // the template would pass the loop unseen but make this count too high.
    QCOMPARE(wizard454, 334);
}

// Hands over only the row number; the test slot fetches the row from the same static list. This
// spares a column for each field and the registration of the struct with Qt's type system. The
// index serves as the row name, so a single object can be run from the command line by its tag,
// such as objects:0x1018.
void TestEnergyBusTemplate::objects_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < objectRows().size(); ++i)
        QTest::newRow(qPrintable(hex(objectRows().at(i).index))) << i;
}

// Checks the object's own columns against its row. The sub-indices are compared as a whole list
// from 0 upward, so both a missing and an additional one fail, and gaps such as the missing 4 in
// 0x1811 are enforced.
void TestEnergyBusTemplate::objects()
{
    QFETCH(int, row);
    const ObjectRow &expected = objectRows().at(row);
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(mTemplate->getIndexData(0, expected.index, object));
    QCOMPARE(object.name, QString::fromLatin1(expected.name));
    QCOMPARE(object.objecttype, expected.code);
    QCOMPARE(object.device_class, QString::fromLatin1(expected.deviceClass));
    QCOMPARE(object.fwsupported, expected.perDevice);
    QVERIFY(object.description.isEmpty());
    QCOMPARE(mTemplate->getSubIndices(0, expected.index, 0), expected.subs);
}

void TestEnergyBusTemplate::classes_data()
{
    QTest::addColumn<int>("row");
    // A class name with no characters would give a row without a readable name, so the first
    // character is tested and the tag "empty" takes its place.
    for (int i = 0; i < classRows().size(); ++i)
        QTest::newRow(*classRows().at(i).deviceClass ? classRows().at(i).deviceClass : "empty") << i;
}

// Runs the builder's own selection, classList, on the template, so this test covers the code that
// picks the objects for a device kind as well as the stored classes.
void TestEnergyBusTemplate::classes()
{
    QFETCH(int, row);
    const ClassRow &expected = classRows().at(row);
    const QList<quint16> list = EnergyBusBuilder::classList(mTemplate, QString::fromLatin1(expected.deviceClass));
    QCOMPARE(list, expected.objects);
    // The flagged objects are gathered in list order, so the comparison with perDevice checks the
    // sequence as well as the membership.
    QList<quint16> flagged;
    for (const quint16 index : list) {
        ObjectDataBase::INDEX_DATA_T object;
        mTemplate->getIndexData(0, index, object);
        if (object.fwsupported)
            flagged.append(index);
    }
    QCOMPARE(flagged, expected.perDevice);
}

void TestEnergyBusTemplate::modelEntries_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < modelRows().size(); ++i)
        QTest::newRow(qPrintable(hex(modelRows().at(i).index))) << i;
}

// Checks the pattern entry of a per-device object and then its sub-index 0. Only the columns
// listed in the row and the implementation are compared here; wizard source, size and the like are
// left to sizesAndColumns.
void TestEnergyBusTemplate::modelEntries()
{
    QFETCH(int, row);
    const ModelRow &expected = modelRows().at(row);
    // 0x6080 and 0x6081 are plain variables with sub-index 0 only, so their model entry is there
    // and they have no count entry. In the other rows the model entry is sub-index 1.
    const bool isVariable = expected.index == 0x6080 || expected.index == 0x6081;
    const quint8 sub = isVariable ? 0 : 1;
    checkSub(expected.index, sub, QString::fromLatin1(expected.name), expected.type,
             QString::fromLatin1(expected.access), QString::fromLatin1(expected.value));
    const ObjectDataBase::SUBINDEX_DATA_T &model = mSubs[(quint32(expected.index) << 8) | sub];
    // Compared as a number, so the notation of the stored mapping does not matter. A text that is
    // no number would read as 0 and be noticed only in rows that expect another value.
    QCOMPARE(quint32(model.pdomapping.toUInt()), expected.mapping);
    QCOMPARE(model.varname, QString::fromLatin1(expected.varname));
    // These two are the exceptions with implementation 1; the other model entries have 2. A new
    // per-device object with another implementation must be added to this condition.
    const bool kindOne = expected.index == 0x600D || expected.index == 0x60A0;
    QCOMPARE(model.implementation, quint8(kindOne ? 1 : 2));
    if (!isVariable) {
        // The template describes a single device, so the highest sub-index is "1". 0x6003 alone
        // words the name of this entry differently.
        checkSub(expected.index, 0,
                 expected.index == 0x6003 ? QStringLiteral("number of virtual devices") : QString::fromLatin1(Highest),
                 5, QStringLiteral("ro"), QStringLiteral("1"));
    }
}

void TestEnergyBusTemplate::transmitPatterns_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < transmitRows().size(); ++i)
        QTest::newRow(qPrintable(hex(transmitRows().at(i).index))) << i;
}

// Follows one transmit PDO through both of its objects: first the communication parameters with
// their optional entries, then the mapping object that belongs to it. The class must be the same
// on both sides, since objects are selected by class and a PDO would otherwise lose its mapping.
void TestEnergyBusTemplate::transmitPatterns()
{
    QFETCH(int, row);
    const TransmitRow &expected = transmitRows().at(row);
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(mTemplate->getIndexData(0, expected.index, object));
    QCOMPARE(object.device_class, QString::fromLatin1(expected.deviceClass));
    QCOMPARE(mTemplate->getSubIndices(0, expected.index, 0), expected.subs);
    // Sub-index 0 holds the highest sub-index and not the number of entries. These two objects end
    // at 5; the battery objects lack sub-index 4 but still end at 6, so they give "6".
    const bool five = expected.index == 0x1821 || expected.index == 0x1847;
    checkSub(expected.index, 0, QString::fromLatin1(Highest), 5, QStringLiteral("ro"),
             five ? QStringLiteral("5") : QStringLiteral("6"));
    checkSub(expected.index, 1, QStringLiteral("COB ID"), 7, QStringLiteral("ro"), QString::fromLatin1(expected.cobId));
    checkSub(expected.index, 2, QStringLiteral("Transmission Type"), 5, QStringLiteral("ro"),
             QString::fromLatin1(expected.transmissionType));
    checkSub(expected.index, 3, QStringLiteral("Inhibit Time"), 6, QStringLiteral("ro"),
             QString::fromLatin1(expected.inhibitTime));
    checkSub(expected.index, 5, QStringLiteral("Event Timer"), 6, QStringLiteral("ro"),
             QString::fromLatin1(expected.eventTimer));
    // Sub-indices 4 and 6 do not exist in each PDO. They are checked only where the row lists
    // them; their absence elsewhere is covered by the list comparison above.
    if (expected.subs.contains(4))
        checkSub(expected.index, 4, QStringLiteral("Compatibility Entry"), 5, QStringLiteral("ro"), QString());
    if (expected.subs.contains(6))
        checkSub(expected.index, 6, QStringLiteral("SYNC start value"), 5, QStringLiteral("ro"), QStringLiteral("0"));

    // The mapping object: its class, the number of entries and the entries.
    QCOMPARE(expected.mapping, quint16(expected.index + 0x200));
    ObjectDataBase::INDEX_DATA_T mapping;
    QVERIFY(mTemplate->getIndexData(0, expected.mapping, mapping));
    QCOMPARE(mapping.device_class, QString::fromLatin1(expected.deviceClass));
    // Asks from sub-index 1 upward to leave out the count entry, which the next line compares
    // separately. Both must agree with the number of listed entries.
    QCOMPARE(mTemplate->getSubIndices(0, expected.mapping, 1).size(), expected.entries.size());
    QCOMPARE(mTemplate->getSubIndexValue(0, expected.mapping, 0), QString::number(expected.entries.size()));
    for (int i = 0; i < expected.entries.size(); ++i) {
        // Only 0x1A21 numbers its entry names, as in "Mapping Entry 1"; in the other mapping
        // objects all entries carry the same text.
        const QString name = expected.mapping == 0x1A21 ? QStringLiteral("Mapping Entry %1").arg(i + 1)
                                                        : QStringLiteral("PDO Mapping Entry");
        checkSub(expected.mapping, quint8(i + 1), name, 7, QStringLiteral("ro"), expected.entries.at(i));
    }
}

void TestEnergyBusTemplate::fixedEntries_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < communicationRows().size(); ++i) {
        const SubRow &r = communicationRows().at(i);
        // Index and sub-index together form the row name, such as "0x1016/2", because several rows
        // share an index.
        QTest::addRow("%s/%d", qPrintable(hex(r.index)), r.sub) << i;
    }
}

// Adds to the shared columns the limits, the mapping and the implementation of the communication
// entries. The limits are compared as decimal text.
void TestEnergyBusTemplate::fixedEntries()
{
    QFETCH(int, row);
    const SubRow &expected = communicationRows().at(row);
    checkSub(expected.index, expected.sub, QString::fromLatin1(expected.name), expected.type,
             QString::fromLatin1(expected.access), QString::fromLatin1(expected.value));
    const ObjectDataBase::SUBINDEX_DATA_T &data = mSubs[(quint32(expected.index) << 8) | expected.sub];
    // The SDO client's COB-IDs start at 128, its server node-id is 1 to 127;
    // everything else has the limits of its type.
    if (expected.index == 0x1280 && (expected.sub == 1 || expected.sub == 2)) {
        QCOMPARE(data.lowlimit, QStringLiteral("128"));
        QCOMPARE(data.uplimit, QStringLiteral("4294967295"));
    } else if (expected.index == 0x1280 && expected.sub == 3) {
        QCOMPARE(data.lowlimit, QStringLiteral("1"));
        QCOMPARE(data.uplimit, QStringLiteral("127"));
    } else {
        // An entry without limits of its own spans its data type: 255 for type 5, 65535 for type
        // 6, and the 32-bit maximum for the rest, which in communicationRows is type 7. A row of
        // another type would need its own branch.
        QCOMPARE(data.lowlimit, QStringLiteral("0"));
        QCOMPARE(data.uplimit, expected.type == 5 ? QStringLiteral("255")
                                : expected.type == 6 ? QStringLiteral("65535") : QStringLiteral("4294967295"));
    }
    // None of the communication entries may be mapped into a PDO or have an implementation other
    // than 0, so these two columns need no place in SubRow.
    QCOMPARE(quint32(data.pdomapping.toUInt()), 0u);
    QCOMPARE(data.implementation, quint8(0));
}

void TestEnergyBusTemplate::profileObjects_data()
{
    QTest::addColumn<int>("row");
    // Keeps the returned list in a local variable, so that it is built once for the loop and not
    // again for each access.
    const QList<ProfileSubRow> rows = profileRows();
    for (int i = 0; i < rows.size(); ++i)
        QTest::addRow("%s/%d", qPrintable(hex(rows.at(i).index)), rows.at(i).sub) << i;
}

void TestEnergyBusTemplate::profileObjects()
{
    QFETCH(int, row);
    // Copies the row on purpose: profileRows returns a temporary list, and a reference into it
    // would dangle after this statement. The other tables may be used by reference because their
    // lists are static.
    const ProfileSubRow expected = profileRows().at(row);
    checkSub(expected.index, expected.sub, QString::fromLatin1(expected.name), expected.type,
             QString::fromLatin1(expected.access), QString::fromLatin1(expected.value));
    const ObjectDataBase::SUBINDEX_DATA_T &data = mSubs[(quint32(expected.index) << 8) | expected.sub];
    QCOMPARE(quint32(data.pdomapping.toUInt()), expected.mapping);
    QCOMPARE(data.implementation, expected.implementation);
    QCOMPARE(data.varname, QString::fromLatin1(expected.varname));

    // These are the objects from 0x5FFF upward without the per-device flag.
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(mTemplate->getIndexData(0, expected.index, object));
    QVERIFY(!object.fwsupported);
}

// Each row names a fixture file, the exit code of the table tool and a part of its error output. A
// duplicate is reported with its address, for a sub-index together with the number of that
// sub-index.
void TestEnergyBusTemplate::toolRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("valid") << "valid.txt" << 0 << QString();
    QTest::newRow("unknown column") << "unknowncolumn.txt" << 1 << "unknown column \"category\"";
    QTest::newRow("duplicate object") << "duplicateobject.txt" << 1 << "duplicate address 0x1018";
    QTest::newRow("duplicate sub-index") << "duplicatesub.txt" << 1 << "duplicate address 0x1018 sub-index 2";
}

// Runs the real table tool as a separate process on one fixture. A refused table must give exit
// code 1, a message on standard error and no output file; the accepted one is opened again and its
// columns are read back.
void TestEnergyBusTemplate::toolRefuses()
{
    QFETCH(QString, table);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The directory and its contents are removed when the object goes out of scope, also when a
    // check returns early, so the rows never see each other's output.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.data"));
    QProcess tool;
    // Takes the table as the first argument and the file to write as the second. Both ZVX macros
    // have to be string literals: one is wrapped in QStringLiteral, the other is joined with "/"
    // by the preprocessor's literal concatenation.
    tool.start(QStringLiteral(ZVX_TEMPLATETABLE_PATH),
               {QStringLiteral(ZVX_TEST_DATA_DIR "/") + table, output});
    // Returns false on a timeout after 60 seconds and also when the tool could not be started, so
    // the exit code is read only from a process that has ended.
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    if (exitCode != 0) {
        // Looks for the message as a part of the output, which leaves the tool free to add a file
        // name or a line number around it.
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // A refusal must not leave a half-written database behind that a later build step could
        // pick up.
        QVERIFY(!QFile::exists(output));
        return;
    }
    // The valid fixture: both columns that the text form drops arrive.
    ObjectDataBase written;
    // The object was declared after dir and is therefore destroyed first, before the temporary
    // directory with its file is removed.
    QVERIFY(written.openDataBase(output, true));
    ObjectDataBase::SUBINDEX_DATA_T data;
    QVERIFY(written.getSubIndexData(0, 0x1018, 2, data));
    QCOMPARE(data.wizardsource, quint16(454));
    QVERIFY(data.changedbyuser);
    // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value.
    QCOMPARE(data.uplimit, QStringLiteral("4294967295"));
    // The exact list shows that the tool wrote the objects of the fixture and added none of its
    // own.
    QCOMPARE(written.getIndices(0, 0, 0xFFFF), (QList<quint16>{0x1000, 0x1018}));
}

// Starts only a core application, so this test runs without a display; nothing in it needs a
// window.
QTEST_GUILESS_MAIN(TestEnergyBusTemplate)
#include "tst_energybustemplate.moc"
