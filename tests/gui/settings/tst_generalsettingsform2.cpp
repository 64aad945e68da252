// The second-generation general settings form: its frame, the settings of
// its ten tables and the rows of its first pages, read back from the
// widgets that setupUi builds on a plain widget.

#include "screenshot.h"
#include "ui_generalsettingsform2.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds a fresh form for each test function run, so texts typed or sorting switched on in one run
// cannot reach the next. The struct ui holds plain pointers into the tree below widget and owns
// nothing; widget deletes its children when the Form goes out of scope.
struct Form
{
    // With no argument the name is a null string, which leaves the naming to setupUi. The
    // constructor is explicit, so a QString is not turned into a whole form by accident.
    explicit Form(const QString &name = QString())
    {
        // The name has to be set before setupUi runs, because setupUi puts its own name only on a
        // widget that has none. With the two lines swapped, the "own name" row of formName would
        // no longer test that choice.
        widget.setObjectName(name);
        ui.setupUi(&widget);
    }
    // A plain QWidget and not a subclass, so nothing here reacts to a language change by itself;
    // the tests call retranslateUi by hand. The pointers in ui are valid only as long as this
    // member lives.
    QWidget widget;
    Ui_GeneralSettingsForm2 ui;
};

// The layout that holds an item, searched among all layouts of the form.
QString layoutHolding(QWidget *form, QObject *object)
{
    // findChildren searches the whole tree, so it also finds a layout nested in another layout,
    // such as verticalLayout_9 inside verticalLayout_10, and the layouts on the tab pages.
    const auto layouts = form->findChildren<QLayout *>();
    for (QLayout *layout : layouts) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            // An item that holds a widget answers layout() with null, and an item that holds a
            // layout answers widget() with null. A null object would therefore match the first
            // item looked at, so callers must pass a real pointer; frame checks that before it
            // gets here.
            if (item->widget() == object || item->layout() == object)
                return layout->objectName();
        }
    }
    // An object that sits in no layout, such as a page of the splitter, gives a null string. It
    // differs from each layout name in the members table, so the comparison there fails instead of
    // passing by chance.
    return QString();
}

// One expected table cell. The same list serves pageCells, which reads the form as it was built,
// and both translation tests, which run retranslateUi first, so a change to an entry affects all
// three.
struct Cell
{
    // Object name of the table widget, used as the key: pageCells filters the list by it, and the
    // translation tests pass it to findChild.
    const char *table;
    int row;
    int column;
    // Tells a cell without an item from a cell whose item is empty. When false, item() must return
    // null and the null texts and the 0 flags that follow are not read; when true with "" the item
    // exists but has no text.
    bool hasItem;
    // UTF-8 text, turned into a QString with fromUtf8; the "µs" in row 20 of tblOptional needs
    // that. The u8 literals convert to const char * up to C++17, while in C++20 they have the type
    // char8_t and would not compile here by default.
    const char *text;
    const char *toolTip;
    // Qt::ItemFlags as a number. 0x3f is 1+2+4+8+16+32: selectable, editable, drag, drop,
    // checkable and enabled, which is what a new item has. 0x20 is enabled only, so the user can
    // neither select nor edit the cell. 0x37 lacks drop (8), and 0x3d lacks editable (2).
    int flags;
};

// Start text, tool tip and flags of every cell of the first four pages.
const Cell cells[] = {
    // tableWidget
    {"tableWidget", 0, 0, true, u8"CANopen NMT functionality", u8"Selection if the device is an NMT slave or an NMT master. Depending on this value the corresponding code is linked and initialized.", 0x20},
    {"tableWidget", 0, 1, false, nullptr, nullptr, 0},
    {"tableWidget", 1, 0, true, u8"application header file(s) ", u8"name of header files containing external declarations of application variables used in the object dictionary, space-separeted", 0x20},
    {"tableWidget", 1, 1, true, u8"", u8"", 0x3f},
    {"tableWidget", 2, 0, true, u8"CANopen Default Node-ID", u8"NodeId of CANopen device; set by CO_NODE_ID; 1-127 or 255 or a function name like readDipSwitch()", 0x3f},
    {"tableWidget", 2, 1, true, u8"16", u8"1-127 or 255 or a function name like readDipSwitch()", 0x3f},
    {"tableWidget", 3, 0, true, u8"CAN receive buffer size", u8"depth of receive buffer of CAN messages - CO_CONFIG_REC_BUFFER_CNT", 0x20},
    {"tableWidget", 3, 1, true, u8"5", u8"", 0x3f},
    {"tableWidget", 4, 0, true, u8"CAN transmit buffer size", u8"depth of transmit CAN message buffer - CO_CONFIG_TRANS_BUFFER_CNT", 0x20},
    {"tableWidget", 4, 1, true, u8"5", u8"", 0x3f},
    {"tableWidget", 5, 0, true, u8"Number of SDO Read indication functions", u8"number of indication functions to be called after a SDO read request from object dictionary - CO_EVENT_SDO_SERVER_READ", 0x20},
    {"tableWidget", 5, 1, true, u8"1", u8"", 0x3f},
    {"tableWidget", 6, 0, true, u8"Number of SDO Write indication functions", u8"number of indication functions to be called after a SDO write request from object dictionary - CO_EVENT_SDO_SERVER_WRITE", 0x30},
    {"tableWidget", 6, 1, true, u8"1", u8"", 0x3f},
    {"tableWidget", 7, 0, true, u8"Number of SDO Check Write indication functions", u8"number of indication functions to be called after a SDO write check request from object dictionary - CO_EVENT_SDO_SERVER_CHECK_WRITE", 0x20},
    {"tableWidget", 7, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 8, 0, true, u8"Number of PDO Event Call-Back functions", u8"number of PDO event indication functions - CO_EVENT_PDO", 0x20},
    {"tableWidget", 8, 1, true, u8"1", u8"", 0x3f},
    {"tableWidget", 9, 0, true, u8"Number of NMT Event Call-Back functions", u8"number of NMT event indication functions - CO_EVENT_NMT", 0x20},
    {"tableWidget", 9, 1, true, u8"1", u8"", 0x3f},
    {"tableWidget", 10, 0, true, u8"Number of NMT Error Control Call-Back functions", u8"number of error control (Heartbeat, NodeGuarding) event indication functions - CO_EVENT_ERRCTRL", 0x20},
    {"tableWidget", 10, 1, true, u8"1", u8"", 0x3f},
    {"tableWidget", 11, 0, true, u8"Number of SYNC Event indication functions", u8"number of SYNC  event indication functions - CO_EVENT_SYNC", 0x20},
    {"tableWidget", 11, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 12, 0, true, u8"Number of SYNC Event Finished indication functions", u8"number of SYNC  event finished indication functions - CO_EVENT_SYNC_FINISHED", 0x20},
    {"tableWidget", 12, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 13, 0, true, u8"Number of Event Finished indication functions", u8"CO_EVENT_FINISHED", 0x20},
    {"tableWidget", 13, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 14, 0, true, u8"Number of LED Event indication functions", u8"number of LED  event indication functions - CO_EVENT_LED", 0x20},
    {"tableWidget", 14, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 15, 0, true, u8"Number  of CAN Event indication functions", u8"number of CAN event indication functions - CO_EVENT_CAN", 0x20},
    {"tableWidget", 15, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 16, 0, true, u8"Number of SDO Client Read Event indication functions", u8"number of SDO client read  event indication functions - CO_EVENT_SDO_CLIENT_READ", 0x20},
    {"tableWidget", 16, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 17, 0, true, u8"Number of SDO Client Write Event indication functions", u8"number of SDO client write  event indication functions - CO_EVENT_SDO_CLIENT_WRITE", 0x20},
    {"tableWidget", 17, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 18, 0, true, u8"Number of Emergency(EMCY) Event indication functions", u8"number of EMCY  event indication functions - CO_EVENT_EMCY", 0x20},
    {"tableWidget", 18, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 19, 0, true, u8"Number of Emergency Consumer Event indication functions", u8"CO_EVENT_EMCY_CONSUMER", 0x20},
    {"tableWidget", 19, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 20, 0, true, u8"Number of Time Stamp Consumer Event indication functions", u8"CO_EVENT_TIME", 0x20},
    {"tableWidget", 20, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 21, 0, true, u8"Number of Store/Restore Event indication functions", u8"", 0x20},
    {"tableWidget", 21, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 22, 0, true, u8"Number of Layer Setting Services(LSS) Event indication functions", u8"", 0x20},
    {"tableWidget", 22, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 23, 0, true, u8"Layer Setting Services(LSS) supported", u8"", 0x20},
    {"tableWidget", 23, 1, true, u8"", u8"", 0x3f},
    {"tableWidget", 24, 0, true, u8"CAN-FD Support", u8"Support for future CAN-FD protocol (PDO length > 8)", 0x30},
    {"tableWidget", 24, 1, true, u8"", u8"", 0x3f},
    {"tableWidget", 25, 0, true, u8"Initialization of managed variables in gen_objdict.c", u8"", 0x20},
    {"tableWidget", 25, 1, false, nullptr, nullptr, 0},
    {"tableWidget", 26, 0, true, u8"Additional COB objects", u8"Number of additional COB objects. Only used for debugging purpose or to support non-CANopen CAN messages.", 0x20},
    {"tableWidget", 26, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 27, 0, true, u8"Sleep Mode Support", u8"", 0x20},
    {"tableWidget", 27, 1, true, u8"0", u8"", 0x3f},
    {"tableWidget", 28, 0, true, u8"Sleep Mode Waiting Time (ms)", u8"", 0x20},
    {"tableWidget", 28, 1, true, u8"500", u8"", 0x37},
    // tblCommon
    {"tblCommon", 0, 0, true, u8"CANopen NMT functionality", u8"<html><head/><body><p>Configuration if the device is an NMT <span style=\" font-weight:600;\">slave</span> or an NMT <span style=\" font-weight:600;\">master</span>. Depending on this value the corresponding code is linked and initialized.</p></body></html>", 0x20},
    {"tblCommon", 0, 1, false, nullptr, nullptr, 0},
    {"tblCommon", 1, 0, true, u8"application header file(s) ", u8"name of header files containing external declarations of application variables used in the object dictionary, space-separeted", 0x20},
    {"tblCommon", 1, 1, true, u8"", u8"", 0x3f},
    {"tblCommon", 2, 0, true, u8"CANopen Default Node-ID", u8"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body style=\" font-family:'Sans Serif'; font-size:9pt; font-weight:400; font-style:normal;\">\n<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><span style=\" font-family:'Ubuntu';\">NodeId of CANopen device; set by CO_NODE_IDS;  1-127 or 255. Use comma-separated values for multi-line devices e.g. 17,42</span></p></body></html>", 0x20},
    {"tblCommon", 2, 1, true, u8"16", u8"<html><head/><body><p>1-127 or 255.</p><p><br/></p><p>Use comma separated values for multi line or multi-protocol devices.</p><p>E.g. 10,4 or 111,0 if the 2nd lines e.g. uses J1939.</p></body></html>", 0x3f},
    {"tblCommon", 3, 0, true, u8"CANopen Node-ID function", u8"<html><head/><body><p>Specify a function name without parantheses or a valid function pointer. Sets CO_NODE_ID_FUNCTIONS. </p><p>Use comma-separated values for multi-line projects e.g. getNodeId, getNodeId</p></body></html>", 0x20},
    {"tblCommon", 3, 1, true, u8"", u8"Specify a function name without parantheses or a valid function pointer.", 0x3f},
    {"tblCommon", 4, 0, true, u8"CANopen M/S settings (multi-line only)", u8"Definition of Master or Slave for multi-line only", 0x20},
    {"tblCommon", 4, 1, true, u8"", u8"<html><head/><body><p>In order to define which line is master or slave in a multi-line usage, please specify it as follows: 0,0,1 where 1 indicates an NMT master line</p></body></html>", 0x3f},
    {"tblCommon", 5, 0, true, u8"Overwrite pre-defined connection set", u8"Generates a function that can be called in the load-indication function to overwrite the pre-defined connection set by user-defined COB-Ids as defined in the tool.", 0x20},
    {"tblCommon", 5, 1, false, nullptr, nullptr, 0},
    {"tblCommon", 6, 0, true, u8"MP Simultaneity supported", u8"<html><head/><body><p><span style=\" font-weight:600;\">This setting is only used for multiple protocols (e.g. CANopen and J1939) on one CAN line</span>.</p><p><br/></p><p>0 ... multiple protocols alternatively on one line (default)</p><p>1 ... multiple protocols simultaneously on one line</p></body></html>", 0x20},
    {"tblCommon", 6, 1, true, u8"", u8"", 0x3f},
    // tblQueue
    {"tblQueue", 0, 0, true, u8"CAN receive buffer size", u8"<html><head/><body><p>depth of receive buffer of CAN messages - CO_REC_BUFFER_COUNTS</p><p>Use comma-separated values for multi-line projects: e.g. 10,5</p></body></html>", 0x20},
    {"tblQueue", 0, 1, true, u8"5", u8"", 0x3f},
    {"tblQueue", 1, 0, true, u8"CAN transmit buffer size", u8"<html><head/><body><p>depth of transmit CAN message buffer - CO_TR_BUFFER_COUNTS</p><p>Use comma-separated values for multi-line projects: e.g. 10,5</p></body></html>", 0x20},
    {"tblQueue", 1, 1, true, u8"5", u8"", 0x3f},
    {"tblQueue", 2, 0, true, u8"Additional COB objects", u8"<html><head/><body><p>Number of additional COB objects. Only used for debugging purpose or or non-CANopen messages or to support e.g can_printf. </p><p><span style=\" font-weight:600;\">If the additonal user messages below are used, the numbers must be included here.</span></p></body></html>", 0x20},
    {"tblQueue", 2, 1, true, u8"0", u8"", 0x3f},
    {"tblQueue", 3, 0, true, u8"Additional user transmit messages", u8"Number of non-CANopen user transmit messages. (see co_user.c)", 0x34},
    {"tblQueue", 3, 1, true, u8"0", u8"<html><head/><body><p>Sets USER_TRANSMIT_MSG_CNT.</p></body></html>", 0x3f},
    {"tblQueue", 4, 0, true, u8"Additional user receive messages", u8"Number of non-CANopen user receive messages. (see co_user.c)", 0x34},
    {"tblQueue", 4, 1, true, u8"0", u8"<html><head/><body><p>Sets USER_RECEIVE_MSG_CNT.</p></body></html>", 0x3f},
    {"tblQueue", 5, 0, true, u8"Sorted COB List", u8"", 0x3f},
    {"tblQueue", 5, 1, true, u8"0", u8"<html><head/><body><p><tt>CO_COB_SORTED_LIST</tt> - A sorted COB list improves execution speed if a large number of COBs are used, but it needs additional RAM.</p></body></html>", 0x3f},
    {"tblQueue", 6, 0, true, u8"Only one COB for HB Consumer", u8"", 0x3f},
    {"tblQueue", 6, 1, true, u8"", u8"<html><head/><body><p>Use only one COB object to handle all HB consumer messages. Usually the CAN-IDs between 0x701 and 0x77f will go into one message box and handed in 1 COB inside the stack.</p><p>Sets CO_ONE_HB_CONSUMER_COB.</p></body></html>", 0x3f},
    {"tblQueue", 7, 0, true, u8"CAN FD supported", u8"", 0x3f},
    {"tblQueue", 7, 1, false, nullptr, nullptr, 0},
    // tblOptional
    {"tblOptional", 0, 0, true, u8"LSS (Layer Setting Services) supported", u8"The LSS service allows to configure node-id and bitrate via CANopen.", 0x20},
    {"tblOptional", 0, 1, true, u8"", u8"<html><head/><body><p>The LSS service allows to configure node-id and bitrate via CANopen.</p><p>Sets CO_LSS_SUPPORTED.</p></body></html>", 0x3f},
    {"tblOptional", 1, 0, true, u8"LSS (Layer Setting Services) Inquiry services supported", u8"", 0x3f},
    {"tblOptional", 1, 1, true, u8"", u8"<html><head/><body><p>Enables additional LSS Inquiry services. </p><p>Sets CO_LSS_INQUIRY_SERVICES.</p></body></html>", 0x3f},
    {"tblOptional", 2, 0, true, u8"Sleep Mode Support", u8"", 0x20},
    {"tblOptional", 2, 1, true, u8"0", u8"", 0x3f},
    {"tblOptional", 3, 0, true, u8"Sleep Mode Waiting Time (ms)", u8"", 0x20},
    {"tblOptional", 3, 1, true, u8"500", u8"<html><head/><body><p>Sets the sleep waiting time in ms. Sets CO_SLEEP_WAITTIME.</p></body></html>", 0x37},
    {"tblOptional", 4, 0, true, u8"SDO Block Transfer supported", u8"SDO Block transfer is an optional service which enables a faster transfer of large data. ", 0x3f},
    {"tblOptional", 4, 1, true, u8"", u8"<html><head/><body><p>Enables a more efficient SDO protocol for faster transfer of larger data by SDO. Sets CO_SDO_BLOCK.</p></body></html>", 0x3f},
    {"tblOptional", 5, 0, true, u8"SDO Block Transfer Block Size", u8"Number of CAN messages for a block (1..127)", 0x3f},
    {"tblOptional", 5, 1, true, u8"20", u8"<html><head/><body><p>Number of CAN messages for a block (1..127).</p><p>Sets CO_SDO_BLOCK_SIZE.</p></body></html>", 0x3f},
    {"tblOptional", 6, 0, true, u8"SDO Block Transfer use for data  of [n] bytes or larger", u8"Use block transfer for data larger than the given number of bytes.", 0x3f},
    {"tblOptional", 6, 1, true, u8"60", u8"<html><head/><body><p>Threshold in byte to choose SDO block transfer.</p><p>Sets CO_SDO_BLOCK_MIN_SIZE.</p></body></html>", 0x3f},
    {"tblOptional", 7, 0, true, u8"SDO Block Transfer CRC Support", u8"Use CRC check for transfered data", 0x3f},
    {"tblOptional", 7, 1, true, u8"", u8"<html><head/><body><p>Use CRC check for transfered data</p><p>Sets CO_SDO_BLOCK_CRC.</p></body></html>", 0x3f},
    {"tblOptional", 8, 0, true, u8"SDO Client Queue Support", u8"CO_SDO_QUEUE", 0x3f},
    {"tblOptional", 8, 1, true, u8"", u8"<html><head/><body><p>Enable SDO Client queue feature to request multipe SDO client accesses from application at same time.</p><p>Sets CO_SDO_QUEUE.</p></body></html>", 0x3f},
    {"tblOptional", 9, 0, true, u8"SDO Client Queue Length", u8"CO_SDO_QUEUE_LEN", 0x3f},
    {"tblOptional", 9, 1, true, u8"", u8"<html><head/><body><p>Length of SDO Client queue (number of requests)</p><p>Sets CO_SDO_QUEUE_LEN.</p></body></html>", 0x37},
    {"tblOptional", 10, 0, true, u8"SDO Client Queue internal access supported", u8"", 0x3f},
    {"tblOptional", 10, 1, true, u8"", u8"<html><head/><body><p>Sets CO_SDOQUEUE_INTERNAL_ACCESS.</p></body></html>", 0x3f},
    {"tblOptional", 11, 0, true, u8"SDO Limit Check (at SDO Server write access)", u8"CO_CONFIG_CHECK_LIMITS", 0x3f},
    {"tblOptional", 11, 1, true, u8"0", u8"<html><head/><body><p>Enable limit check at SDO write access to local object dictionary.Sets CO_CONFIG_LIMIT_CHECK.</p></body></html>", 0x3f},
    {"tblOptional", 12, 0, true, u8"SDO Domain Indication Size (at SDO server read/write access)", u8"", 0x3f},
    {"tblOptional", 12, 1, true, u8"", u8"<html><head/><body><p>SDO Server Domain Indication Size : Number of messages for indication of part of SDO read/write transfer (server side). N.B. This settings defines <span style=\" font-weight:600;\">number of messages</span>. The size in byte will be 7 times this number.</p><p>Sets CO_SSDO_DOMAIN_CNT.</p></body></html>", 0x3f},
    {"tblOptional", 13, 0, true, u8"SDO Client Domain Write with special callback for partial data provision", u8"CO_EVENT_CSDO_DOMAIN_WRITE", 0x3f},
    {"tblOptional", 13, 1, false, nullptr, nullptr, 0},
    {"tblOptional", 14, 0, true, u8"Routing for Emergency supported (CiA 302-7)", u8"", 0x20},
    {"tblOptional", 14, 1, true, u8"", u8"<html><head/><body><p>Sets CO_EMCY_NETWORKING.</p></body></html>", 0x3f},
    {"tblOptional", 15, 0, true, u8"Routing for SDO supported (CiA 302-7)", u8"", 0x20},
    {"tblOptional", 15, 1, true, u8"", u8"<html><head/><body><p>Sets CO_SDO_NETWORKING.</p></body></html>", 0x3f},
    {"tblOptional", 16, 0, true, u8"NMT Bootup Manager supported (CiA 302-2)", u8"", 0x3f},
    {"tblOptional", 16, 1, true, u8"", u8"<html><head/><body><p>Sets CO_BOOTUP_MANAGER.</p></body></html>", 0x3f},
    {"tblOptional", 17, 0, true, u8"Configuration Manager supported (CiA 302-2)", u8"", 0x3f},
    {"tblOptional", 17, 1, true, u8"", u8"<html><head/><body><p>Sets CO_CFG_MANAGER.</p></body></html>", 0x3f},
    {"tblOptional", 18, 0, true, u8"SDO Split Indication supported", u8"", 0x3f},
    {"tblOptional", 18, 1, true, u8"", u8"<html><head/><body><p>Sets CO_SDO_SPLIT_INDICATION.</p></body></html>", 0x3f},
    {"tblOptional", 19, 0, true, u8"SRDO Loop Counter", u8"SRDO for CANopen, SDG for J1939", 0x34},
    {"tblOptional", 19, 1, true, u8"10", u8"The SRDO_LOOP_COUNTER defines, how many srdo timer interrupts are allowed  until main loop has to be called.\n", 0x3f},
    {"tblOptional", 20, 0, true, u8"SRDO  Timer Interval in µs", u8"SRDO for CANopen, SDG for J1939", 0x3f},
    {"tblOptional", 20, 1, true, u8"", u8"CO_SRDO_TIMER_INTERVAL (interval of separate SRDO time in µs)", 0x3f},
    {"tblOptional", 21, 0, true, u8"Dynamic Object Dictionary supported", u8"A dynamic object dictionary requires malloc() on the target system.", 0x34},
    {"tblOptional", 21, 1, true, u8"", u8"<html><head/><body><p>Sets CO_DYNAMIC_OBJDIC.</p></body></html>", 0x3f},
    {"tblOptional", 22, 0, true, u8"Bitwise PDO Mapping", u8"", 0x3d},
    {"tblOptional", 22, 1, true, u8"", u8"CO_PDO_BIT_MAPPING", 0x3f},
    {"tblOptional", 23, 0, true, u8"ISO-TP Connection Count", u8"ISO-TP is a transport protocol defined in ISO 15765-2. It may be used optionally.", 0x3d},
    {"tblOptional", 23, 1, true, u8"", u8"<html><head/><body><p>Number of ISO-TP connections. 0 (or empty) to disable ISO-TP functionality. Sets ISOTP_CONNECTION_CNT.</p></body></html>", 0x3f},
    {"tblOptional", 24, 0, true, u8"ID Negotiation supported", u8"", 0x3f},
    {"tblOptional", 24, 1, true, u8"", u8"<html><head/><body><p>Sets CO_IDNEGO_SUPPORTED.</p></body></html>", 0x3f},
};

// Expected row labels of one table. The position in the list is the row number, so a row inserted
// in the form needs its label at the same place here, and its cells need new row numbers in the
// list above.
struct Labels
{
    const char *table;
    // Must be as long as the table has rows; pageCells compares the sizes before it reads any
    // label. Repeated texts are fine, since labels are compared by position and not looked up.
    QVector<const char *> rows;
};

// The texts of the hidden vertical header items.
const Labels rowLabels[] = {
    // tableWidget
    {"tableWidget", {u8"uk", u8"Neue Zeile", u8"NodeId", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile"}},
    // tblCommon
    {"tblCommon", {u8"uk", u8"Neue Zeile", u8"NodeId", u8"Node ID F", u8"ml m/s", u8"Overwrite", u8"simul"}},
    // tblQueue
    {"tblQueue", {u8"NodeId", u8"NodeId", u8"NodeId", u8"user tx", u8"user rx", u8"sorted cob list", u8"only 1 hb consumer", u8"CANFD"}},
    // tblOptional
    {"tblOptional", {u8"NodeId", u8"LSS Inquiry", u8"NodeId", u8"NodeId", u8"SDO Block", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"SDO QUEE", u8"Neue Zeile", u8"SDO Queue internal access", u8"limit", u8"SDO Domain Ind Size", u8"SDO Client Special Callback", u8"emcy networking", u8"SDO networking", u8"bootup manager", u8"config manager", u8"sdo split indici", u8"srdo loop", u8"SRDO Timer", u8"dynod", u8"bitweise", u8"ISO-TP", u8"IdNego"}},
};

// Answers every text of the form's context with a marked text, so a test
// sees which texts went through translation.
class MarkingTranslator : public QTranslator
{
public:
    // No message file is loaded, so the base class would call this translator empty although
    // translate() has an answer for the form's texts.
    bool isEmpty() const override { return false; }
    // The disambiguation and the plural number are ignored, so two equal source texts get the same
    // mark whatever else sets them apart.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no answer", and Qt then falls back to the source text. That keeps
        // texts of other contexts, such as Qt's own, unmarked. An empty source text is left alone
        // too, as it would otherwise turn into a bare "T:".
        if (QByteArray(context) != "GeneralSettingsForm2" || !*sourceText)
            return QString();
        // For example "Old" comes back as "T:Old". A text without the mark after retranslateUi was
        // therefore not sent through translation in this context.
        return QStringLiteral("T:") + QString::fromUtf8(sourceText);
    }
};

} // namespace

// Qt Test calls the private slots in the order of their declaration. Each slot builds its own
// Form, so the order does not matter for the results. The checks go from the outside inwards:
// object tree and frame, settings of the tables, cells and row labels, then what retranslateUi
// writes again and what it leaves, and last the pictures.
class TestGeneralSettingsForm2 : public QObject
{
    Q_OBJECT

private slots:
    void frame();
    // Qt Test pairs a slot with the one of the same name plus "_data": it calls the data slot
    // first and then runs the test once per row. The data slot is not a test of its own, and
    // renaming one of the two breaks the pair.
    void formName_data();
    void formName();
    void tableSettings_data();
    void tableSettings();
    void pageCells_data();
    void pageCells();
    void retranslationRestoresTexts();
    void untranslatedToolTip();
    void screenshots();
};

// Walks a table of all named objects first and then checks single settings. QVERIFY and QCOMPARE
// return from the function at the first failure, so later lines may rely on what earlier ones have
// proved, such as pointers that are not null.
void TestGeneralSettingsForm2::frame()
{
    Form f;
    QWidget *form = &f.widget;
    const Ui_GeneralSettingsForm2 &ui = f.ui;

    // What is expected of one object in the form. A null parent or layout means that this point is
    // not checked for the entry, not that the object has none.
    struct Member
    {
        QObject *object;
        // Serves twice: as the expected objectName and as the message that names the entry when
        // its pointer is null.
        const char *name;
        // Exact class name as the meta object reports it. A subclass that declares Q_OBJECT would
        // fail even if it behaved the same.
        const char *kind;
        // QObject parent, which is not the layout for a widget: tblHardware is held by
        // verticalLayout_9 but its parent is the page tab_8. A nested layout is different, because
        // its parent is the outer layout, as with verticalLayout_9 and verticalLayout_10.
        QObject *parent;
        const char *layout; // the layout that holds it, or that it is the layout of
    };
    // Has to be built inside the function, since the entries hold pointers from the form that was
    // just created. The order follows the tree from the outside in and has no effect on the
    // checks.
    const Member members[] = {
        {ui.verticalLayout_3, "verticalLayout_3", "QVBoxLayout", form, nullptr},
        {ui.splitter, "splitter", "QSplitter", form, "verticalLayout_3"},
        {ui.tabWidget, "tabWidget", "QTabWidget", ui.splitter, nullptr},
        {ui.tab, "tab", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_2, "verticalLayout_2", "QVBoxLayout", ui.tab, nullptr},
        {ui.tableWidget, "tableWidget", "QTableWidget", ui.tab, "verticalLayout_2"},
        {ui.tab_2, "tab_2", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_4, "verticalLayout_4", "QVBoxLayout", ui.tab_2, nullptr},
        {ui.tblCommon, "tblCommon", "QTableWidget", ui.tab_2, "verticalLayout_4"},
        {ui.tab_3, "tab_3", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_5, "verticalLayout_5", "QVBoxLayout", ui.tab_3, nullptr},
        {ui.tblQueue, "tblQueue", "QTableWidget", ui.tab_3, "verticalLayout_5"},
        {ui.tab_4, "tab_4", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_6, "verticalLayout_6", "QVBoxLayout", ui.tab_4, nullptr},
        {ui.tblOptional, "tblOptional", "QTableWidget", ui.tab_4, "verticalLayout_6"},
        {ui.tab_5, "tab_5", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_7, "verticalLayout_7", "QVBoxLayout", ui.tab_5, nullptr},
        {ui.cbDynamicIndication, "cbDynamicIndication", "QCheckBox", ui.tab_5, "verticalLayout_7"},
        {ui.tblIndications, "tblIndications", "QTableWidget", ui.tab_5, "verticalLayout_7"},
        {ui.tab_6, "tab_6", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_8, "verticalLayout_8", "QVBoxLayout", ui.tab_6, nullptr},
        {ui.tblGeneration, "tblGeneration", "QTableWidget", ui.tab_6, "verticalLayout_8"},
        {ui.tab_7, "tab_7", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_11, "verticalLayout_11", "QVBoxLayout", ui.tab_7, nullptr},
        {ui.frame, "frame", "QFrame", ui.tab_7, "verticalLayout_11"},
        {ui.verticalLayout_12, "verticalLayout_12", "QVBoxLayout", ui.frame, nullptr},
        {ui.cbAllTargets, "cbAllTargets", "QCheckBox", ui.frame, "verticalLayout_12"},
        {ui.tabWidget_2, "tabWidget_2", "QTabWidget", ui.tab_7, "verticalLayout_11"},
        {ui.tab_8, "tab_8", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_10, "verticalLayout_10", "QVBoxLayout", ui.tab_8, nullptr},
        {ui.verticalLayout_9, "verticalLayout_9", "QVBoxLayout", ui.verticalLayout_10, "verticalLayout_10"},
        {ui.tblHardware, "tblHardware", "QTableWidget", ui.tab_8, "verticalLayout_9"},
        {ui.label_2, "label_2", "QLabel", ui.tab_8, "verticalLayout_9"},
        {ui.textHDefines, "textHDefines", "QPlainTextEdit", ui.tab_8, "verticalLayout_9"},
        {ui.tab_9, "tab_9", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_13, "verticalLayout_13", "QVBoxLayout", ui.tab_9, nullptr},
        {ui.tblUSDO, "tblUSDO", "QTableWidget", ui.tab_9, "verticalLayout_13"},
        {ui.tab_10, "tab_10", "QWidget", nullptr, nullptr},
        {ui.verticalLayout_14, "verticalLayout_14", "QVBoxLayout", ui.tab_10, nullptr},
        {ui.horizontalLayout_2, "horizontalLayout_2", "QHBoxLayout", ui.verticalLayout_14, "verticalLayout_14"},
        {ui.gbISOTP, "gbISOTP", "QGroupBox", ui.tab_10, "horizontalLayout_2"},
        {ui.verticalLayout_15, "verticalLayout_15", "QVBoxLayout", ui.gbISOTP, nullptr},
        {ui.tblISOTP, "tblISOTP", "QTableWidget", ui.gbISOTP, "verticalLayout_15"},
        {ui.gbUDSServer, "gbUDSServer", "QGroupBox", ui.tab_10, "horizontalLayout_2"},
        {ui.verticalLayout_16, "verticalLayout_16", "QVBoxLayout", ui.gbUDSServer, nullptr},
        {ui.tblUDS, "tblUDS", "QTableWidget", ui.gbUDSServer, "verticalLayout_16"},
        {ui.layoutWidget, "layoutWidget", "QWidget", ui.splitter, nullptr},
        {ui.verticalLayout, "verticalLayout", "QVBoxLayout", ui.layoutWidget, nullptr},
        {ui.label, "label", "QLabel", ui.layoutWidget, "verticalLayout"},
        {ui.plainTextEdit, "plainTextEdit", "QPlainTextEdit", ui.layoutWidget, "verticalLayout"},
        {ui.horizontalLayout, "horizontalLayout", "QHBoxLayout", ui.verticalLayout_3, "verticalLayout_3"},
        {ui.btnResetChanges, "btnResetChanges", "QPushButton", form, "horizontalLayout"},
        {ui.btnImportSettings, "btnImportSettings", "QPushButton", form, "horizontalLayout"},
    };
    // Guards the table itself: an entry dropped by mistake would otherwise pass unnoticed. The
    // spacer cannot be listed because a QSpacerItem is not a QObject and has no name, class name
    // or parent to compare; it is checked at the end of this function.
    QCOMPARE(int(std::size(members)), 53); // with the spacer, 54 members
    for (const Member &m : members) {
        // Comes first because the next lines call through the pointer, and because layoutHolding
        // would match a null object with the wrong layout.
        QVERIFY2(m.object, m.name);
        QCOMPARE(m.object->objectName(), QString::fromLatin1(m.name));
        // Both sides are const char *, for which QCOMPARE compares the characters and not the
        // addresses.
        QCOMPARE(m.object->metaObject()->className(), m.kind);
        // Page widgets pass to their tab widget's page stack.
        if (m.parent)
            QCOMPARE(m.object->parent(), m.parent);
        // Entries without a layout name are pages, children of the splitter and the top layouts of
        // a widget; the search would find no holder for these, or one that the form does not name.
        if (m.layout)
            QCOMPARE(layoutHolding(form, m.object), QString::fromLatin1(m.layout));
        // Checks that the layout is really installed on its widget. For a nested layout
        // parentWidget() gives the widget further up, so verticalLayout_9 yields tab_8 while its
        // listed parent is verticalLayout_10, and the check is skipped. The same condition makes
        // the static_cast below valid, as the parent is then known to be a widget.
        if (auto *layout = qobject_cast<QLayout *>(m.object); layout && layout->parentWidget() == m.parent)
            QCOMPARE(static_cast<QWidget *>(m.parent)->layout(), layout);
        // Every widget and layout sits in its box layout with stretch 0.
        if (m.layout && m.object != ui.splitter) {
            // QBoxLayout is the common base of the vertical and the horizontal layouts, so one
            // lookup by name serves both. The splitter's own entry is skipped, but
            // verticalLayout_3 is still covered through horizontalLayout, which sits in the same
            // layout.
            auto *box = form->findChild<QBoxLayout *>(QString::fromLatin1(m.layout));
            QVERIFY(box);
            // Goes over all items of the layout, spacers included, and not just the one this entry
            // names. A layout that holds three objects is thus checked three times, which costs
            // little and keeps the table simple.
            for (int i = 0; i < box->count(); ++i)
                QCOMPARE(box->stretch(i), 0);
        }
    }

    // The form is not shown in this test, so no window system has had a chance to change the size
    // that setupUi gave it.
    QCOMPARE(form->size(), QSize(1089, 785));
    QCOMPARE(form->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(form->layout(), ui.verticalLayout_3);
    // Fixes the order of the two items, which the members table cannot do: it only says which
    // layout holds an object. The splitter is above and the row of buttons below.
    QCOMPARE(ui.verticalLayout_3->itemAt(0)->widget(), ui.splitter);
    QCOMPARE(ui.verticalLayout_3->itemAt(1)->layout(), ui.horizontalLayout);

    QCOMPARE(ui.splitter->orientation(), Qt::Vertical);
    QCOMPARE(ui.splitter->count(), 2);
    // The order in the splitter follows the order in which the children were added, so swapping
    // their creation would put the defines editor above the tabs.
    QCOMPARE(ui.splitter->widget(0), ui.tabWidget);
    QCOMPARE(ui.splitter->widget(1), ui.layoutWidget);
    // A layout that is installed on a widget takes its margins from the style unless they are set.
    // Zero on all sides therefore shows that the form sets them, whatever style the test runs
    // with.
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    // The position in this list is the tab index that the lines below use, as 1, 2 and 8. The page
    // tab_8 is missing on purpose from the list, since it belongs to the inner tabWidget_2, so
    // tab_9 has index 7 and tab_10 index 8.
    const QVector<QPair<QWidget *, QString>> pages = {
        {ui.tab, "Old"}, {ui.tab_2, "CANopen"}, {ui.tab_3, "Queue && Buffer"},
        {ui.tab_4, "Optional Services"}, {ui.tab_5, "Indication functions"},
        {ui.tab_6, "Generation"}, {ui.tab_7, "Hardware/Target"}, {ui.tab_9, "USDO"},
        {ui.tab_10, "ISO-TP && UDS"}};
    // Compared before the loop, so the loop neither asks for a page that does not exist nor
    // overlooks one that was added at the end.
    QCOMPARE(ui.tabWidget->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(ui.tabWidget->widget(i), pages[i].first);
        QCOMPARE(ui.tabWidget->tabText(i), pages[i].second);
    }
    // A doubled ampersand shows as one and gives the tab no mnemonic.
    QCOMPARE(QKeySequence::mnemonic(ui.tabWidget->tabText(2)), QKeySequence());
    // Index 8 is "ISO-TP && UDS", the other title with a doubled ampersand. With a single one, the
    // character after it would become the shortcut; here that is a space.
    QCOMPARE(QKeySequence::mnemonic(ui.tabWidget->tabText(8)), QKeySequence());
    // The form opens on "CANopen" and not on the first page. A page inserted in front moves this
    // index, and also the fixed indexes in retranslationRestoresTexts, untranslatedToolTip and
    // screenshots.
    QCOMPARE(ui.tabWidget->currentIndex(), 1);
    QCOMPARE(ui.tabWidget_2->count(), 1);
    QCOMPARE(ui.tabWidget_2->currentIndex(), 0);
    QCOMPARE(ui.tabWidget_2->tabText(0), QStringLiteral("Target 1"));

    QCOMPARE(ui.label->text(), QStringLiteral("<html><head/><body><p>Additional application-specific defines:</p></body></html>"));
    // With AutoText the label decides from the text itself whether to show it as rich text. The
    // next line asks Qt the same question, so the tags are known to be read as markup and not
    // shown to the user.
    QCOMPARE(ui.label->textFormat(), Qt::AutoText);
    QVERIFY(Qt::mightBeRichText(ui.label->text()));
    QCOMPARE(ui.label->toolTip(), QStringLiteral("This defines are written into gen_define.h in front of the target defines."));
    QCOMPARE(ui.plainTextEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!ui.plainTextEdit->backgroundVisible());
    // Qt's own default is 80 pixels, so the 0 proves that the form sets the distance itself.
    QCOMPARE(ui.plainTextEdit->tabStopDistance(), 0.0);
    QVERIFY(ui.plainTextEdit->toolTip().isEmpty());
    QVERIFY(ui.plainTextEdit->toPlainText().isEmpty());

    QCOMPARE(ui.horizontalLayout->count(), 3);
    QCOMPARE(ui.horizontalLayout->itemAt(0)->widget(), ui.btnResetChanges);
    QCOMPARE(ui.horizontalLayout->itemAt(1)->widget(), ui.btnImportSettings);
    // The spacer is the third item, after both buttons. With its Expanding width it takes up the
    // spare room, which keeps the buttons at the left end of the row.
    QCOMPARE(ui.horizontalLayout->itemAt(2)->spacerItem(), ui.horizontalSpacer);
    // A spacer has no name to look it up by, so it is recognised by its pointer above and
    // described by its size hint and policies here.
    QCOMPARE(ui.horizontalSpacer->sizeHint(), QSize(408, 20));
    QCOMPARE(ui.horizontalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.horizontalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ui.btnResetChanges->text(), QStringLiteral("Reset Changes"));
    QCOMPARE(ui.btnImportSettings->text(), QStringLiteral("Import Settings"));
}

void TestGeneralSettingsForm2::formName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // A null name stands for a form that the caller did not name; the second row shows that
    // setupUi does not replace a name that is already there.
    QTest::newRow("no name") << QString() << QStringLiteral("GeneralSettingsForm2");
    QTest::newRow("own name") << QStringLiteral("legacyPage") << QStringLiteral("legacyPage");
}

// Code that looks the form up by object name depends on this: the name chosen by the caller wins,
// and the default is only a fallback.
void TestGeneralSettingsForm2::formName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    Form f(given);
    QCOMPARE(f.widget.objectName(), expected);
}

// One row per table of the form. The values in a row must follow the order of the columns declared
// first, and each must have the exact type of its column, because Qt Test checks the type of what
// is streamed in.
void TestGeneralSettingsForm2::tableSettings_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("headers");
    // Stands for both headers, since a table here hides either both or none. The test also uses it
    // to choose how the highlight and stretch settings of the headers are checked.
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("hMinimum"); // -1: what a new table has
    QTest::addColumn<int>("hDefault");
    QTest::addColumn<int>("vMinimum");
    QTest::addColumn<int>("vDefault");
    QTest::addColumn<int>("selection"); // -1: what a new table has
    QTest::addColumn<int>("behaviour");

    const QStringList pv = {"Property", "Value"};
    // Stored as an int because the column is declared as int, and an enum value would not match
    // it. NoSelection has the value 0, which is why the mark for "not set" has to be negative.
    const int none = QAbstractItemView::NoSelection;
    // The old page differs from the other tables with hidden headers: its minimum row height is
    // 100 instead of 19, and its default row height is left to the toolkit.
    QTest::newRow("tableWidget") << "tableWidget" << 29 << 2 << pv << true << 202 << 349 << 100 << -1 << -1 << -1;
    QTest::newRow("tblCommon") << "tblCommon" << 7 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblQueue") << "tblQueue" << 8 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblOptional") << "tblOptional" << 25 << 2 << pv << true << 202 << 349 << 19 << 24 << -1 << -1;
    // The only row that names a selection behaviour, and the only table with two columns whose
    // headers are visible. The cast to int is needed for the same reason as with the selection
    // mode.
    QTest::newRow("tblIndications") << "tblIndications" << 36 << 2
                                    << QStringList{"No of dynamic functions", "Static function name"} << false
                                    << 100 << 300 << 19 << 24 << none << int(QAbstractItemView::SelectRows);
    QTest::newRow("tblGeneration") << "tblGeneration" << 5 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblHardware") << "tblHardware" << 5 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblUSDO") << "tblUSDO" << 14 << 2 << pv << true << 202 << 349 << 19 << 24 << -1 << -1;
    // In this table and the next the form sets neither section sizes nor selection, so all six
    // numbers are -1 and the expected values come from a new table at run time.
    QTest::newRow("tblISOTP") << "tblISOTP" << 6 << 1 << QStringList{"Value"} << false << -1 << -1 << -1 << -1 << -1 << -1;
    QTest::newRow("tblUDS") << "tblUDS" << 5 << 1 << QStringList{"Value"} << false << -1 << -1 << -1 << -1 << -1 << -1;
}

// Compares one table with its data row. Values given as -1 are replaced by those of an untouched
// QTableWidget, so the test does not have to know the defaults of the platform's style.
void TestGeneralSettingsForm2::tableSettings()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, headers);
    QFETCH(bool, hidden);
    QFETCH(int, hMinimum);
    QFETCH(int, hDefault);
    QFETCH(int, vMinimum);
    QFETCH(int, vDefault);
    QFETCH(int, selection);
    QFETCH(int, behaviour);

    Form f;
    // findChild searches all levels, so it also reaches tables deep in the tree, such as tblUDS
    // inside a group box on a tab page.
    auto *t = f.widget.findChild<QTableWidget *>(table);
    QVERIFY(t);
    // Created in the same process and therefore under the same style and font as the form. Section
    // sizes depend on these, so fixed numbers would fail on another system.
    QTableWidget fresh; // what the toolkit gives where the form sets nothing
    // Any negative value selects the fallback. With hMinimum 202 the result is 202, with -1 it is
    // the size of the new table, and a selection mode of 0 (NoSelection) is kept as a real value.
    const auto orDefault = [](int value, int fallback) { return value < 0 ? fallback : value; };

    QCOMPARE(t->rowCount(), rows);
    QCOMPARE(t->columnCount(), columns);
    for (int c = 0; c < columns; ++c) {
        // horizontalHeaderItem() returns null for a column whose header was not set, even if the
        // column exists, so the pointer is checked before its text is read.
        QVERIFY(t->horizontalHeaderItem(c));
        // value() gives an empty string past the end of the list, so a header list that is too
        // short shows up as a failed comparison and not as a failed assertion inside the
        // container.
        QCOMPARE(t->horizontalHeaderItem(c)->text(), headers.value(c));
        QCOMPARE(t->horizontalHeaderItem(c)->type(), int(QTableWidgetItem::Type));
    }
    QHeaderView *h = t->horizontalHeader();
    QHeaderView *v = t->verticalHeader();
    // isHidden() tells whether a header was hidden explicitly. isVisible() would be of no use
    // here, because the form is not shown and every child would answer false.
    QCOMPARE(h->isHidden(), hidden);
    QCOMPARE(v->isHidden(), hidden);
    QCOMPARE(h->minimumSectionSize(), orDefault(hMinimum, fresh.horizontalHeader()->minimumSectionSize()));
    QCOMPARE(h->defaultSectionSize(), orDefault(hDefault, fresh.horizontalHeader()->defaultSectionSize()));
    QCOMPARE(v->minimumSectionSize(), orDefault(vMinimum, fresh.verticalHeader()->minimumSectionSize()));
    QCOMPARE(v->defaultSectionSize(), orDefault(vDefault, fresh.verticalHeader()->defaultSectionSize()));
    QCOMPARE(int(t->selectionMode()), orDefault(selection, fresh.selectionMode()));
    QCOMPARE(int(t->selectionBehavior()), orDefault(behaviour, fresh.selectionBehavior()));
    // Has no column in the data, because the form leaves the edit triggers of all ten tables as
    // they are. Which cells can be edited is decided by the flags of the items.
    QCOMPARE(t->editTriggers(), fresh.editTriggers());
    QVERIFY(t->alternatingRowColors());
    QVERIFY(h->stretchLastSection());
    // Sorting is off after setupUi; retranslationRestoresTexts switches it on itself to see
    // whether the setting survives.
    QVERIFY(!t->isSortingEnabled());
    // For tables with hidden headers the expected values are fixed. For the others the highlight
    // setting is compared with a new table, and the vertical stretch is not checked.
    if (hidden) {
        QVERIFY(h->highlightSections());
        QVERIFY(!v->stretchLastSection());
    } else {
        QCOMPARE(h->highlightSections(), fresh.horizontalHeader()->highlightSections());
    }
}

// The item counts follow from the row counts and the cells without an item. "Old" has 29 x 2 = 58
// cells, of which (0, 1) and (25, 1) are empty, which leaves 56. "Queue & Buffer" has 8 x 2 = 16
// cells with one empty, which leaves 15.
void TestGeneralSettingsForm2::pageCells_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("cellItems");
    QTest::addColumn<int>("verticalItems");
    QTest::newRow("Old") << "tableWidget" << 56 << 29;
    QTest::newRow("CANopen") << "tblCommon" << 12 << 7;
    QTest::newRow("Queue & Buffer") << "tblQueue" << 15 << 8;
    QTest::newRow("Optional Services") << "tblOptional" << 49 << 25;
}

// Counts the items of one table first and then compares each cell with the list at the top. A cell
// that gains or loses an item therefore fails at the count, and the loop below names the place
// once the count is right.
void TestGeneralSettingsForm2::pageCells()
{
    QFETCH(QString, table);
    QFETCH(int, cellItems);
    QFETCH(int, verticalItems);

    Form f;
    auto *t = f.widget.findChild<QTableWidget *>(table);
    QVERIFY(t);

    int items = 0;
    // Counted from the widget and not from the list, so the number does not depend on what the
    // list contains.
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            items += t->item(r, c) ? 1 : 0;
    QCOMPARE(items, cellItems);
    int headerItems = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        headerItems += t->verticalHeaderItem(r) ? 1 : 0;
    // The expected number is the same as the row count given in tableSettings_data, so every row
    // has a header item. The loops further down rely on this when they read labels and tool tips
    // without a null check.
    QCOMPARE(headerItems, verticalItems);
    // The tables of these pages have two columns, numbered 0 and 1, so index 2 lies outside and
    // must give null.
    QVERIFY(!t->horizontalHeaderItem(2));

    int checked = 0;
    for (const Cell &cell : cells) {
        // The list holds the cells of four tables one after the other; entries of the other three
        // are passed over and are not counted.
        if (table != QLatin1String(cell.table))
            continue;
        ++checked;
        // Text for the failure message, for example "tblQueue (7, 1)". Without it a failed QVERIFY
        // in this loop would not tell which cell it was.
        const QByteArray where = QByteArray(cell.table) + " (" + QByteArray::number(cell.row) + ", "
                                 + QByteArray::number(cell.column) + ")";
        QTableWidgetItem *item = t->item(cell.row, cell.column);
        if (!cell.hasItem) {
            QVERIFY2(!item, where.constData());
            continue;
        }
        QVERIFY2(item, where.constData());
        QCOMPARE(item->type(), int(QTableWidgetItem::Type));
        QCOMPARE(item->text(), QString::fromUtf8(cell.text));
        QCOMPARE(item->toolTip(), QString::fromUtf8(cell.toolTip));
        QCOMPARE(int(item->flags()), cell.flags);
        // An invalid value means that the role was never set. The flags of many cells include
        // "checkable", but a check box appears only when this role has a value, so none is drawn
        // in these tables.
        QVERIFY2(!item->data(Qt::CheckStateRole).isValid(), where.constData());
        QVERIFY2(!item->data(Qt::BackgroundRole).isValid(), where.constData());
        QVERIFY2(!item->data(Qt::ForegroundRole).isValid(), where.constData());
        QVERIFY2(!item->data(Qt::TextAlignmentRole).isValid(), where.constData());
        // Only the header-files row of the old page has a font of its own.
        const bool ownFont = table == QLatin1String("tableWidget") && cell.row == 1 && cell.column == 0;
        // Checks both directions: the one cell with a font must have it, and all others must
        // follow the font of the table.
        QCOMPARE(item->data(Qt::FontRole).isValid(), ownFont);
        if (ownFont)
            QCOMPARE(item->font().pointSize(), 10);
    }
    // Makes sure that the list is complete for this table. For tblCommon it must hold 7 x 2 = 14
    // entries, those for cells without an item included; a forgotten entry would otherwise leave a
    // cell unchecked.
    QCOMPARE(checked, t->rowCount() * t->columnCount());

    for (const Labels &labels : rowLabels) {
        if (table != QLatin1String(labels.table))
            continue;
        // Compared before the loop, because the loop runs to the length of the list and would read
        // a null header item if there were more labels than rows.
        QCOMPARE(labels.rows.size(), t->rowCount());
        for (int r = 0; r < labels.rows.size(); ++r)
            QCOMPARE(t->verticalHeaderItem(r)->text(), QString::fromUtf8(labels.rows[r]));
    }
    // The one row label with a tool tip.
    for (int r = 0; r < t->rowCount(); ++r) {
        // Row 22 is "Bitwise PDO Mapping". The other row labels must return an empty tool tip, so
        // one added to another row by mistake is noticed.
        const bool tipped = table == QLatin1String("tblOptional") && r == 22;
        QCOMPARE(t->verticalHeaderItem(r)->toolTip(), tipped ? QStringLiteral("CO_PDO_BIT_MAPPING") : QString());
    }
    if (table == QLatin1String("tblCommon"))
        QVERIFY(t->toolTip().isEmpty());
}

// Overwrites all cell texts and tool tips, calls retranslateUi and looks at what came back. What
// returns is written by retranslateUi; what stays as typed was written only while the form was
// built, or not at all.
void TestGeneralSettingsForm2::retranslationRestoresTexts()
{
    Form f;
    const auto tables = f.widget.findChildren<QTableWidget *>();
    // The loops below would pass without checking anything if no table were found, so the number
    // is fixed first.
    QCOMPARE(tables.size(), 10);
    for (QTableWidget *t : tables) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (QTableWidgetItem *item = t->item(r, c)) {
                    // A text that no cell starts with. If the start texts were left in place, a
                    // correct text at the end would not show who had written it.
                    item->setText(QStringLiteral("typed"));
                    item->setToolTip(QStringLiteral("typed tip"));
                }
        // Comes after the texts are replaced, because a table that is being sorted may move its
        // items when a text changes, and the loop above addresses them by row and column.
        t->setSortingEnabled(true);
    }
    // Checks the tab titles in the same way as the cells, with one title standing for all.
    f.ui.tabWidget->setTabText(1, QStringLiteral("renamed"));

    // Called directly, as no translator is installed and the plain widget would not call it. The
    // texts it writes are therefore the source texts, which can be compared with the list.
    f.ui.retranslateUi(&f.widget);

    // retranslateUi must leave the sorting of each table the way it found it, here switched on.
    // This includes the six tables whose cells are not in the list.
    for (QTableWidget *t : tables)
        QVERIFY2(t->isSortingEnabled(), qPrintable(t->objectName()));
    QCOMPARE(f.ui.tabWidget->tabText(1), QStringLiteral("CANopen"));
    for (const Cell &cell : cells) {
        auto *t = f.widget.findChild<QTableWidget *>(QLatin1String(cell.table));
        QTableWidgetItem *item = t->item(cell.row, cell.column);
        // Confirms that retranslateUi neither adds an item to an empty cell nor removes one.
        QCOMPARE(bool(item), cell.hasItem);
        if (!item)
            continue;
        // An empty start text is never written, so the typed text stays.
        const QString start = QString::fromUtf8(cell.text);
        // For example, (1, 1) of tblCommon starts empty and keeps "typed", while (2, 1) gets its
        // "16" back. User input in a cell with a start value is therefore lost when retranslateUi
        // runs.
        QCOMPARE(item->text(), start.isEmpty() ? QStringLiteral("typed") : start);
        // The tool tip set while the form is built is not written again.
        const bool fixed = t == f.ui.tableWidget && cell.row == 11 && cell.column == 0;
        const QString tip = QString::fromUtf8(cell.toolTip);
        // Text and tool tip are independent of each other. "Sorted COB List" in tblQueue has a
        // text but no tool tip, so its text is restored while "typed tip" stays.
        QCOMPARE(item->toolTip(), tip.isEmpty() || fixed ? QStringLiteral("typed tip") : tip);
    }
}

// Shows which texts pass through translation by marking them. The form is built before the
// translator is installed, so a text without the mark was either not written again or not
// translated.
void TestGeneralSettingsForm2::untranslatedToolTip()
{
    Form f;
    MarkingTranslator translator;
    // Installing the translator alone changes nothing in the form, because texts already set are
    // plain strings and the plain QWidget has no handler that would fetch them anew. The call to
    // retranslateUi does that.
    QCoreApplication::installTranslator(&translator);
    f.ui.retranslateUi(&f.widget);
    // Removed before the first comparison, because a failed one leaves the function at once. The
    // marked texts stay in the widgets, so they can still be read afterwards.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(f.widget.windowTitle(), QStringLiteral("T:Form"));
    QCOMPARE(f.ui.tabWidget->tabText(0), QStringLiteral("T:Old"));
    // The mark is put in front of the source text as it is written, so the doubled ampersand is
    // kept and the title still gets no shortcut.
    QCOMPARE(f.ui.tabWidget->tabText(2), QStringLiteral("T:Queue && Buffer"));
    QCOMPARE(f.ui.tblOptional->verticalHeaderItem(22)->toolTip(), QStringLiteral("T:CO_PDO_BIT_MAPPING"));
    QCOMPARE(f.ui.btnImportSettings->text(), QStringLiteral("T:Import Settings"));
    for (const Cell &cell : cells) {
        if (!cell.hasItem)
            continue;
        auto *t = f.widget.findChild<QTableWidget *>(QLatin1String(cell.table));
        QTableWidgetItem *item = t->item(cell.row, cell.column);
        const QString text = QString::fromUtf8(cell.text);
        const QString tip = QString::fromUtf8(cell.toolTip);
        // An empty start text has no marked form to compare with, so such cells are skipped here;
        // what happens to them is covered by retranslationRestoresTexts.
        if (!text.isEmpty())
            QCOMPARE(item->text(), QStringLiteral("T:") + text);
        // The old page's SYNC tool tip is set while the form is built and
        // stays as it is in every language.
        const bool fixed = t == f.ui.tableWidget && cell.row == 11 && cell.column == 0;
        // For the fixed cell the plain tool tip is expected, for all others "T:" plus the tool
        // tip. If that tool tip were moved into retranslateUi, this line and its counterpart in
        // retranslationRestoresTexts would both have to change.
        if (!tip.isEmpty())
            QCOMPARE(item->toolTip(), fixed ? tip : QStringLiteral("T:") + tip);
    }
}

// Takes a picture of the first four pages, the ones whose cells are listed above. It compares no
// pixels; it fails only if the window does not appear or a page cannot be selected.
void TestGeneralSettingsForm2::screenshots()
{
    Form f;
    f.widget.show();
    // Waits until the window system has really shown the window, so the pictures are not taken
    // before the form is laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    // The position is the tab index, so the order must follow the first four pages: 0 is "Old" and
    // 3 is "Optional Services". The names become part of the picture names.
    const char *names[] = {"old", "canopen", "queue", "optional"};
    for (int i = 0; i < 4; ++i) {
        f.ui.tabWidget->setCurrentIndex(i);
        QCOMPARE(f.ui.tabWidget->currentIndex(), i);
        // Gives names such as "generalsettingsform2_old", which must stay distinct from page to
        // page so that one picture does not replace another.
        saveScreenshot(&f.widget, QStringLiteral("generalsettingsform2_%1").arg(QLatin1String(names[i])));
    }
}

// Provides main() with a QApplication, which must exist before any widget is created, and runs the
// slots. The moc output is included below because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(TestGeneralSettingsForm2)
#include "tst_generalsettingsform2.moc"
