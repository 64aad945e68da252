// The CANopen stack settings page as built, read back from its widgets:
// tabs, tables, row keys, cells with their texts, tool tips and flags, the
// editor widgets the page puts into cells and the rows it hides; then how
// the page reads stored values into its boxes.

#include "canopenstacksettingsform.h"
#include "objectdatabase.h"
#include "screenshot.h"
#include "settingspagecycle.h"
#include "ui_canopenstacksettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Expected state of one table cell, matched by cells() against the QTableWidgetItem at the same
// place. The pointers refer to string literals, so a Cell owns nothing and can be copied freely.
// Editor widgets placed over cells are not described here; cellWidgets() checks those.
struct Cell
{
    // Object name of the QTableWidget, looked up through table(). A name that matches no table
    // stops the whole test program rather than failing one entry.
    const char *table;
    // Zero-based row. It is the table's real index, so hidden rows count too: row 23 of
    // tblOptional is hidden and still has its two entries.
    int row;
    // Zero-based column: 0 is the label side and 1 the value side. In tblIndications column 0
    // holds a value as well, and the row's label is its vertical header text.
    int column;
    // False means that item() must return null for this cell. The remaining fields are then not
    // compared, and the entries fill them with nullptr and 0. Having no item differs from having
    // an item with empty text, which is written as true with "".
    bool hasItem;
    // UTF-8 text compared character by character, so double blanks, trailing blanks and line
    // breaks count.
    const char *text;
    // nullptr stands for an item without a tool tip. HTML tool tips are compared as raw markup,
    // not as rendered text, so a changed style attribute or paragraph tag fails the test.
    const char *toolTip;
    // Qt::ItemFlags as a number: selectable 0x01, editable 0x02, drag 0x04, drop 0x08, user
    // checkable 0x10, enabled 0x20. The full set of a fresh QTableWidgetItem is 0x3f. Thus 0x20 is
    // a label that is enabled but cannot be selected or edited, 0x37 is the full set without drop,
    // and 0x00 is a cell that is shut altogether.
    int flags;
};

// Expected vertical header item of one row, matched by rowKeys(). In tblIndications these texts
// are visible as row labels; the other tables hide the vertical header, so there a difference
// shows up in this test but not on screen.
struct RowKey
{
    // Object name of the table, resolved in the same way as in Cell.
    const char *table;
    // Zero-based row. The pair of table and row identifies an entry, because header texts repeat:
    // "NodeId" stands at rows 0, 2 and 3 of tblOptional.
    int row;
    // Header text, compared exactly. Numeric texts need not equal the row index: row 6 of
    // tblServer carries "7", and row 13 carries "14".
    const char *text;
    // Tool tip of the header item, separate from the tool tips of the row's cells; nullptr means
    // none.
    const char *toolTip;
    // The item's "What's This" text, nullptr for none. One row has such a text: the node id row of
    // tblCANopenLine, with several spellings of the same term.
    const char *whatsThis;
};

// Every cell and row key of the form: text, tool tip and item flags.
const Cell Cells[] = {
    {"tblCANopenLine", 0, 0, true, "CANopen NMT functionality", "<html><head/><body><p>Configuration if the device is an NMT <span style=\" font-weight:600;\">slave</span> or an NMT <span style=\" font-weight:600;\">master</span>. Depending on this value the corresponding code is linked and initialized.</p></body></html>", 0x20},
    {"tblCANopenLine", 0, 1, false, nullptr, nullptr, 0},
    {"tblCANopenLine", 1, 0, true, "CANopen Default Node-ID", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body style=\" font-family:'Sans Serif'; font-size:9pt; font-weight:400; font-style:normal;\">\n<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><span style=\" font-family:'Ubuntu';\">NodeId of CANopen device; set by CO_NODE_IDS;  1-127 or 255.</span></p></body></html>", 0x20},
    {"tblCANopenLine", 1, 1, true, "16", "<html><head/><body><p>1-127 or 255.</p><p><br/></p><p>Use comma separated values for multi line or multi-protocol devices.</p><p>E.g. 10,4 or 111,0 if the 2nd lines e.g. uses J1939.</p></body></html>", 0x3f},
    {"tblCANopenLine", 2, 0, true, "CANopen Node-ID function", "<html><head/><body><p>Specify a function name without parantheses or a valid function pointer. Sets CO_NODE_ID_FUNCTIONS. </p></body></html>", 0x20},
    {"tblCANopenLine", 2, 1, true, "", "Specify a function name without parantheses or a valid function pointer.", 0x3f},
    {"tblCANopenLine", 3, 0, true, "Overwrite pre-defined connection set", "Generates a function that can be called in the load-indication function to overwrite the pre-defined connection set by user-defined COB-Ids as defined in the tool.", 0x20},
    {"tblCANopenLine", 3, 1, false, nullptr, nullptr, 0},
    {"tblCANopen", 0, 0, true, "application header file(s) ", "name of header files containing external declarations of application variables used in the object dictionary, space-separeted", 0x20},
    {"tblCANopen", 0, 1, true, "", nullptr, 0x3f},
    {"tblCANopen", 1, 0, true, "Sorted COB List", "CO_SORTED_COB_LIST - A sorted COB list improves execution speed if a larger number of COB-IDs are used, but it increases RAM usage.", 0x3f},
    {"tblCANopen", 1, 1, false, nullptr, nullptr, 0},
    {"tblCANopen", 2, 0, true, "Only one COB for HB Consumer", "CO_ONE_HB_CONSUMER_COB - Use only 1 COB to handle all Heartbeat consumers.", 0x3f},
    {"tblCANopen", 2, 1, false, nullptr, nullptr, 0},
    {"tblOptional", 0, 0, true, "LSS (Layer Setting Services) supported", "The LSS service allows to configure node-id and bitrate via CANopen.", 0x20},
    {"tblOptional", 0, 1, true, "", "<html><head/><body><p>The LSS service allows to configure node-id and bitrate via CANopen.</p><p>Sets CO_LSS_SUPPORTED.</p></body></html>", 0x3f},
    {"tblOptional", 1, 0, true, "LSS (Layer Setting Services) Inquiry services supported", nullptr, 0x3f},
    {"tblOptional", 1, 1, true, "", "<html><head/><body><p>Enables additional LSS Inquiry services. </p><p>Sets CO_LSS_INQUIRY_SERVICES.</p></body></html>", 0x3f},
    {"tblOptional", 2, 0, true, "Sleep Mode Support", nullptr, 0x20},
    {"tblOptional", 2, 1, true, "0", nullptr, 0x3f},
    {"tblOptional", 3, 0, true, "Sleep Mode Waiting Time (ms)", nullptr, 0x20},
    {"tblOptional", 3, 1, true, "500", "<html><head/><body><p>Sets the sleep waiting time in ms. Sets CO_SLEEP_WAITTIME.</p></body></html>", 0x37},
    {"tblOptional", 4, 0, true, "SDO Block Transfer supported", "SDO Block transfer is an optional service which enables a faster transfer of large data. ", 0x3f},
    {"tblOptional", 4, 1, true, "", "<html><head/><body><p>Enables a more efficient SDO protocol for faster transfer of larger data by SDO. Sets CO_SDO_BLOCK.</p></body></html>", 0x3f},
    {"tblOptional", 5, 0, true, "SDO Block Transfer Block Size", "Number of CAN messages for a block (1..127)", 0x3f},
    {"tblOptional", 5, 1, true, "20", "<html><head/><body><p>Number of CAN messages for a block (1..127).</p><p>Sets CO_SDO_BLOCK_SIZE.</p></body></html>", 0x3f},
    {"tblOptional", 6, 0, true, "SDO Block Transfer use for data  of [n] bytes or larger", "Use block transfer for data larger than the given number of bytes.", 0x3f},
    {"tblOptional", 6, 1, true, "60", "<html><head/><body><p>Threshold in byte to choose SDO block transfer.</p><p>Sets CO_SDO_BLOCK_MIN_SIZE.</p></body></html>", 0x3f},
    {"tblOptional", 7, 0, true, "SDO Block Transfer CRC Support", "Use CRC check for transfered data", 0x3f},
    {"tblOptional", 7, 1, true, "", "<html><head/><body><p>Use CRC check for transfered data</p><p>Sets CO_SDO_BLOCK_CRC.</p></body></html>", 0x3f},
    {"tblOptional", 8, 0, true, "SDO Client Queue Support", "CO_SDO_QUEUE", 0x3f},
    {"tblOptional", 8, 1, true, "", "<html><head/><body><p>Enable SDO Client queue feature to request multipe SDO client accesses from application at same time.</p><p>Sets CO_SDO_QUEUE.</p></body></html>", 0x3f},
    {"tblOptional", 9, 0, true, "SDO Client Queue Length", "CO_SDO_QUEUE_LEN", 0x3f},
    {"tblOptional", 9, 1, true, "", "<html><head/><body><p>Length of SDO Client queue (number of requests)</p><p>Sets CO_SDO_QUEUE_LEN.</p></body></html>", 0x37},
    {"tblOptional", 10, 0, true, "SDO Client Queue internal access supported", nullptr, 0x3f},
    {"tblOptional", 10, 1, true, "", "<html><head/><body><p>Sets CO_SDOQUEUE_INTERNAL_ACCESS.</p></body></html>", 0x3f},
    {"tblOptional", 11, 0, true, "SDO Limit Check (at SDO Server write access)", "CO_CONFIG_CHECK_LIMITS", 0x3f},
    {"tblOptional", 11, 1, true, "0", "<html><head/><body><p>Enable limit check at SDO write access to local object dictionary.Sets CO_CONFIG_LIMIT_CHECK.</p></body></html>", 0x3f},
    {"tblOptional", 12, 0, true, "SDO Domain Indication Size (at SDO server read/write access)", nullptr, 0x3f},
    {"tblOptional", 12, 1, true, "", "<html><head/><body><p>SDO Server Domain Indication Size : Number of messages for indication of part of SDO read/write transfer (server side). N.B. This settings defines <span style=\" font-weight:600;\">number of messages</span>. The size in byte will be 7 times this number.</p><p>Sets CO_SSDO_DOMAIN_CNT.</p></body></html>", 0x3f},
    {"tblOptional", 13, 0, true, "SDO Client Domain Write with special callback for partial data provision", "CO_EVENT_CSDO_DOMAIN_WRITE", 0x3f},
    {"tblOptional", 13, 1, false, nullptr, nullptr, 0},
    {"tblOptional", 14, 0, true, "Routing for Emergency supported (CiA 302-7)", nullptr, 0x20},
    {"tblOptional", 14, 1, true, "", "<html><head/><body><p>Sets CO_EMCY_NETWORKING.</p></body></html>", 0x3f},
    {"tblOptional", 15, 0, true, "Routing for SDO supported (CiA 302-7)", nullptr, 0x20},
    {"tblOptional", 15, 1, true, "", "<html><head/><body><p>Sets CO_SDO_NETWORKING.</p></body></html>", 0x3f},
    {"tblOptional", 16, 0, true, "NMT Bootup Manager supported (CiA 302-2)", nullptr, 0x3f},
    {"tblOptional", 16, 1, true, "", "<html><head/><body><p>Sets CO_BOOTUP_MANAGER.</p></body></html>", 0x3f},
    {"tblOptional", 17, 0, true, "Configuration Manager supported (CiA 302-2)", nullptr, 0x3f},
    {"tblOptional", 17, 1, true, "", "<html><head/><body><p>Sets CO_CFG_MANAGER.</p></body></html>", 0x3f},
    {"tblOptional", 18, 0, true, "SDO Split Indication supported", nullptr, 0x3f},
    {"tblOptional", 18, 1, true, "", "<html><head/><body><p>Sets CO_SDO_SPLIT_INDICATION.</p></body></html>", 0x3f},
    {"tblOptional", 19, 0, true, "SRDO Loop Counter", "SRDO for CANopen, SDG for J1939", 0x34},
    {"tblOptional", 19, 1, true, "10", "The SRDO_LOOP_COUNTER defines, how many srdo timer interrupts are allowed  until main loop has to be called.\n", 0x3f},
    {"tblOptional", 20, 0, true, "SRDO  Timer Interval in µs", "SRDO for CANopen, SDG for J1939", 0x3f},
    {"tblOptional", 20, 1, true, "", "CO_SRDO_TIMER_INTERVAL (interval of separate SRDO time in µs)", 0x3f},
    {"tblOptional", 21, 0, true, "Dynamic Object Dictionary supported", "A dynamic object dictionary requires malloc() on the target system.", 0x34},
    {"tblOptional", 21, 1, true, "", "<html><head/><body><p>Sets CO_DYNAMIC_OBJDIC.</p></body></html>", 0x3f},
    {"tblOptional", 22, 0, true, "Bitwise PDO Mapping", nullptr, 0x3d},
    {"tblOptional", 22, 1, true, "", "CO_PDO_BIT_MAPPING", 0x3f},
    {"tblOptional", 23, 0, true, "ISO-TP Connection Count", "ISO-TP is a transport protocol defined in ISO 15765-2. It may be used optionally.", 0x3d},
    {"tblOptional", 23, 1, true, "", "<html><head/><body><p>Number of ISO-TP connections. 0 (or empty) to disable ISO-TP functionality. Sets ISOTP_CONNECTION_CNT.</p></body></html>", 0x3f},
    {"tblOptional", 24, 0, true, "ID Negotiation supported", nullptr, 0x3f},
    {"tblOptional", 24, 1, true, "", "<html><head/><body><p>Sets CO_IDNEGO_SUPPORTED.</p></body></html>", 0x3f},
    {"tblOptional", 25, 0, true, "0x1010 auto-store handled by application", nullptr, 0x3d},
    {"tblOptional", 25, 1, true, "", "<html><head/><body><p>Set the #define CO_AUTO_STORE_HANDLED_BY_APPLICATION.</p><p>It means that the 0x1010 auto-store feature can be used, but it is handled by the application.</p><p><br/>If this setting is activated, the values of 0x1010 may be set to 'auto-store' but the application itself needs to implement the functionality.</p></body></html>", 0x3f},
    {"tblOptional", 26, 0, true, "Max. Slave Assignment Count", nullptr, 0x3f},
    {"tblOptional", 26, 1, true, "19", "<html><head/><body><p>Max. number of slave assigment count if smaller than number of subindices of object 0x1F81. </p><p><br/></p><p>(Only for NMT Bootup Manager and only reduced number of slave assigments shall be used.)</p></body></html>", 0x3f},
    {"tblIndications", 0, 0, true, "", "<html><head/><body><p>CO_EVENT_DYNAMIC_CAN</p></body></html>", 0x3f},
    {"tblIndications", 0, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 1, 0, true, "", "(same values as above)", 0x00},
    {"tblIndications", 1, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 2, 0, true, "", "CO_EVENT_DYNAMIC_SDO_SERVER_READ", 0x3f},
    {"tblIndications", 2, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 3, 0, true, "", "CO_EVENT_DYNAMIC_SDO_SERVER_WRITE", 0x3f},
    {"tblIndications", 3, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 4, 0, true, "", "CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE", 0x3f},
    {"tblIndications", 4, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 5, 0, true, "", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE", 0x3f},
    {"tblIndications", 5, 1, true, "", nullptr, 0x00},
    {"tblIndications", 6, 0, true, "", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ", 0x3f},
    {"tblIndications", 6, 1, true, "", nullptr, 0x00},
    {"tblIndications", 7, 0, true, "", "CO_EVENT_DYNAMIC_SDO_CLIENT_READ", 0x3f},
    {"tblIndications", 7, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 8, 0, true, "", "CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE", 0x3f},
    {"tblIndications", 8, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 9, 0, true, "", "CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER", 0x3f},
    {"tblIndications", 9, 1, true, "", nullptr, 0x00},
    {"tblIndications", 10, 0, true, "", "CO_EVENT_DYNAMIC_SRD", 0x3f},
    {"tblIndications", 10, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 11, 0, true, "", "This setting here is valid for the 3 settings below. CO_EVENT_DYNAMIC_PDO", 0x3f},
    {"tblIndications", 11, 1, true, "", nullptr, 0x00},
    {"tblIndications", 12, 0, true, "", nullptr, 0x00},
    {"tblIndications", 12, 1, true, "", "Function to be called with reception of asynchronous PDOs.", 0x3f},
    {"tblIndications", 13, 0, true, "", nullptr, 0x00},
    {"tblIndications", 13, 1, true, "", "Function to be called with reception of synchronous PDOs.", 0x3f},
    {"tblIndications", 14, 0, true, "", nullptr, 0x00},
    {"tblIndications", 14, 1, true, "", "Function to be called if RPDO monitoring expires.", 0x3f},
    {"tblIndications", 15, 0, true, "", "CO_EVENT_DYNAMIC_PDO_UPDATE", 0x37},
    {"tblIndications", 15, 1, true, "", nullptr, 0x34},
    {"tblIndications", 16, 0, true, "", "CO_EVENT_DYNAMIC_MPDO", 0x3f},
    {"tblIndications", 16, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 17, 0, true, "", "CO_EVENT_DYNAMIC_NMT", 0x3f},
    {"tblIndications", 17, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 18, 0, true, "", "CO_EVENT_DYNAMIC_ERRCTRL", 0x3f},
    {"tblIndications", 18, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 19, 0, true, "", "CO_EVENT_DYNAMIC_STORE", 0x3f},
    {"tblIndications", 19, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 20, 0, true, "", "CO_EVENT_DYNAMIC_GFC", 0x3f},
    {"tblIndications", 20, 1, true, "", nullptr, 0x00},
    {"tblIndications", 21, 0, true, "", "CO_EVENT_DYNAMIC_SYNC", 0x3f},
    {"tblIndications", 21, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 22, 0, true, "", "CO_EVENT_DYNAMIC_SYNC_FINISHED", 0x3f},
    {"tblIndications", 22, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 23, 0, true, "", "CO_EVENT_DYNAMIC_LED", 0x3f},
    {"tblIndications", 23, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 24, 0, true, "", nullptr, 0x3f},
    {"tblIndications", 24, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 25, 0, true, "", "CO_EVENT_DYNAMIC_EMCY", 0x3f},
    {"tblIndications", 25, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 26, 0, true, "", "CO_EVENT_DYNAMIC_EMCY_CONSUMER", 0x3f},
    {"tblIndications", 26, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 27, 0, true, "", "CO_EVENT_DYNAMIC_TIME", 0x3f},
    {"tblIndications", 27, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 28, 0, true, "", "CO_EVENT_DYNAMIC_LSS", 0x3f},
    {"tblIndications", 28, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 29, 0, true, "", "CO_EVENT_DYNAMIC_MANAGER", 0x3f},
    {"tblIndications", 29, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 30, 0, true, "", "CO_EVENT_DYNAMIC_CFG_MAN", 0x3f},
    {"tblIndications", 30, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 31, 0, true, "", "CO_EVENT_DYNAMIC_FLYMA", 0x3f},
    {"tblIndications", 31, 1, true, "", nullptr, 0x3f},
    {"tblIndications", 32, 0, true, "", "CO_EVENT_DYNAMIC_OBJECT_CHANGED", 0x3f},
    {"tblIndications", 32, 1, true, "", nullptr, 0x00},
    {"tblIndications", 33, 0, true, "", "Number of registered ISO-TP Server indication (callback) functions. ISOTP_EVENT_DYNAMIC_SERVER", 0x3f},
    {"tblIndications", 33, 1, true, "", nullptr, 0x00},
    {"tblIndications", 34, 0, true, "", "Number of registered ISO-TP Client indication (callback) functions. Sets ISOTP_EVENT_DYNAMIC_CLIENT.", 0x3f},
    {"tblIndications", 34, 1, true, "", nullptr, 0x00},
    {"tblIndications", 35, 0, true, "", "CO_EVENT_DYNAMIC_IDNEGO", 0x3f},
    {"tblIndications", 35, 1, true, "", nullptr, 0x00},
    {"tblServer", 0, 0, true, "USDO Server Connection count", "CO_USDO_SERVER_MAX_CON", 0x21},
    {"tblServer", 0, 1, true, "5", nullptr, 0x3f},
    {"tblServer", 1, 0, true, "USDO Server READ Indication Dynamic count", "CO_EVENT_DYNAMIC_USDO_SERVER_READ\n", 0x21},
    {"tblServer", 1, 1, true, "1", nullptr, 0x3f},
    {"tblServer", 2, 0, true, "USDO Server READ Indication Staticfunction name", "CO_EVENT_STATIC_USDO_SERVER_READ", 0x21},
    {"tblServer", 2, 1, true, "", nullptr, 0x3f},
    {"tblServer", 3, 0, true, "USDO Server READ Finished Indication Dynamic count", "CO_EVENT_DYNAMIC_SUSDO_READ_FINISHED", 0x21},
    {"tblServer", 3, 1, true, "1", nullptr, 0x3f},
    {"tblServer", 4, 0, true, "USDO Server READ Finished Indication Static function name", nullptr, 0x29},
    {"tblServer", 4, 1, true, "", nullptr, 0x3f},
    {"tblServer", 5, 0, true, "USDO Server WRITE Indication Dynamic count", "CO_EVENT_DYNAMIC_USDO_SERVER_WRITE", 0x21},
    {"tblServer", 5, 1, true, "1", nullptr, 0x3f},
    {"tblServer", 6, 0, true, "USDO Server WRITE Indication Static  function name", "CO_EVENT_STATIC_USDO_SERVER_WRITE", 0x3f},
    {"tblServer", 6, 1, true, "", nullptr, 0x3f},
    {"tblServer", 7, 0, true, "USDO Server CHECK WRITE Indication Dynamic count", "CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE", 0x21},
    {"tblServer", 7, 1, true, "1", nullptr, 0x3f},
    {"tblServer", 8, 0, true, "USDO Server CHECK WRITE Indication Static function name", "CO_EVENT_STATIC_USDO_SERVER_CHECK_WRITE", 0x21},
    {"tblServer", 8, 1, true, "", nullptr, 0x3f},
    {"tblServer", 9, 0, true, "USDO Domain Indication Size in CAN FD messages (60 bytes per message)", "CO_SUSDO_DOMAIN_CNT", 0x21},
    {"tblServer", 9, 1, true, "", nullptr, 0x3f},
    {"tblServer", 10, 0, true, "USDO Server DOMAIN READ Indication Dynamic count", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_READ", 0x21},
    {"tblServer", 10, 1, true, "", nullptr, 0x3f},
    {"tblServer", 11, 0, true, "USDO Server DOMAIN READ Indication Static function name", "CO_EVENT_STATIC_SUSDO_DOMAIN_READ", 0x21},
    {"tblServer", 11, 1, true, "", nullptr, 0x3f},
    {"tblServer", 12, 0, true, "USDO Server DOMAIN WRITE Indication Dynamic count", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE", 0x21},
    {"tblServer", 12, 1, true, "", nullptr, 0x3f},
    {"tblServer", 13, 0, true, "USDO Server DOMAIN WRITE Indication Static function name", "CO_EVENT_STATIC_SUSDO_DOMAIN_WRITE", 0x21},
    {"tblServer", 13, 1, true, "", nullptr, 0x3f},
    {"tblClient", 0, 0, true, "USDO Client Connection Count", "CO_USDO_CLIENT_MAX_CON", 0x21},
    {"tblClient", 0, 1, true, "", nullptr, 0x3f},
    {"tblClient", 1, 0, true, "USDO Client READ Indication Dynamic count", "CO_EVENT_DYNAMIC_USDO_CLIENT_READ", 0x21},
    {"tblClient", 1, 1, true, "", nullptr, 0x3f},
    {"tblClient", 2, 0, true, "USDO Client READ Indication Static function name", "CO_EVENT_STATIC_CUSDO_CLIENT_READ", 0x21},
    {"tblClient", 2, 1, true, "", nullptr, 0x3f},
    {"tblClient", 3, 0, true, "USDO Client WRITE Indication Dynamic count", "CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE", 0x21},
    {"tblClient", 3, 1, true, "", nullptr, 0x3f},
    {"tblClient", 4, 0, true, "USDO Client WRITE Indication Static function name", "CO_EVENT_STATIC_CUSDO_CLIENT_WRITE", 0x21},
    {"tblClient", 4, 1, true, "", nullptr, 0x3f},
    {"tblClient", 5, 0, true, "USDO Domain Indication Size in CAN FD messages (60 bytes per message)", nullptr, 0x21},
    {"tblClient", 5, 1, true, "", nullptr, 0x3f},
    {"tblClient", 6, 0, true, "USDO Client DOMAIN READ Indication Dynamic count", nullptr, 0x21},
    {"tblClient", 6, 1, true, "", "USDO Client DOMAIN READ Indication Dynamic Count", 0x3f},
    {"tblClient", 7, 0, true, "USDO Client DOMAIN READ Indication Static function name", "CO_EVENT_STATIC_CUSDO_DOMAIN_READ", 0x21},
    {"tblClient", 7, 1, true, "", nullptr, 0x3f},
    {"tblClient", 8, 0, true, "USDO Client DOMAIN WRITE Indication Dynamic count", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_WRITE", 0x3f},
    {"tblClient", 8, 1, true, "", nullptr, 0x3f},
    {"tblClient", 9, 0, true, "USDO Client DOMAIN WRITE Indication Static function name", nullptr, 0x3f},
    {"tblClient", 9, 1, true, "", "CO_EVENT_STATIC_CUSDO_DOMAIN_WRITE", 0x3f},
};
// One entry per table row, 94 in all, where Cells has 188 entries for the same rows times two
// columns. A row inserted into a table shifts the index of all later rows, so both arrays, the row
// counts in frame() and the position strings in cellWidgets() have to be changed together.
const RowKey RowKeys[] = {
    {"tblCANopenLine", 0, "uk", nullptr, nullptr},
    {"tblCANopenLine", 1, "NodeId", nullptr, "nodeid node-id node id"},
    {"tblCANopenLine", 2, "Node ID F", nullptr, nullptr},
    {"tblCANopenLine", 3, "Overwrite", nullptr, nullptr},
    {"tblCANopen", 0, "Neue Zeile", nullptr, nullptr},
    {"tblCANopen", 1, "SortedCOB", nullptr, nullptr},
    {"tblCANopen", 2, "OnlyOneHB", nullptr, nullptr},
    {"tblOptional", 0, "NodeId", nullptr, nullptr},
    {"tblOptional", 1, "LSS Inquiry", nullptr, nullptr},
    {"tblOptional", 2, "NodeId", nullptr, nullptr},
    {"tblOptional", 3, "NodeId", nullptr, nullptr},
    {"tblOptional", 4, "SDO Block", nullptr, nullptr},
    {"tblOptional", 5, "Neue Zeile", nullptr, nullptr},
    {"tblOptional", 6, "Neue Zeile", nullptr, nullptr},
    {"tblOptional", 7, "Neue Zeile", nullptr, nullptr},
    {"tblOptional", 8, "SDO QUEE", nullptr, nullptr},
    {"tblOptional", 9, "Neue Zeile", nullptr, nullptr},
    {"tblOptional", 10, "SDO Queue internal access", nullptr, nullptr},
    {"tblOptional", 11, "limit", nullptr, nullptr},
    {"tblOptional", 12, "SDO Domain Ind Size", nullptr, nullptr},
    {"tblOptional", 13, "SDO Client Special Callback", nullptr, nullptr},
    {"tblOptional", 14, "SDO networking", nullptr, nullptr},
    {"tblOptional", 15, "emcy networking", nullptr, nullptr},
    {"tblOptional", 16, "bootup manager", nullptr, nullptr},
    {"tblOptional", 17, "config manager", nullptr, nullptr},
    {"tblOptional", 18, "sdo split indici", nullptr, nullptr},
    {"tblOptional", 19, "srdo loop", nullptr, nullptr},
    {"tblOptional", 20, "SRDO Timer", nullptr, nullptr},
    {"tblOptional", 21, "dynod", nullptr, nullptr},
    {"tblOptional", 22, "bitweise", "CO_PDO_BIT_MAPPING", nullptr},
    {"tblOptional", 23, "ISO-TP", nullptr, nullptr},
    {"tblOptional", 24, "IdNego", nullptr, nullptr},
    {"tblOptional", 25, "Application Auto Store", nullptr, nullptr},
    {"tblOptional", 26, "Max Slave Assignment", nullptr, nullptr},
    {"tblIndications", 0, "CAN Event", nullptr, nullptr},
    {"tblIndications", 1, "Communication Event", nullptr, nullptr},
    {"tblIndications", 2, "SDO Server Read", nullptr, nullptr},
    {"tblIndications", 3, "SDO Server Write ", nullptr, nullptr},
    {"tblIndications", 4, "SDO Server Check Write", nullptr, nullptr},
    {"tblIndications", 5, "SDO Server Domain Write", "Enable indication function(s)/callback(s) that are called after a part of a domain is transferred.", nullptr},
    {"tblIndications", 6, "SDO Server Domain Read", "Enable indication function(s)/callback(s) that are called after a part of a domain is transferred.", nullptr},
    {"tblIndications", 7, "SDO Client Read ", nullptr, nullptr},
    {"tblIndications", 8, "SDO Client Write", nullptr, nullptr},
    {"tblIndications", 9, "SDO Network Client Event", nullptr, nullptr},
    {"tblIndications", 10, "SDO Requesting Device (SRD) event", nullptr, nullptr},
    {"tblIndications", 11, "PDO Event", nullptr, nullptr},
    {"tblIndications", 12, "PDO Event (asynchronous)", nullptr, nullptr},
    {"tblIndications", 13, "PDO Event (synchronous)", nullptr, nullptr},
    {"tblIndications", 14, "PDO RPDO Timeout Event", nullptr, nullptr},
    {"tblIndications", 15, "PDO Update Event", nullptr, nullptr},
    {"tblIndications", 16, "MPDO Event", nullptr, nullptr},
    {"tblIndications", 17, "NMT Event", nullptr, nullptr},
    {"tblIndications", 18, "NMT Error Control Event", nullptr, nullptr},
    {"tblIndications", 19, "Store/Restore/LOAD Event", nullptr, nullptr},
    {"tblIndications", 20, "GFC Event", nullptr, nullptr},
    {"tblIndications", 21, "SYNC Event", nullptr, nullptr},
    {"tblIndications", 22, "SYNC Event finished", nullptr, nullptr},
    {"tblIndications", 23, "LED Red Event", nullptr, nullptr},
    {"tblIndications", 24, "LED Green Event", nullptr, nullptr},
    {"tblIndications", 25, "Emergency Producer Event", nullptr, nullptr},
    {"tblIndications", 26, "Emergency Consumer Event", nullptr, nullptr},
    {"tblIndications", 27, "Time Stamp Consumer Event", nullptr, nullptr},
    {"tblIndications", 28, "LSS Event", nullptr, nullptr},
    {"tblIndications", 29, "NMT Bootup Manager Event", nullptr, nullptr},
    {"tblIndications", 30, "Configuration Manager Event", nullptr, nullptr},
    {"tblIndications", 31, "Flying Master Event", nullptr, nullptr},
    {"tblIndications", 32, "Object Changed Event", nullptr, nullptr},
    {"tblIndications", 33, "ISO-TP Server Event", nullptr, nullptr},
    {"tblIndications", 34, "ISO-TP Client Event", nullptr, nullptr},
    {"tblIndications", 35, "ID Negotiation Event", nullptr, nullptr},
    {"tblServer", 0, "CO_USDO_SERVER_MAX_CON", nullptr, nullptr},
    {"tblServer", 1, "1", nullptr, nullptr},
    {"tblServer", 2, "2", nullptr, nullptr},
    {"tblServer", 3, "3", nullptr, nullptr},
    {"tblServer", 4, "4", nullptr, nullptr},
    {"tblServer", 5, "5", nullptr, nullptr},
    {"tblServer", 6, "7", nullptr, nullptr},
    {"tblServer", 7, "8", nullptr, nullptr},
    {"tblServer", 8, "Neue Zeile", nullptr, nullptr},
    {"tblServer", 9, "9", nullptr, nullptr},
    {"tblServer", 10, "10", nullptr, nullptr},
    {"tblServer", 11, "11", nullptr, nullptr},
    {"tblServer", 12, "12", nullptr, nullptr},
    {"tblServer", 13, "14", nullptr, nullptr},
    {"tblClient", 0, "Neue Zeile", nullptr, nullptr},
    {"tblClient", 1, "1", nullptr, nullptr},
    {"tblClient", 2, "2", nullptr, nullptr},
    {"tblClient", 3, "3", nullptr, nullptr},
    {"tblClient", 4, "4", nullptr, nullptr},
    {"tblClient", 5, "5", nullptr, nullptr},
    {"tblClient", 6, "6", nullptr, nullptr},
    {"tblClient", 7, "8", nullptr, nullptr},
    {"tblClient", 8, "Neue Zeile", nullptr, nullptr},
    {"tblClient", 9, "Neue Zeile", nullptr, nullptr},
};

// Turns an expected literal into a QString for comparison. A null pointer becomes a null QString,
// and QString's == treats null and empty as equal, so nullptr and "" in the arrays both match an
// item whose text is empty. Decoding as UTF-8 is needed for labels such as "Timer Interval in µs".
QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Finds a descendant of the page by type and object name at any depth. The result is never null,
// so callers dereference it without a check. The widget still belongs to the page, and the pointer
// must not be used after the page is gone.
template <class T> T *child(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    // qFatal ends the program, so a renamed widget also stops the tests that would follow. QVERIFY
    // cannot be used here, because on failure it executes a bare return, which does not compile in
    // a function that returns a pointer.
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Shorthand for the widget type that most checks need. It searches the page anew on every call,
// including once per entry in the loops over Cells and RowKeys.
QTableWidget *table(QWidget *page, const char *name)
{
    return child<QTableWidget>(page, name);
}

// The kind of editor widget in a value cell: 'c' check box, 'm' combo box,
// '-' none.
char widgetKind(QTableWidget *t, int row)
{
    // Null when no widget was set for the cell. qobject_cast accepts null and gives null back, so
    // an empty cell passes both casts and ends at '-'.
    QWidget *w = t->cellWidget(row, 1);
    if (qobject_cast<QCheckBox *>(w))
        return 'c';
    if (qobject_cast<QComboBox *>(w))
        return 'm';
    // A widget that is neither a check box nor a combo box yields '?'. None of the expected
    // strings contains that character, so an unforeseen editor type makes the comparison fail
    // instead of passing as an empty cell.
    return w ? '?' : '-';
}

} // namespace

// Qt Test runs the private slots one after another in the order of declaration. They share no
// members: each test builds its own page, so a value set in one cannot reach the next. The first
// four look at a page that has no project database attached; readers() attaches one.
class TestCANopenStackSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    // Covers what belongs to no single cell: tab order, labels, group boxes, table geometry,
    // column headers and hidden rows.
    void frame();
    // Compares the items listed in Cells. It relies on frame() for the row and column counts, as
    // it visits just the listed positions.
    void cells();
    // Compares the vertical header items listed in RowKeys.
    void rowKeys();
    // Checks which value cells carry an editor widget, then the entries of the two combo boxes.
    void cellWidgets();
    // Supplies the rows for readers(). Qt Test pairs the two by name, so renaming one of them
    // without the other leaves readers() without its data.
    void readers_data();
    // Runs once per data row, each time with a fresh database and page.
    void readers();
    // Produces pictures and asserts nothing itself.
    void screenshots();
};

// Compares the generated form on a bare widget with the finished page, then reads the fixed parts
// of the page from the outside in. A failing QCOMPARE or QVERIFY leaves the function at once, so
// later checks are not reached and the first difference has to be cleared before others become
// visible.
void TestCANopenStackSettingsForm::frame()
{
    // The form alone leaves the indication tab current; the page the first.
    {
        // The generated setupUi() runs on a plain QWidget, which shows the form's own values
        // before any code of the page class has run. The scope ends before the page is created, so
        // the two never exist side by side.
        QWidget bare;
        Ui_CANopenStackSettingsForm form;
        form.setupUi(&bare);
        // Index 2 is the tab titled "Indication functions". The page is expected at index 0 a few
        // lines below, so the start tab is a matter for the page class and does not depend on
        // which tab was last open when the form was saved.
        QCOMPARE(form.tabWidget->currentIndex(), 2);
        QCOMPARE(bare.objectName(), QStringLiteral("CANopenStackSettingsForm"));
        QCOMPARE(bare.size(), QSize(1089, 785));
        QCOMPARE(bare.windowTitle(), QStringLiteral("Form"));
    }
    // This page gets no database, so the states checked from here on come from construction alone.
    CANopenStackSettingsForm page(false);
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    QCOMPARE(tabs->currentIndex(), 0);
    // Object names in tab order. The numbers in them do not follow the position: the first tab is
    // "tab_2" and the last is plain "tab". Code that addresses a tab by index and code that uses
    // its name must be kept in step.
    const QStringList pages = {"tab_2", "tab_4", "tab_5", "tab"};
    const QStringList titles = {"basic CANopen Settings", "optional CANopen Services", "Indication functions",
                                "CANopen FD USDO Settings"};
    // Has to come before the loop: with fewer than four tabs widget(i) would return null and the
    // objectName() call would crash, whereas a failed count leaves the test here.
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        QCOMPARE(tabs->tabText(i), titles.at(i));
    }
    QCOMPARE(child<QLabel>(&page, "lblLineIndicator")->text(), QStringLiteral("line 0"));
    QCOMPARE(child<QLabel>(&page, "label_5")->text(), QStringLiteral("line-dependent settings"));
    QCOMPARE(child<QLabel>(&page, "label_6")->toolTip(),
             QStringLiteral("These settings below are the same for all CAN lines. "));
    QCOMPARE(child<QPushButton>(&page, "btnResetChanges")->text(), QStringLiteral("Reset Changes"));
    QCOMPARE(child<QPushButton>(&page, "btnImportSettings")->text(), QStringLiteral("Import Settings"));
    // Unchecked as built. That is not the state after a refresh: readers() expects the same box to
    // be checked when the database has no value for it, so the absent-key default comes from
    // reading, not from the form.
    auto *dynamic = child<QCheckBox>(&page, "cbDynamicIndication");
    QCOMPARE(dynamic->text(), QStringLiteral("Enable dynamic registration of indication functions"));
    QVERIFY(!dynamic->isChecked());
    // Both USDO groups can be switched and start switched off. An unchecked checkable QGroupBox
    // disables the widgets inside it, which is why the starting state matters for whether the
    // tables can be used.
    for (const char *name : {"gbServer", "gbClient"}) {
        auto *group = child<QGroupBox>(&page, name);
        QVERIFY(group->isCheckable());
        QVERIFY(!group->isChecked());
    }
    QCOMPARE(child<QGroupBox>(&page, "gbServer")->title(), QStringLiteral("USDO Server"));
    // The server table cannot be operated while its group is off. The flags in Cells still show
    // its items as enabled, because the widget's state and the item flags are independent of each
    // other.
    QVERIFY(!table(&page, "tblServer")->isEnabled());
    QVERIFY(table(&page, "tblCANopenLine")->toolTip().isEmpty());

    // Table properties that can differ between the six tables. What all of them share, such as two
    // columns and no sorting, is written directly into the loop.
    struct View
    {
        // Object name of the table; the remaining members are the values expected of it.
        const char *name;
        // Number of rows including hidden ones, e.g. 27 for tblOptional although row 23 is not
        // shown.
        int rows;
        // One value for both headers: the horizontal and the vertical one are either both shown or
        // both hidden.
        bool headers;
        // Whether every other row is drawn in a second background colour; tblClient is the one
        // table without it.
        bool alternating;
        // Default section size of the horizontal header in pixels. With two columns and a
        // stretched last section it sets the width of column 0, while column 1 takes what is left.
        int column0;
    };
    // The loop over Cells would not notice an added row, since it visits listed positions only.
    // These counts close that gap: 4 + 3 + 27 + 36 + 14 + 10 rows make 94, the number of entries
    // in RowKeys.
    for (const View &v : {View{"tblCANopenLine", 4, false, true, 220}, View{"tblCANopen", 3, false, true, 220},
                          View{"tblOptional", 27, false, true, 349}, View{"tblIndications", 36, true, true, 300},
                          View{"tblServer", 14, false, true, 400}, View{"tblClient", 10, false, false, 400}}) {
        QTableWidget *t = table(&page, v.name);
        QCOMPARE(t->rowCount(), v.rows);
        QCOMPARE(t->columnCount(), 2);
        // isHidden() reports an explicit hide and does not require the window to be on screen.
        // isVisible() would be false for all headers here, because the page is never shown in this
        // test.
        QCOMPARE(t->horizontalHeader()->isHidden(), !v.headers);
        QCOMPARE(t->verticalHeader()->isHidden(), !v.headers);
        QCOMPARE(t->alternatingRowColors(), v.alternating);
        QCOMPARE(t->horizontalHeader()->defaultSectionSize(), v.column0);
        QVERIFY(t->horizontalHeader()->stretchLastSection());
        // Everything in these tests addresses cells by fixed row numbers. With sorting on, a click
        // on a header could move items to other rows, and the indexes would no longer fit.
        QVERIFY(!t->isSortingEnabled());
    }
    // Indication cells are edited one by one and cannot be selected, although most of their items
    // carry the selectable flag: the view's mode wins over the flag. The server table selects one
    // whole row at a time instead.
    QCOMPARE(table(&page, "tblIndications")->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table(&page, "tblServer")->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table(&page, "tblServer")->selectionBehavior(), QAbstractItemView::SelectRows);

    // Column headers carry texts although most tables hide them.
    QTableWidget *ind = table(&page, "tblIndications");
    // Only tblIndications shows these headers, so here the text tells the user that column 0 is a
    // count and column 1 a function name. horizontalHeaderItem() also returns the items of hidden
    // headers, which the checks after it use.
    QCOMPARE(ind->horizontalHeaderItem(0)->text(), QStringLiteral("No of dynamic functions"));
    QCOMPARE(ind->horizontalHeaderItem(1)->toolTip(),
             QStringLiteral("Name of static indication function for this event"));
    QCOMPARE(table(&page, "tblClient")->horizontalHeaderItem(1)->text(), QStringLiteral("b"));
    QCOMPARE(table(&page, "tblServer")->horizontalHeaderItem(0)->text(), QStringLiteral("Neue Spalte"));
    QCOMPARE(table(&page, "tblOptional")->horizontalHeaderItem(0)->text(), QStringLiteral("Property"));

    // Hidden rows.
    for (int row = 0; row < 27; ++row)
        QCOMPARE(table(&page, "tblOptional")->isRowHidden(row), row == 23);
    // Rows 33 and 34 are the ISO-TP server and client events, and the row hidden in tblOptional is
    // the ISO-TP connection count, so the three ISO-TP rows are hidden together. Testing every row
    // also catches one that is hidden unexpectedly. Hidden rows keep their items and their
    // indexes.
    for (int row = 0; row < 36; ++row)
        QCOMPARE(ind->isRowHidden(row), row == 33 || row == 34);
}

// Walks through Cells and compares existence, text, tool tip and flags in that order. The first
// mismatch ends the test, so one run reports one cell.
void TestCANopenStackSettingsForm::cells()
{
    CANopenStackSettingsForm page(false);
    for (const Cell &cell : Cells) {
        // Position for the failure message, e.g. "tblOptional 9/1". The macros would otherwise
        // print the same source line for each entry without saying which cell was meant.
        const QString where = QStringLiteral("%1 %2/%3").arg(cell.table).arg(cell.row).arg(cell.column);
        QTableWidgetItem *item = table(&page, cell.table)->item(cell.row, cell.column);
        // Checks both directions: an item that should exist but does not, and an item where none
        // is expected. The five cells expected without an item are all covered by a check box or
        // combo box according to cellWidgets(). The reverse does not hold: row 0 of tblOptional
        // has both an item and a check box.
        QVERIFY2(bool(item) == cell.hasItem, qPrintable(where));
        // Reached with a null item only if the entry expects none, so nothing is left to compare,
        // and the calls below would dereference null.
        if (!item)
            continue;
        // The actual text is put into the message; the expected one can be found in Cells by the
        // position.
        QVERIFY2(item->text() == utf8(cell.text), qPrintable(where + ": " + item->text()));
        QVERIFY2(item->toolTip() == utf8(cell.toolTip), qPrintable(where + ": " + item->toolTip()));
        // The message prints the actual flags in base 16 to match the notation in Cells, e.g.
        // "flags 0x34". The arg() call belongs to the literal alone and is evaluated before the
        // text is joined to the position.
        QVERIFY2(int(item->flags()) == cell.flags,
                 qPrintable(where + QStringLiteral(": flags 0x%1").arg(int(item->flags()), 0, 16)));
    }
    // Blanks and spellings that are part of the texts.
    QCOMPARE(table(&page, "tblOptional")->item(6, 0)->text(),
             QStringLiteral("SDO Block Transfer use for data  of [n] bytes or larger"));
    // The texts are compared as the user sees them today. Changing the spelling of a label means
    // changing the form, the entry in Cells and this line.
    QCOMPARE(table(&page, "tblServer")->item(2, 0)->text(),
             QStringLiteral("USDO Server READ Indication Staticfunction name"));
    // The trailing blank belongs to the header text; QString comparison does not trim. A lookup of
    // this row by its header text would have to include it.
    QCOMPARE(table(&page, "tblIndications")->verticalHeaderItem(3)->text(), QStringLiteral("SDO Server Write "));
    QCOMPARE(table(&page, "tblCANopen")->item(0, 0)->text(), QStringLiteral("application header file(s) "));
}

// Walks through RowKeys. Unlike a cell, each listed row must have a header item, so there is no
// counterpart to hasItem.
void TestCANopenStackSettingsForm::rowKeys()
{
    CANopenStackSettingsForm page(false);
    for (const RowKey &key : RowKeys) {
        const QString where = QStringLiteral("%1 row %2").arg(key.table).arg(key.row);
        QTableWidgetItem *item = table(&page, key.table)->verticalHeaderItem(key.row);
        // Guards the calls that follow: verticalHeaderItem() returns null for a row with no header
        // item, and the test then ends with the position instead of crashing.
        QVERIFY2(item, qPrintable(where));
        QVERIFY2(item->text() == utf8(key.text), qPrintable(where + ": " + item->text()));
        QVERIFY2(item->toolTip() == utf8(key.toolTip), qPrintable(where));
        QVERIFY2(item->whatsThis() == utf8(key.whatsThis), qPrintable(where));
    }
}

// Describes the editor column of a table as a string with one character per row, so that a moved,
// missing or additional widget appears as a difference at that position.
void TestCANopenStackSettingsForm::cellWidgets()
{
    CANopenStackSettingsForm page(false);
    // Captures the page by reference and is used only while the page exists. It reads the row
    // count from the table, so an added row makes the string longer and fails the comparison.
    auto kinds = [&page](const char *name) {
        QTableWidget *t = table(&page, name);
        QString found;
        for (int row = 0; row < t->rowCount(); ++row)
            found += QLatin1Char(widgetKind(t, row));
        return found;
    };
    // Read by position: row 0, the NMT functionality, has a combo box; rows 1 and 2 are plain text
    // cells for node id and function name; row 3, the connection set override, has a check box.
    QCOMPARE(kinds("tblCANopenLine"), QStringLiteral("m--c"));
    QCOMPARE(kinds("tblCANopen"), QStringLiteral("-cc"));
    // Rows 0 to 26 of tblOptional.
    QCOMPARE(kinds("tblOptional"), QStringLiteral("ccm-c--cc-" "cc-cccccc-" "-cc-cc-"));
    // Fourteen dashes, one for each row of tblServer: its values are typed into the items, with no
    // editor widget on top.
    QCOMPARE(kinds("tblServer"), QString(14, QLatin1Char('-')));

    // The cast cannot give null here, because the 'm' at the start of the string above has already
    // proved a combo box at row 0. The order of the two checks matters for that reason.
    auto *nmt = qobject_cast<QComboBox *>(table(&page, "tblCANopenLine")->cellWidget(0, 1));
    // Three entries mean valid indexes 0 to 2. That explains the readers() row "nmt 3 no entry",
    // where a stored 3 leaves the box without a current entry, index -1.
    QCOMPARE(nmt->count(), 3);
    QCOMPARE(nmt->itemText(0), QStringLiteral("NMT Slave"));
    QCOMPARE(nmt->itemText(1), QStringLiteral("NMT Master"));
    QCOMPARE(nmt->itemText(2), QStringLiteral("NMT Master or Slave"));
    // The third entry carries its number as item data as well as having index 2.
    QCOMPARE(nmt->itemData(2).toInt(), 2);
    // The 'm' at position 2 of the tblOptional string guarantees this cast in the same way.
    auto *sleep = qobject_cast<QComboBox *>(table(&page, "tblOptional")->cellWidget(2, 1));
    QCOMPARE(sleep->itemText(1), QStringLiteral("CiA 447"));
    QCOMPARE(sleep->itemText(2), QStringLiteral("CiA 454"));
    // The sleep entries carry no data, unlike the NMT entry checked above, so findData() with a
    // number would not find them. Their position has to stand for the stored number: readers()
    // expects a stored "1" to show index 1, "CiA 447". Inserting an entry in between would change
    // the meaning of existing projects.
    QVERIFY(!sleep->itemData(1).isValid());
    // Searches the whole page, not just the tables. A check box without an object name must have
    // no caption of its own; the named ones, such as cbDynamicIndication, may have one.
    for (QCheckBox *box : page.findChildren<QCheckBox *>()) {
        if (box->objectName().isEmpty())
            QVERIFY(box->text().isEmpty());
    }
}

// How stored texts show: `line0type` makes line 0 a CANopen line, then the
// key gets its value (or none) and the page refreshes.
void TestCANopenStackSettingsForm::readers_data()
{
    // Settings key to write; readers() also uses it to choose the widget that is inspected.
    QTest::addColumn<QString>("key");
    // Settings are stored as text, so the rows can include words and blanks as well as numbers.
    QTest::addColumn<QString>("stored");
    // Separate from an empty text, because a key that is missing and a key stored as "" are two
    // different states of the database. Both are tried for enable_dynamic.
    QTest::addColumn<bool>("absent");
    // Expected index for combo boxes, with -1 for no current entry, and 0 or 1 for check boxes and
    // groups.
    QTest::addColumn<int>("shown");

    // The plain case for the NMT box: a stored 1 selects index 1, "NMT Master".
    QTest::newRow("nmt 1") << "nmtmaster" << "1" << false << 1;
    // 258 is 0x102, and its low byte is 2, so the box shows entry 2 instead of going blank. The 3
    // in the next row has no higher bits to drop and matches none of the entries 0 to 2, giving
    // -1.
    QTest::newRow("nmt 258 low bits") << "nmtmaster" << "258" << false << 2;
    QTest::newRow("nmt 3 no entry") << "nmtmaster" << "3" << false << -1;
    // Text that is not a number counts as 0 and selects the first entry, "NMT Slave". The blank in
    // the next row does the same. Unreadable text therefore looks different from a number out of
    // range, which leaves the box empty.
    QTest::newRow("nmt word") << "nmtmaster" << "master" << false << 0;
    QTest::newRow("nmt blank") << "nmtmaster" << " " << false << 0;
    // Here 2 counts as on, so a value other than 1 can check the box. 256 is 0x100 with a low byte
    // of 0 and leaves it unchecked, the same narrowing as for the NMT box.
    QTest::newRow("overwrite 2") << "overwrite_predef" << "2" << false << 1;
    QTest::newRow("overwrite 256") << "overwrite_predef" << "256" << false << 0;
    // The same stored "2" leaves this box unchecked, while "1" checks it. The boxes do not share
    // one rule for on, so their reading code cannot be merged without changing what existing
    // projects show.
    QTest::newRow("sorted 2") << "sorted_coblist" << "2" << false << 0;
    QTest::newRow("sorted 1") << "sorted_coblist" << "1" << false << 1;
    QTest::newRow("sleep 1") << "sleep_mode_selection" << "1" << false << 1;
    // Like the NMT box, a number beyond the entries gives index -1, and a word gives entry 0.
    QTest::newRow("sleep 5 no entry") << "sleep_mode_selection" << "5" << false << -1;
    QTest::newRow("sleep word") << "sleep_mode_selection" << "x" << false << 0;
    // Of the stored texts tried for this key, "0" alone turns the box off. A word, an empty text
    // and a missing key all leave it on, so a project that never stored the setting shows dynamic
    // registration as enabled.
    QTest::newRow("dynamic 0") << "enable_dynamic" << "0" << false << 0;
    QTest::newRow("dynamic x") << "enable_dynamic" << "x" << false << 1;
    QTest::newRow("dynamic empty") << "enable_dynamic" << "" << false << 1;
    QTest::newRow("dynamic absent") << "enable_dynamic" << "" << true << 1;
    // The group goes on for the exact text "1". Both "01" and " 1" would be 1 if parsed as a
    // number, yet both leave it off, so the text itself decides. Replacing this by a numeric
    // conversion would break the next two rows.
    QTest::newRow("server 1") << "usdo_server_enabled" << "1" << false << 1;
    QTest::newRow("server 01") << "usdo_server_enabled" << "01" << false << 0;
    QTest::newRow("server blank 1") << "usdo_server_enabled" << " 1" << false << 0;
    // A word does not switch the client group on either.
    QTest::newRow("client true") << "usdo_client_enabled" << "true" << false << 0;
    // Besides the box itself, this row makes readers() look at the flags of the neighbouring cells
    // that depend on block transfer.
    QTest::newRow("block transfer 1") << "sdo_blocktransfer_supported" << "1" << false << 1;
}

// Attaches a new database, stores one value, refreshes the page and reads back the one widget that
// belongs to the key. A test name with a row, such as "nmt 258 low bits", can be run alone, since
// no row depends on an earlier one.
void TestCANopenStackSettingsForm::readers()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(bool, absent);
    QFETCH(int, shown);

    // Declared before the page, and so destroyed after it. The page receives the address of this
    // object and must not outlive it; swapping the two declarations would break that.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Must be in place before the page refreshes, because the keys under test are shown for a
    // CANopen line. It is stored ahead of attaching the database.
    db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"));
    CANopenStackSettingsForm page(false);
    QVERIFY(page.setProjectDatabase(&db));
    // Proves the starting point of the "dynamic absent" row: neither a new database nor attaching
    // it to the page has created the key. If a default were written here, that row would test a
    // stored value without anybody noticing.
    QVERIFY(!db.existGeneralSettingsValue(QStringLiteral("enable_dynamic")));
    // Stored after the database was attached, so the value has to reach the widgets through the
    // refresh that follows. For an absent key nothing is written, not even an empty text.
    if (!absent)
        db.setGeneralSettingsValue(key, stored);
    // Hands the page a project change notice directly. No event loop runs between this call and
    // the checks, so the widgets have to be up to date when it returns.
    page.updateData(SettingsPage::notice(ObjectDataBase::ChangeSet::ProjectChanged, 0));

    QTableWidget *lineTable = table(&page, "tblCANopenLine");
    QTableWidget *optional = table(&page, "tblOptional");
    // Cannot be mistaken for a result: -1 already means a combo box without a current entry, and
    // the data rows expect values from -1 to 2. A key with no branch below keeps -2 and fails the
    // final comparison instead of passing silently.
    int state = -2;
    // The cell positions used in this chain are the ones that cellWidgets() verifies. The bool
    // from isChecked() becomes 0 or 1 on assignment, so all branches fill the same int.
    if (key == QLatin1String("nmtmaster"))
        state = qobject_cast<QComboBox *>(lineTable->cellWidget(0, 1))->currentIndex();
    else if (key == QLatin1String("overwrite_predef"))
        state = qobject_cast<QCheckBox *>(lineTable->cellWidget(3, 1))->isChecked();
    else if (key == QLatin1String("sorted_coblist"))
        state = qobject_cast<QCheckBox *>(table(&page, "tblCANopen")->cellWidget(1, 1))->isChecked();
    else if (key == QLatin1String("sleep_mode_selection"))
        state = qobject_cast<QComboBox *>(optional->cellWidget(2, 1))->currentIndex();
    else if (key == QLatin1String("enable_dynamic")) {
        // The box also controls the table: when it is off, column 0 with the number of dynamic
        // functions is hidden, and the static function names remain. For "0" the state is 0 and
        // the column must be hidden; for "x" the state is 1 and it must be visible.
        state = child<QCheckBox>(&page, "cbDynamicIndication")->isChecked();
        QCOMPARE(table(&page, "tblIndications")->isColumnHidden(0), state == 0);
    } else if (key == QLatin1String("usdo_server_enabled"))
        state = child<QGroupBox>(&page, "gbServer")->isChecked();
    else if (key == QLatin1String("usdo_client_enabled"))
        state = child<QGroupBox>(&page, "gbClient")->isChecked();
    else if (key == QLatin1String("sdo_blocktransfer_supported")) {
        // Row 4 is the block transfer switch; rows 5 and 7 hold the block size and the CRC setting
        // that depend on it.
        state = qobject_cast<QCheckBox *>(optional->cellWidget(4, 1))->isChecked();
        // Cells open while block transfer is on; the queue length stays shut.
        QCOMPARE(int(optional->item(5, 1)->flags()), int(Qt::ItemIsEditable | Qt::ItemIsEnabled));
        // Enabled but not editable, since the CRC value is set through the check box in the cell
        // and not by typing. As built the same item had the full 0x3f, so the refresh has replaced
        // its flags; row 5 has likewise been reduced to editable and enabled, 0x22.
        QCOMPARE(int(optional->item(7, 1)->flags()), int(Qt::ItemIsEnabled));
        // The queue length starts as 0x37 and must now have no flags at all. This row stores just
        // the block transfer key, so it also shows that switching block transfer on does not open
        // cells of another feature.
        QCOMPARE(int(optional->item(9, 1)->flags()), 0);
        // A widget set on a cell does not follow the item's flags, so it needs its own enabled
        // state and its own check. Opening the item alone could leave a check box that cannot be
        // clicked.
        QVERIFY(optional->cellWidget(7, 1)->isEnabled());
    }
    // The common end of all branches. On failure it prints the state found and the one expected,
    // and Qt Test adds the name of the data row.
    QCOMPARE(state, shown);
}

// Takes one picture per tab of a page without a database, thus in its state as built.
void TestCANopenStackSettingsForm::screenshots()
{
    CANopenStackSettingsForm page(false);
    // The size that frame() reads from the bare form. A fixed size keeps the pictures comparable
    // between runs, whatever size the layout would choose.
    page.resize(1089, 785);
    page.show();
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        // A QTabWidget displays only its current page, so the tab has to be selected before the
        // picture is taken.
        tabs->setCurrentIndex(i);
        // The tab index makes the names distinct, from ..._tab0 to ..._tab3 with the four tabs
        // that frame() expects.
        saveScreenshot(&page, QStringLiteral("canopenstacksettings_form_tab%1").arg(i));
    }
}

// Supplies main() and creates the application object before any test runs, which Qt requires
// before the first QWidget is built. The moc include after it is needed because the Q_OBJECT class
// is defined in a source file, and it must stay below the class definition.
QTEST_MAIN(TestCANopenStackSettingsForm)
#include "tst_canopenstacksettingsform.moc"
