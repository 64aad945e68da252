// The second-generation general settings form: its frame, the settings of
// its ten tables, the rows and widgets of its nine pages and the slots that
// its owner reaches by object name, read back from the widgets that setupUi
// builds on a plain widget.

#include "screenshot.h"
#include "ui_generalsettingsform2.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTranslator>
#include <QtTest>

namespace {

struct Form
{
    explicit Form(const QString &name = QString())
    {
        widget.setObjectName(name);
        ui.setupUi(&widget);
    }
    QWidget widget;
    Ui_GeneralSettingsForm2 ui;
};

// The layout that holds an item, searched among all layouts of the form.
QString layoutHolding(QWidget *form, QObject *object)
{
    const auto layouts = form->findChildren<QLayout *>();
    for (QLayout *layout : layouts) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == object || item->layout() == object)
                return layout->objectName();
        }
    }
    return QString();
}

struct Cell
{
    const char *table;
    int row;
    int column;
    bool hasItem;
    const char *text;
    const char *toolTip;
    int flags;
    // The brush the form gives the item (0: none); see pageCells for what
    // the item holds of it.
    QRgb background = 0;
    Qt::BrushStyle brushStyle = Qt::NoBrush;
};

// Start text, tool tip, flags and background of every cell of the form's
// property tables.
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
    // tblIndications
    {"tblIndications", 0, 0, true, u8"", u8"<html><head/><body><p>CO_EVENT_DYNAMIC_CAN</p></body></html>", 0x3f},
    {"tblIndications", 0, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 1, 0, true, u8"", u8"(same values as above)", 0x00, qRgb(118, 118, 118), Qt::NoBrush},
    {"tblIndications", 1, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 2, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SDO_SERVER_READ", 0x3f},
    {"tblIndications", 2, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 3, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SDO_SERVER_WRITE", 0x3f},
    {"tblIndications", 3, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 4, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE", 0x3f},
    {"tblIndications", 4, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 5, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE", 0x3f},
    {"tblIndications", 5, 1, true, u8"", u8"", 0x00, qRgb(113, 119, 123), Qt::NoBrush},
    {"tblIndications", 6, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ", 0x3f},
    {"tblIndications", 6, 1, true, u8"", u8"", 0x00},
    {"tblIndications", 7, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SDO_CLIENT_READ", 0x3f},
    {"tblIndications", 7, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 8, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE", 0x3f},
    {"tblIndications", 8, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 9, 0, true, u8"", u8"CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER", 0x3f},
    {"tblIndications", 9, 1, true, u8"", u8"", 0x00, qRgb(121, 121, 121), Qt::NoBrush},
    {"tblIndications", 10, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SRD", 0x3f},
    {"tblIndications", 10, 1, true, u8"", u8"", 0x3f, qRgb(113, 113, 113), Qt::NoBrush},
    {"tblIndications", 11, 0, true, u8"", u8"This setting here is valid for the 3 settings below. CO_EVENT_DYNAMIC_PDO", 0x3f},
    {"tblIndications", 11, 1, true, u8"", u8"", 0x00, qRgb(112, 112, 112), Qt::NoBrush},
    {"tblIndications", 12, 0, true, u8"", u8"", 0x00, qRgb(117, 117, 117), Qt::NoBrush},
    {"tblIndications", 12, 1, true, u8"", u8"Function to be called with reception of asynchronous PDOs.", 0x3f},
    {"tblIndications", 13, 0, true, u8"", u8"", 0x00, qRgb(120, 120, 120), Qt::NoBrush},
    {"tblIndications", 13, 1, true, u8"", u8"Function to be called with reception of synchronous PDOs.", 0x3f},
    {"tblIndications", 14, 0, true, u8"", u8"", 0x00, qRgb(122, 122, 122), Qt::NoBrush},
    {"tblIndications", 14, 1, true, u8"", u8"Function to be called if RPDO monitoring expires.", 0x3f},
    {"tblIndications", 15, 0, true, u8"", u8"CO_EVENT_DYNAMIC_PDO_UPDATE", 0x37},
    {"tblIndications", 15, 1, true, u8"", u8"", 0x34},
    {"tblIndications", 16, 0, true, u8"", u8"CO_EVENT_DYNAMIC_MPDO", 0x3f},
    {"tblIndications", 16, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 17, 0, true, u8"", u8"CO_EVENT_DYNAMIC_NMT", 0x3f},
    {"tblIndications", 17, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 18, 0, true, u8"", u8"CO_EVENT_DYNAMIC_ERRCTRL", 0x3f},
    {"tblIndications", 18, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 19, 0, true, u8"", u8"CO_EVENT_DYNAMIC_STORE", 0x3f},
    {"tblIndications", 19, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 20, 0, true, u8"", u8"CO_EVENT_DYNAMIC_GFC", 0x3f},
    {"tblIndications", 20, 1, true, u8"", u8"", 0x00, qRgb(116, 116, 116), Qt::NoBrush},
    {"tblIndications", 21, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SYNC", 0x3f},
    {"tblIndications", 21, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 22, 0, true, u8"", u8"CO_EVENT_DYNAMIC_SYNC_FINISHED", 0x3f},
    {"tblIndications", 22, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 23, 0, true, u8"", u8"CO_EVENT_DYNAMIC_LED", 0x3f},
    {"tblIndications", 23, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 24, 0, true, u8"", u8"", 0x3f},
    {"tblIndications", 24, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 25, 0, true, u8"", u8"CO_EVENT_DYNAMIC_EMCY", 0x3f},
    {"tblIndications", 25, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 26, 0, true, u8"", u8"CO_EVENT_DYNAMIC_EMCY_CONSUMER", 0x3f},
    {"tblIndications", 26, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 27, 0, true, u8"", u8"CO_EVENT_DYNAMIC_TIME", 0x3f},
    {"tblIndications", 27, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 28, 0, true, u8"", u8"CO_EVENT_DYNAMIC_LSS", 0x3f},
    {"tblIndications", 28, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 29, 0, true, u8"", u8"CO_EVENT_DYNAMIC_MANAGER", 0x3f},
    {"tblIndications", 29, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 30, 0, true, u8"", u8"CO_EVENT_DYNAMIC_CFG_MAN", 0x3f},
    {"tblIndications", 30, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 31, 0, true, u8"", u8"CO_EVENT_DYNAMIC_FLYMA", 0x3f},
    {"tblIndications", 31, 1, true, u8"", u8"", 0x3f},
    {"tblIndications", 32, 0, true, u8"", u8"CO_EVENT_DYNAMIC_OBJECT_CHANGED", 0x3f},
    {"tblIndications", 32, 1, true, u8"", u8"", 0x00},
    {"tblIndications", 33, 0, true, u8"", u8"Number of registered ISO-TP Server indication (callback) functions. ISOTP_EVENT_DYNAMIC_SERVER", 0x3f},
    {"tblIndications", 33, 1, true, u8"", u8"", 0x00},
    {"tblIndications", 34, 0, true, u8"", u8"Number of registered ISO-TP Client indication (callback) functions. Sets ISOTP_EVENT_DYNAMIC_CLIENT.", 0x3f},
    {"tblIndications", 34, 1, true, u8"", u8"", 0x00},
    {"tblIndications", 35, 0, true, u8"", u8"CO_EVENT_DYNAMIC_IDNEGO", 0x3f},
    {"tblIndications", 35, 1, true, u8"", u8"", 0x00},
    // tblGeneration
    {"tblGeneration", 0, 0, true, u8"Initialization of managed variables", u8"", 0x20},
    {"tblGeneration", 0, 1, true, u8"", u8"", 0x3f},
    {"tblGeneration", 1, 0, true, u8"Use compact array definitions if applicable", u8"Only for CANopen Corvane: Compact array definition for sub indices with the same structure", 0x3f},
    {"tblGeneration", 1, 1, true, u8"", u8"Enable compact array description. This may save FLASH memory, but generation time is much longer.", 0x3f},
    {"tblGeneration", 2, 0, true, u8"Generate generation counter in gen_define.h", u8"", 0x3f},
    {"tblGeneration", 2, 1, false, nullptr, nullptr, 0},
    {"tblGeneration", 3, 0, true, u8"Memory specifier after static variables in gen_objdict.c", u8"", 0x3f},
    {"tblGeneration", 3, 1, true, u8"", u8"", 0x3f},
    {"tblGeneration", 4, 0, true, u8"Generate default values for variable strings", u8"", 0x3f},
    {"tblGeneration", 4, 1, false, nullptr, nullptr, 0},
    // tblHardware
    {"tblHardware", 0, 0, true, u8"Interval of CPU timer in µs", u8"CO_TIMER_INTERVAL - This define specifies the timer interval of the CPU timer for the CANopen stack.", 0x20},
    {"tblHardware", 0, 1, true, u8"10000", u8"", 0x3f},
    {"tblHardware", 1, 0, true, u8"Endianess (Byte-Order)", u8"Little or Big Endian", 0x3f},
    {"tblHardware", 1, 1, false, nullptr, nullptr, 0},
    {"tblHardware", 2, 0, true, u8"Enable CAN Filter (FullCAN)", u8"<html><head/><body>\n<strong>CO_DRV_FILTER</strong><br/>\nThis setting activates the filter functionality. But note, you need a lot of filter to use it effectively. For a slave for example for the following services:\n<ul>\n<li>NMT</li>\n<li> SDO Request </li>\n<li> n RPDOs</li>\n</ul>\noptionally a slave can receive other nodes:\n\n<ul><li>Heart Beat (as consumer)</li>\n<li>EMCY (as consumer)</li>\n</ul>\nTypical the CAN controller is called FullCAN controller if it has  for each filtered out CAN frame Id a own hardware storage (message object).<br/>It can also be a sophisticated CAN receiver, preferred with a hardware FIFO,  with a sophisticated acceptance filter mechanism.</body></html>", 0x3f},
    {"tblHardware", 2, 1, true, u8"", u8"<html><head/><body>This setting activates the filter functionality. But note, you need a lot of filter to use it effectively. For a slave for example for the following services:\n<ul>\n<li>NMT</li>\n<li> SDO Request </li>\n<li> n RPDOs</li>\n</ul>\noptionally a slave can receive other nodes:\n\n<ul><li>Heart Beat (as consumer)</li>\n<li>EMCY (as consumer)</li>\n</ul>\nTypical the CAN controller is called FullCAN controller if it has  for each filtered out CAN frame Id a own hardware storage (message object).<br/>It can also be a sophisticated CAN receiver, preferred with a hardware FIFO,  with a sophisticated acceptance filter mechanism.</body></html>", 0x3f},
    {"tblHardware", 3, 0, true, u8"Enable CAN Group Filter", u8"CO_DRV_GROUP_FILTER\nThe group filter mechanism is a additional feature for the general filter mechanism. The most filter can set an acceptance mask. A  often used mask enable a group for all NodeIds of a specific  command group, e.g. heartbeat consumer. In this case only one filter is required for 128 message identifiers.\n", 0x3f},
    {"tblHardware", 3, 1, true, u8"", u8"", 0x3f},
    {"tblHardware", 4, 0, true, u8"Target define  (only if multiple targets are used)", u8"", 0x3f},
    {"tblHardware", 4, 1, true, u8"", u8"<html><head/><body><p>Unique ID of target. Without white spaces. Used to identify a target out of multiple ones. E.g.  <span style=\" font-weight:600;\">XMC_FREERTOS</span> or <span style=\" font-weight:600;\">DSPIC_DEBUG.</span></p></body></html>", 0x3f},
    // tblUSDO
    {"tblUSDO", 0, 0, true, u8"Server - max. Connections (CO_USDO_SERVER_MAX_CON)", u8"This define specifies the maximal number of parallel USDO server connections.", 0x34},
    {"tblUSDO", 0, 1, true, u8"1", u8"This define specifies the maximal number of parallel USDO server connections.", 0x3f},
    {"tblUSDO", 1, 0, true, u8"Server - Bulk Timeout (CO_USDO_SERVER_BULK_TIMEOUT)", u8"", 0x34},
    {"tblUSDO", 1, 1, true, u8"100", u8"", 0x3f},
    {"tblUSDO", 2, 0, true, u8"Server - Domain Write Indication Size (CO_SUSDO_DOMAIN_CNT)", u8"", 0x34},
    {"tblUSDO", 2, 1, true, u8"0", u8"This specifies the number of CAN FD messages before a domain indication. (Data size = nr * 60)", 0x3f},
    {"tblUSDO", 3, 0, true, u8"Server - No. of dynamic Read Indications", u8"CO_EVENT_DYNAMIC_USDO_SERVER_READ", 0x3d},
    {"tblUSDO", 3, 1, true, u8"0", u8"This define specifies to number of possible  USDO server read indication functions. 1 is sufficient in most applications.", 0x3f},
    {"tblUSDO", 4, 0, true, u8"Server - No. of dynamic Write  Indications", u8"CO_EVENT_DYNAMIC_USDO_SERVER_WRITE", 0x34},
    {"tblUSDO", 4, 1, true, u8"0", u8"This define specifies to number of possible  USDO server write indication functions. 1 is sufficient in most applications.", 0x3f},
    {"tblUSDO", 5, 0, true, u8"Server - No. of dynamic Write  Check Indications", u8"CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE", 0x3d},
    {"tblUSDO", 5, 1, true, u8"0", u8"This define specifies to number of possible  USDO server check write indication functions. 1 is sufficient in most applications.", 0x3f},
    {"tblUSDO", 6, 0, true, u8"Server - No. of dynamic Domain Write Indications", u8"CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE", 0x3d},
    {"tblUSDO", 6, 1, true, u8"0", u8"This define specifies to number of possible  USDO server domain write indication functions. 1 is sufficient in most applications.", 0x3f},
    {"tblUSDO", 7, 0, true, u8"Server - Limit check at write access", u8"", 0x3d},
    {"tblUSDO", 7, 1, true, u8"0", u8"", 0x3f},
    {"tblUSDO", 8, 0, true, u8"Server - static Read Indication function name", u8"", 0x3d},
    {"tblUSDO", 8, 1, true, u8"", u8"Specify function name of static USDO server read indication function, if used", 0x3f},
    {"tblUSDO", 9, 0, true, u8"Server - static Write Indication function name", u8"", 0x3d},
    {"tblUSDO", 9, 1, true, u8"", u8"Specify function name of static USDO server write indication function, if used", 0x3f},
    {"tblUSDO", 10, 0, true, u8"Server - static Domain Write Indication function name", u8"", 0x3d},
    {"tblUSDO", 10, 1, true, u8"", u8"Specify function name of static USDO server domain write indication function, if used", 0x3f},
    {"tblUSDO", 11, 0, true, u8"Client - max. Connections (CO_USDO_CLIENT_MAX_CON)", u8"", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    {"tblUSDO", 11, 1, true, u8"0", u8"", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    {"tblUSDO", 12, 0, true, u8"Client - No. of dynamic Read Indications", u8"CO_EVENT_DYNAMIC_USDO_CLIENT_READ", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    {"tblUSDO", 12, 1, true, u8"0", u8"", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    {"tblUSDO", 13, 0, true, u8"Client - No. of dynamic Write  Indications", u8"CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    {"tblUSDO", 13, 1, true, u8"0", u8"", 0x3f, qRgb(255, 255, 127), Qt::SolidPattern},
    // tblISOTP
    {"tblISOTP", 0, 0, true, u8"", u8"Number of ISO-TP clients (per CAN line). Use comma-separated values like 2,0,1 for multiple CAN lines.", 0x3f},
    {"tblISOTP", 1, 0, true, u8"", u8"Number of ISO-TP server (per CAN line). Use comma-separated values like 2,0,1 for multiple CAN lines.", 0x3f},
    {"tblISOTP", 2, 0, true, u8"", u8"", 0x3f},
    {"tblISOTP", 3, 0, true, u8"", u8"", 0x3f},
    {"tblISOTP", 4, 0, true, u8"", u8"", 0x3f},
    {"tblISOTP", 5, 0, true, u8"", u8"", 0x3f},
    // tblUDS
    {"tblUDS", 0, 0, true, u8"5", u8"", 0x3f},
    {"tblUDS", 1, 0, true, u8"5200", u8"", 0x3f},
    {"tblUDS", 2, 0, true, u8"0x7e0", u8"Specify the CAN-ID for physical address requests to the device (for each CAN line). Use comma-separated values (e.g. 0x7e0, 0x7e0) for multiple CAN lines", 0x3f},
    {"tblUDS", 3, 0, true, u8"0x7e8", u8"Specify the CAN-ID for physical address responses from the device (for each CAN line). Use comma-separated values (e.g. 0x7e8,, 0x7e8) for multiple CAN lines", 0x3f},
    {"tblUDS", 4, 0, true, u8"0x7df", u8"Specify the CAN-ID for functional address requests to the device (for each CAN line). Use comma-separated values (e.g. 0x7df,, 0x7df) for multiple CAN lines", 0x3f},
};

struct Labels
{
    const char *table;
    QVector<const char *> rows;
};

// The texts of the vertical header items: hidden on the property tables,
// the row labels where the headers show.
const Labels rowLabels[] = {
    // tableWidget
    {"tableWidget", {u8"uk", u8"Neue Zeile", u8"NodeId", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile"}},
    // tblCommon
    {"tblCommon", {u8"uk", u8"Neue Zeile", u8"NodeId", u8"Node ID F", u8"ml m/s", u8"Overwrite", u8"simul"}},
    // tblQueue
    {"tblQueue", {u8"NodeId", u8"NodeId", u8"NodeId", u8"user tx", u8"user rx", u8"sorted cob list", u8"only 1 hb consumer", u8"CANFD"}},
    // tblOptional
    {"tblOptional", {u8"NodeId", u8"LSS Inquiry", u8"NodeId", u8"NodeId", u8"SDO Block", u8"Neue Zeile", u8"Neue Zeile", u8"Neue Zeile", u8"SDO QUEE", u8"Neue Zeile", u8"SDO Queue internal access", u8"limit", u8"SDO Domain Ind Size", u8"SDO Client Special Callback", u8"emcy networking", u8"SDO networking", u8"bootup manager", u8"config manager", u8"sdo split indici", u8"srdo loop", u8"SRDO Timer", u8"dynod", u8"bitweise", u8"ISO-TP", u8"IdNego"}},
    // tblIndications
    {"tblIndications", {u8"CAN Event", u8"Communication Event", u8"SDO Server Read", u8"SDO Server Write ", u8"SDO Server Check Write", u8"SDO Server Domain Write", u8"SDO Server Domain Read", u8"SDO Client Read ", u8"SDO Client Write", u8"SDO Network Client Event", u8"SDO Requesting Device (SRD) event", u8"PDO Event", u8"PDO Event (asynchronous)", u8"PDO Event (synchronous)", u8"PDO RPDO Timeout Event", u8"PDO Update Event", u8"MPDO Event", u8"NMT Event", u8"NMT Error Control Event", u8"Store/Restore/LOAD Event", u8"GFC Event", u8"SYNC Event", u8"SYNC Event finished", u8"LED Red Event", u8"LED Green Event", u8"Emergency Producer Event", u8"Emergency Consumer Event", u8"Time Stamp Consumer Event", u8"LSS Event", u8"NMT Bootup Manager Event", u8"Configuration Manager Event", u8"Flying Master Event", u8"Object Changed Event", u8"ISO-TP Server Event", u8"ISO-TP Client Event", u8"ID Negotiation Event"}},
    // tblGeneration
    {"tblGeneration", {u8"NodeId", u8"compact", u8"gen_gencount", u8"memspec", u8"stringdefault"}},
    // tblHardware
    {"tblHardware", {u8"timer", u8"endian", u8"filter", u8"group_filter", u8"target_id"}},
    // tblUSDO
    {"tblUSDO", {u8"USDO Client Count", u8"USDO Server Count", u8"USDO server domin ind size ", u8"Neue Zeile", u8"USDO Client Int", u8"Neue Zeile", u8"USDO Server max Con", u8"USDO Server Limit Check", u8"USDO static ReadInd", u8"USDO static WriteInd", u8"USDO static DomainWrteInd", u8"USDO Client Start", u8"USDO Client No Read", u8"USDO Client No Write"}},
    // tblISOTP
    {"tblISOTP", {u8"No of ISO-TP Client Connections", u8"No of ISO-TP Server Connections", u8"No of Dynamic Server Indications", u8"No of Dynamic Client Indications", u8"No of Dynamic Client TX Ack Indications", u8"No of Dynamic Split Indications"}},
    // tblUDS
    {"tblUDS", {u8"Security Seed/Key Length", u8"Session Timeout (ms)", u8"Physical address request ID", u8"Physical address response ID", u8"Function address request ID"}},
};

struct Tip
{
    const char *table;
    int section;
    const char *toolTip;
};

// The only vertical header items with a tool tip.
const Tip rowTips[] = {
    {"tblOptional", 22, u8"CO_PDO_BIT_MAPPING"},
    {"tblIndications", 5, u8"Enable indication function(s)/callback(s) that are called after a part of a domain is transferred."},
    {"tblIndications", 6, u8"Enable indication function(s)/callback(s) that are called after a part of a domain is transferred."},
};

// The only horizontal header items with a tool tip.
const Tip columnTips[] = {
    {"tblIndications", 0, u8"Number of indication functions that may be registered dynamically for this event"},
    {"tblIndications", 1, u8"Name of static indication function for this event"},
};

// Texts of the widgets of the last five pages, read through their
// properties; an empty text means that the form sets none.
struct WidgetText
{
    const char *object;
    const char *property;
    const char *text;
};
const WidgetText widgetTexts[] = {
    {"cbDynamicIndication", "text", u8"Enable dynamic registration of indication functions"},
    {"cbDynamicIndication", "toolTip", u8""},
    {"cbAllTargets", "toolTip", u8"<html><head/><body><p>If this is checked, all <span style=\" font-weight:600;\">targets</span> are written into gen_define.h and the activation must be handled by a define.</p><p><br/></p><p>If this is unchecked, only the <span style=\" font-weight:600;\">active target </span>is written into gen_define.h and it will be active.</p><p><br/></p><p>If this is unchecked and there are no active targets, the 1st target will be written into gen_define.h and it will be active due to backward compability.</p></body></html>"},
    {"cbAllTargets", "text", u8"Include all targets in gen_define.h"},
    {"label_2", "text", u8"Target specific defines"},
    {"label_2", "toolTip", u8""},
    {"textHDefines", "plainText", u8""},
    {"textHDefines", "toolTip", u8""},
    {"gbISOTP", "toolTip", u8"Enable ISO-TP"},
    {"gbISOTP", "title", u8"ISO-TP Support"},
    {"gbUDSServer", "toolTip", u8"Enable UDS (UDS server extension required)"},
    {"gbUDSServer", "title", u8"UDS Server Support"},
};

const char *const tabTitles[] = {"Old", "CANopen", "Queue && Buffer", "Optional Services", "Indication functions",
                                 "Generation", "Hardware/Target", "USDO", "ISO-TP && UDS"};

template <std::size_t N>
QString tipOf(const Tip (&tips)[N], const QString &table, int section)
{
    for (const Tip &tip : tips)
        if (table == QLatin1String(tip.table) && tip.section == section)
            return QString::fromUtf8(tip.toolTip);
    return QString();
}

// Answers every text of the form's context with a marked text, so a test
// sees which texts went through translation.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) != "GeneralSettingsForm2" || !*sourceText)
            return QString();
        return QStringLiteral("T:") + QString::fromUtf8(sourceText);
    }
};

} // namespace

// A form owner with the slots by object name that the settings page has;
// each records the call, so a test sees which widget reached its slot.
class SlotProbe : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void on_btnResetChanges_clicked() { calls << QStringLiteral("reset"); }
    void on_btnImportSettings_clicked() { calls << QStringLiteral("import"); }
    void on_cbDynamicIndication_clicked(bool checked) { calls << QStringLiteral("dynamic %1").arg(checked); }
    void on_cbAllTargets_clicked(bool checked) { calls << QStringLiteral("all targets %1").arg(checked); }
    void on_gbUDSServer_clicked(bool checked) { calls << QStringLiteral("uds %1").arg(checked); }
    void on_tabWidget_2_customContextMenuRequested(const QPoint &pos)
    {
        calls << QStringLiteral("menu %1,%2").arg(pos.x()).arg(pos.y());
    }
};

class TestGeneralSettingsForm2 : public QObject
{
    Q_OBJECT

private slots:
    void frame();
    void formName_data();
    void formName();
    void tableSettings_data();
    void tableSettings();
    void pageCells_data();
    void pageCells();
    void lastPagesLayout();
    void lastPagesStartStates();
    void cellEditors_data();
    void cellEditors();
    void ownerNames();
    void slotsByName();
    void retranslationRestoresTexts();
    void retranslationFindsPagesByWidget();
    void untranslatedToolTip();
    void textsGoThroughTranslation();
    void screenshots();
};

void TestGeneralSettingsForm2::frame()
{
    Form f;
    QWidget *form = &f.widget;
    const Ui_GeneralSettingsForm2 &ui = f.ui;

    struct Member
    {
        QObject *object;
        const char *name;
        const char *kind;
        QObject *parent;
        const char *layout; // the layout that holds it, or that it is the layout of
    };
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
    QCOMPARE(int(std::size(members)), 53); // with the spacer, 54 members
    for (const Member &m : members) {
        QVERIFY2(m.object, m.name);
        QCOMPARE(m.object->objectName(), QString::fromLatin1(m.name));
        QCOMPARE(m.object->metaObject()->className(), m.kind);
        // Page widgets pass to their tab widget's page stack.
        if (m.parent)
            QCOMPARE(m.object->parent(), m.parent);
        if (m.layout)
            QCOMPARE(layoutHolding(form, m.object), QString::fromLatin1(m.layout));
        if (auto *layout = qobject_cast<QLayout *>(m.object); layout && layout->parentWidget() == m.parent)
            QCOMPARE(static_cast<QWidget *>(m.parent)->layout(), layout);
        // Every widget and layout sits in its box layout with stretch 0.
        if (m.layout && m.object != ui.splitter) {
            auto *box = form->findChild<QBoxLayout *>(QString::fromLatin1(m.layout));
            QVERIFY(box);
            for (int i = 0; i < box->count(); ++i)
                QCOMPARE(box->stretch(i), 0);
        }
    }

    QCOMPARE(form->size(), QSize(1089, 785));
    QCOMPARE(form->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(form->layout(), ui.verticalLayout_3);
    QCOMPARE(ui.verticalLayout_3->itemAt(0)->widget(), ui.splitter);
    QCOMPARE(ui.verticalLayout_3->itemAt(1)->layout(), ui.horizontalLayout);

    QCOMPARE(ui.splitter->orientation(), Qt::Vertical);
    QCOMPARE(ui.splitter->count(), 2);
    QCOMPARE(ui.splitter->widget(0), ui.tabWidget);
    QCOMPARE(ui.splitter->widget(1), ui.layoutWidget);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    const QVector<QPair<QWidget *, QString>> pages = {
        {ui.tab, "Old"}, {ui.tab_2, "CANopen"}, {ui.tab_3, "Queue && Buffer"},
        {ui.tab_4, "Optional Services"}, {ui.tab_5, "Indication functions"},
        {ui.tab_6, "Generation"}, {ui.tab_7, "Hardware/Target"}, {ui.tab_9, "USDO"},
        {ui.tab_10, "ISO-TP && UDS"}};
    QCOMPARE(ui.tabWidget->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(ui.tabWidget->widget(i), pages[i].first);
        QCOMPARE(ui.tabWidget->tabText(i), pages[i].second);
    }
    // A doubled ampersand shows as one and gives the tab no mnemonic.
    QCOMPARE(QKeySequence::mnemonic(ui.tabWidget->tabText(2)), QKeySequence());
    QCOMPARE(QKeySequence::mnemonic(ui.tabWidget->tabText(8)), QKeySequence());
    QCOMPARE(ui.tabWidget->currentIndex(), 1);
    QCOMPARE(ui.tabWidget_2->count(), 1);
    QCOMPARE(ui.tabWidget_2->currentIndex(), 0);
    QCOMPARE(ui.tabWidget_2->tabText(0), QStringLiteral("Target 1"));

    QCOMPARE(ui.label->text(), QStringLiteral("<html><head/><body><p>Additional application-specific defines:</p></body></html>"));
    QCOMPARE(ui.label->textFormat(), Qt::AutoText);
    QVERIFY(Qt::mightBeRichText(ui.label->text()));
    QCOMPARE(ui.label->toolTip(), QStringLiteral("This defines are written into gen_define.h in front of the target defines."));
    QCOMPARE(ui.plainTextEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!ui.plainTextEdit->backgroundVisible());
    QCOMPARE(ui.plainTextEdit->tabStopDistance(), 0.0);
    QVERIFY(ui.plainTextEdit->toolTip().isEmpty());
    QVERIFY(ui.plainTextEdit->toPlainText().isEmpty());

    QCOMPARE(ui.horizontalLayout->count(), 3);
    QCOMPARE(ui.horizontalLayout->itemAt(0)->widget(), ui.btnResetChanges);
    QCOMPARE(ui.horizontalLayout->itemAt(1)->widget(), ui.btnImportSettings);
    QCOMPARE(ui.horizontalLayout->itemAt(2)->spacerItem(), ui.horizontalSpacer);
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
    QTest::newRow("no name") << QString() << QStringLiteral("GeneralSettingsForm2");
    QTest::newRow("own name") << QStringLiteral("legacyPage") << QStringLiteral("legacyPage");
}

void TestGeneralSettingsForm2::formName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    Form f(given);
    QCOMPARE(f.widget.objectName(), expected);
}

void TestGeneralSettingsForm2::tableSettings_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("hMinimum"); // -1: what a new table has
    QTest::addColumn<int>("hDefault");
    QTest::addColumn<int>("vMinimum");
    QTest::addColumn<int>("vDefault");
    QTest::addColumn<int>("selection"); // -1: what a new table has
    QTest::addColumn<int>("behaviour");

    const QStringList pv = {"Property", "Value"};
    const int none = QAbstractItemView::NoSelection;
    QTest::newRow("tableWidget") << "tableWidget" << 29 << 2 << pv << true << 202 << 349 << 100 << -1 << -1 << -1;
    QTest::newRow("tblCommon") << "tblCommon" << 7 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblQueue") << "tblQueue" << 8 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblOptional") << "tblOptional" << 25 << 2 << pv << true << 202 << 349 << 19 << 24 << -1 << -1;
    QTest::newRow("tblIndications") << "tblIndications" << 36 << 2
                                    << QStringList{"No of dynamic functions", "Static function name"} << false
                                    << 100 << 300 << 19 << 24 << none << int(QAbstractItemView::SelectRows);
    QTest::newRow("tblGeneration") << "tblGeneration" << 5 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblHardware") << "tblHardware" << 5 << 2 << pv << true << 202 << 349 << 19 << 24 << none << -1;
    QTest::newRow("tblUSDO") << "tblUSDO" << 14 << 2 << pv << true << 202 << 349 << 19 << 24 << -1 << -1;
    QTest::newRow("tblISOTP") << "tblISOTP" << 6 << 1 << QStringList{"Value"} << false << -1 << -1 << -1 << -1 << -1 << -1;
    QTest::newRow("tblUDS") << "tblUDS" << 5 << 1 << QStringList{"Value"} << false << -1 << -1 << -1 << -1 << -1 << -1;
}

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
    auto *t = f.widget.findChild<QTableWidget *>(table);
    QVERIFY(t);
    QTableWidget fresh; // what the toolkit gives where the form sets nothing
    const auto orDefault = [](int value, int fallback) { return value < 0 ? fallback : value; };

    QCOMPARE(t->rowCount(), rows);
    QCOMPARE(t->columnCount(), columns);
    for (int c = 0; c < columns; ++c) {
        QVERIFY(t->horizontalHeaderItem(c));
        QCOMPARE(t->horizontalHeaderItem(c)->text(), headers.value(c));
        QCOMPARE(t->horizontalHeaderItem(c)->type(), int(QTableWidgetItem::Type));
    }
    QHeaderView *h = t->horizontalHeader();
    QHeaderView *v = t->verticalHeader();
    QCOMPARE(h->isHidden(), hidden);
    QCOMPARE(v->isHidden(), hidden);
    QCOMPARE(h->minimumSectionSize(), orDefault(hMinimum, fresh.horizontalHeader()->minimumSectionSize()));
    QCOMPARE(h->defaultSectionSize(), orDefault(hDefault, fresh.horizontalHeader()->defaultSectionSize()));
    QCOMPARE(v->minimumSectionSize(), orDefault(vMinimum, fresh.verticalHeader()->minimumSectionSize()));
    QCOMPARE(v->defaultSectionSize(), orDefault(vDefault, fresh.verticalHeader()->defaultSectionSize()));
    QCOMPARE(int(t->selectionMode()), orDefault(selection, fresh.selectionMode()));
    QCOMPARE(int(t->selectionBehavior()), orDefault(behaviour, fresh.selectionBehavior()));
    QCOMPARE(t->editTriggers(), fresh.editTriggers());
    QVERIFY(t->alternatingRowColors());
    QVERIFY(h->stretchLastSection());
    QVERIFY(!t->isSortingEnabled());
    if (hidden) {
        QVERIFY(h->highlightSections());
        QVERIFY(!v->stretchLastSection());
    } else {
        QCOMPARE(h->highlightSections(), fresh.horizontalHeader()->highlightSections());
    }
}

void TestGeneralSettingsForm2::pageCells_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("cellItems");
    QTest::addColumn<int>("verticalItems");
    QTest::newRow("Old") << "tableWidget" << 56 << 29;
    QTest::newRow("CANopen") << "tblCommon" << 12 << 7;
    QTest::newRow("Queue & Buffer") << "tblQueue" << 15 << 8;
    QTest::newRow("Optional Services") << "tblOptional" << 49 << 25;
    QTest::newRow("Indication functions") << "tblIndications" << 72 << 36;
    QTest::newRow("Generation") << "tblGeneration" << 8 << 5;
    QTest::newRow("Hardware/Target") << "tblHardware" << 9 << 5;
    QTest::newRow("USDO") << "tblUSDO" << 28 << 14;
    QTest::newRow("ISO-TP") << "tblISOTP" << 6 << 6;
    QTest::newRow("UDS") << "tblUDS" << 5 << 5;
}

void TestGeneralSettingsForm2::pageCells()
{
    QFETCH(QString, table);
    QFETCH(int, cellItems);
    QFETCH(int, verticalItems);

    Form f;
    auto *t = f.widget.findChild<QTableWidget *>(table);
    QVERIFY(t);

    int items = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            items += t->item(r, c) ? 1 : 0;
    QCOMPARE(items, cellItems);
    int headerItems = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        headerItems += t->verticalHeaderItem(r) ? 1 : 0;
    QCOMPARE(headerItems, verticalItems);
    QVERIFY(!t->horizontalHeaderItem(2));

    int checked = 0;
    for (const Cell &cell : cells) {
        if (table != QLatin1String(cell.table))
            continue;
        ++checked;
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
        QVERIFY2(!item->data(Qt::CheckStateRole).isValid(), where.constData());
        // The form's NoBrush brushes paint nothing, and the toolkit's
        // setBackground() stores no background for them at all.
        const bool held = cell.background != 0 && cell.brushStyle != Qt::NoBrush;
        QCOMPARE(item->data(Qt::BackgroundRole).isValid(), held);
        if (held) {
            QCOMPARE(item->background().color(), QColor::fromRgba(cell.background));
            QCOMPARE(item->background().style(), cell.brushStyle);
        }
        QVERIFY2(!item->data(Qt::ForegroundRole).isValid(), where.constData());
        QVERIFY2(!item->data(Qt::TextAlignmentRole).isValid(), where.constData());
        // Only the header-files row of the old page has a font of its own.
        const bool ownFont = table == QLatin1String("tableWidget") && cell.row == 1 && cell.column == 0;
        QCOMPARE(item->data(Qt::FontRole).isValid(), ownFont);
        if (ownFont)
            QCOMPARE(item->font().pointSize(), 10);
    }
    QCOMPARE(checked, t->rowCount() * t->columnCount());

    for (const Labels &labels : rowLabels) {
        if (table != QLatin1String(labels.table))
            continue;
        QCOMPARE(labels.rows.size(), t->rowCount());
        for (int r = 0; r < labels.rows.size(); ++r)
            QCOMPARE(t->verticalHeaderItem(r)->text(), QString::fromUtf8(labels.rows[r]));
    }
    for (int r = 0; r < t->rowCount(); ++r)
        QCOMPARE(t->verticalHeaderItem(r)->toolTip(), tipOf(rowTips, table, r));
    for (int c = 0; c < t->columnCount(); ++c)
        QCOMPARE(t->horizontalHeaderItem(c)->toolTip(), tipOf(columnTips, table, c));
    if (table == QLatin1String("tblCommon"))
        QVERIFY(t->toolTip().isEmpty());
}

void TestGeneralSettingsForm2::lastPagesLayout()
{
    Form f;
    const Ui_GeneralSettingsForm2 &ui = f.ui;

    // Each box layout of the last five pages with its items, top to bottom
    // or left to right.
    const QVector<QPair<QLayout *, QVector<QObject *>>> layouts = {
        {ui.verticalLayout_7, {ui.cbDynamicIndication, ui.tblIndications}},
        {ui.verticalLayout_8, {ui.tblGeneration}},
        {ui.verticalLayout_11, {ui.frame, ui.tabWidget_2}},
        {ui.verticalLayout_12, {ui.cbAllTargets}},
        {ui.verticalLayout_10, {ui.verticalLayout_9}},
        {ui.verticalLayout_9, {ui.tblHardware, ui.label_2, ui.textHDefines}},
        {ui.verticalLayout_13, {ui.tblUSDO}},
        {ui.verticalLayout_14, {ui.horizontalLayout_2}},
        {ui.horizontalLayout_2, {ui.gbISOTP, ui.gbUDSServer}},
        {ui.verticalLayout_15, {ui.tblISOTP}},
        {ui.verticalLayout_16, {ui.tblUDS}},
    };
    for (const auto &entry : layouts) {
        QLayout *layout = entry.first;
        QCOMPARE(layout->count(), entry.second.size());
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            QObject *held = item->widget() ? static_cast<QObject *>(item->widget()) : item->layout();
            QVERIFY2(held == entry.second[i], qPrintable(layout->objectName()));
            QCOMPARE(static_cast<QBoxLayout *>(layout)->stretch(i), 0);
            QCOMPARE(item->alignment(), Qt::Alignment());
        }
    }

    QCOMPARE(ui.frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(ui.frame->frameShadow(), QFrame::Raised);
    QCOMPARE(ui.verticalLayout_12->spacing(), 0);
    QCOMPARE(ui.verticalLayout_12->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(ui.tabWidget_2->count(), 1);
    QCOMPARE(ui.tabWidget_2->widget(0), ui.tab_8);
    QCOMPARE(ui.tabWidget_2->currentWidget(), ui.tab_8);

    for (const WidgetText &expected : widgetTexts) {
        QObject *object = f.widget.findChild<QObject *>(QLatin1String(expected.object));
        QVERIFY2(object, expected.object);
        QCOMPARE(object->property(expected.property).toString(), QString::fromUtf8(expected.text));
    }
    // The text box for the target defines keeps a new text box's settings.
    QPlainTextEdit fresh;
    QCOMPARE(ui.textHDefines->lineWrapMode(), fresh.lineWrapMode());
    QCOMPARE(ui.textHDefines->backgroundVisible(), fresh.backgroundVisible());
    QCOMPARE(ui.textHDefines->tabStopDistance(), fresh.tabStopDistance());
    QCOMPARE(ui.label_2->textFormat(), Qt::AutoText);
}

void TestGeneralSettingsForm2::lastPagesStartStates()
{
    Form f;
    const Ui_GeneralSettingsForm2 &ui = f.ui;

    // The form does not tie the check box to column 0: the column shows
    // while the box is unchecked, and a click on the plain form changes
    // nothing in the table.
    QVERIFY(ui.cbDynamicIndication->isEnabled());
    QVERIFY(!ui.cbDynamicIndication->isChecked());
    QVERIFY(!ui.tblIndications->isColumnHidden(0));
    ui.cbDynamicIndication->click();
    QVERIFY(ui.cbDynamicIndication->isChecked());
    QVERIFY(!ui.tblIndications->isColumnHidden(0));

    QVERIFY(!ui.cbAllTargets->isChecked());
    // The page switches the inner tab widget to custom menus, not the form.
    QCOMPARE(ui.tabWidget_2->contextMenuPolicy(), Qt::DefaultContextMenu);

    // Both group boxes start unchecked, which disables their tables; each
    // box enables its own table only.
    QVERIFY(ui.gbISOTP->isCheckable());
    QVERIFY(ui.gbUDSServer->isCheckable());
    QVERIFY(!ui.gbISOTP->isChecked());
    QVERIFY(!ui.gbUDSServer->isChecked());
    QVERIFY(!ui.tblISOTP->isEnabled());
    QVERIFY(!ui.tblUDS->isEnabled());
    ui.gbISOTP->setChecked(true);
    QVERIFY(ui.tblISOTP->isEnabled());
    QVERIFY(!ui.tblUDS->isEnabled());
    ui.gbISOTP->setChecked(false);
    ui.gbUDSServer->setChecked(true);
    QVERIFY(!ui.tblISOTP->isEnabled());
    QVERIFY(ui.tblUDS->isEnabled());

    // The ten stack defines of the USDO page, each named by its row's
    // property cell, in the text or as the tool tip.
    const QVector<QPair<int, QString>> defines = {
        {0, "CO_USDO_SERVER_MAX_CON"}, {1, "CO_USDO_SERVER_BULK_TIMEOUT"}, {2, "CO_SUSDO_DOMAIN_CNT"},
        {3, "CO_EVENT_DYNAMIC_USDO_SERVER_READ"}, {4, "CO_EVENT_DYNAMIC_USDO_SERVER_WRITE"},
        {5, "CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE"}, {6, "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE"},
        {11, "CO_USDO_CLIENT_MAX_CON"}, {12, "CO_EVENT_DYNAMIC_USDO_CLIENT_READ"},
        {13, "CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE"}};
    for (const auto &define : defines) {
        QTableWidgetItem *item = ui.tblUSDO->item(define.first, 0);
        QVERIFY2(item->text().contains(QLatin1Char('(') + define.second + QLatin1Char(')'))
                     || item->toolTip() == define.second,
                 qPrintable(define.second));
    }
}

void TestGeneralSettingsForm2::cellEditors_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editor");

    QTest::newRow("indications, disabled column 0") << 4 << "tblIndications" << 1 << 0 << false;
    QTest::newRow("indications, disabled column 1") << 4 << "tblIndications" << 33 << 1 << false;
    QTest::newRow("indications, brush but new flags") << 4 << "tblIndications" << 10 << 1 << true;
    QTest::newRow("indications, editable without drop") << 4 << "tblIndications" << 15 << 0 << true;
    QTest::newRow("indications, enabled only") << 4 << "tblIndications" << 15 << 1 << false;
    QTest::newRow("generation, enabled only") << 5 << "tblGeneration" << 0 << 0 << false;
    QTest::newRow("generation, new flags") << 5 << "tblGeneration" << 1 << 0 << true;
    QTest::newRow("hardware, enabled only") << 6 << "tblHardware" << 0 << 0 << false;
    QTest::newRow("hardware, new flags") << 6 << "tblHardware" << 4 << 0 << true;
    QTest::newRow("USDO, not selectable") << 7 << "tblUSDO" << 0 << 0 << false;
    QTest::newRow("USDO, selectable") << 7 << "tblUSDO" << 3 << 0 << false;
    QTest::newRow("USDO, client row") << 7 << "tblUSDO" << 11 << 0 << true;
    QTest::newRow("USDO, value") << 7 << "tblUSDO" << 8 << 1 << true;
}

void TestGeneralSettingsForm2::cellEditors()
{
    QFETCH(int, page);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, editor);

    Form f;
    f.ui.tabWidget->setCurrentIndex(page);
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    auto *t = f.widget.findChild<QTableWidget *>(table);
    QTableWidgetItem *item = t->item(row, column);
    QVERIFY(item);
    t->scrollToItem(item);
    QCoreApplication::processEvents();

    // A double click (the test tool sends its second press as the double
    // click event alone) opens an editor on exactly the editable cells.
    const QPoint centre = t->visualItemRect(item).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, centre);
    const auto editors = t->viewport()->findChildren<QLineEdit *>();
    QCOMPARE(!editors.isEmpty(), editor);
    // None of these tables selects by a click.
    if (t->selectionMode() == QAbstractItemView::NoSelection)
        QVERIFY(t->selectedItems().isEmpty());
}

void TestGeneralSettingsForm2::ownerNames()
{
    Form f;
    const Ui_GeneralSettingsForm2 &ui = f.ui;

    // Each widget that the settings page addresses by name, with the title
    // of the page it stands on (none: outside the tab widget's pages).
    struct Named
    {
        const char *name;
        const char *kind;
        const char *page;
    };
    const Named names[] = {
        {"tabWidget", "QTabWidget", nullptr},
        {"btnResetChanges", "QPushButton", nullptr},
        {"btnImportSettings", "QPushButton", nullptr},
        {"plainTextEdit", "QPlainTextEdit", nullptr},
        {"tblCommon", "QTableWidget", "CANopen"},
        {"tblQueue", "QTableWidget", "Queue && Buffer"},
        {"tblOptional", "QTableWidget", "Optional Services"},
        {"cbDynamicIndication", "QCheckBox", "Indication functions"},
        {"tblIndications", "QTableWidget", "Indication functions"},
        {"tblGeneration", "QTableWidget", "Generation"},
        {"cbAllTargets", "QCheckBox", "Hardware/Target"},
        {"tabWidget_2", "QTabWidget", "Hardware/Target"},
        {"tblHardware", "QTableWidget", "Hardware/Target"},
        {"textHDefines", "QPlainTextEdit", "Hardware/Target"},
        {"tab_9", "QWidget", "USDO"},
        {"tblUSDO", "QTableWidget", "USDO"},
        {"gbISOTP", "QGroupBox", "ISO-TP && UDS"},
        {"tblISOTP", "QTableWidget", "ISO-TP && UDS"},
        {"gbUDSServer", "QGroupBox", "ISO-TP && UDS"},
    };
    for (const Named &named : names) {
        auto *widget = f.widget.findChild<QWidget *>(QLatin1String(named.name));
        QVERIFY2(widget, named.name);
        QCOMPARE(widget->metaObject()->className(), named.kind);
        QString page;
        for (QWidget *w = widget; w && w != &f.widget; w = w->parentWidget())
            if (ui.tabWidget->indexOf(w) >= 0)
                page = ui.tabWidget->tabText(ui.tabWidget->indexOf(w));
        QCOMPARE(page, named.page ? QString::fromUtf8(named.page) : QString());
    }

    // The value items that the page writes into: the item of row 4 of
    // tblCommon, whose flags follow the NMT choice, and column 0 of
    // tblISOTP, which the UDS group box fills.
    QVERIFY(ui.tblCommon->item(4, 1));
    for (int r = 0; r < 6; ++r)
        QVERIFY(ui.tblISOTP->item(r, 0));
    // The cells that take an editor widget lie inside their tables.
    const QVector<QPair<QTableWidget *, QPoint>> editorCells = {
        {ui.tblCommon, {0, 1}}, {ui.tblCommon, {5, 1}}, {ui.tblQueue, {5, 1}}, {ui.tblQueue, {6, 1}},
        {ui.tblQueue, {7, 1}}};
    for (const auto &cell : editorCells) {
        QVERIFY(cell.second.x() < cell.first->rowCount());
        QVERIFY(cell.second.y() < cell.first->columnCount());
    }
}

void TestGeneralSettingsForm2::slotsByName()
{
    SlotProbe probe;
    Ui_GeneralSettingsForm2 ui;
    ui.setupUi(&probe);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));

    ui.btnResetChanges->click();
    ui.btnImportSettings->click();
    ui.cbDynamicIndication->click();
    ui.cbAllTargets->click();
    ui.tabWidget->setCurrentWidget(ui.tab_10);
    QTest::keyClick(ui.gbUDSServer, Qt::Key_Space);
    ui.tabWidget->setCurrentWidget(ui.tab_7);
    ui.tabWidget_2->setContextMenuPolicy(Qt::CustomContextMenu);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(12, 7));
    QCoreApplication::sendEvent(ui.tabWidget_2, &menu);

    // A click on the ISO-TP group box checks it and reaches no slot.
    QTest::keyClick(ui.gbISOTP, Qt::Key_Space);
    QVERIFY(ui.gbISOTP->isChecked());

    QCOMPARE(probe.calls, QStringList({"reset", "import", "dynamic 1", "all targets 1", "uds 1", "menu 12,7"}));
}

void TestGeneralSettingsForm2::retranslationRestoresTexts()
{
    Form f;
    const auto tables = f.widget.findChildren<QTableWidget *>();
    QCOMPARE(tables.size(), 10);
    QHash<QTableWidgetItem *, QPair<Qt::ItemFlags, QVariant>> settings;
    for (QTableWidget *t : tables) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (QTableWidgetItem *item = t->item(r, c)) {
                    settings.insert(item, {item->flags(), item->data(Qt::BackgroundRole)});
                    item->setText(QStringLiteral("typed"));
                    item->setToolTip(QStringLiteral("typed tip"));
                }
        for (int r = 0; r < t->rowCount(); ++r)
            t->verticalHeaderItem(r)->setText(QStringLiteral("typed"));
        for (int c = 0; c < t->columnCount(); ++c)
            t->horizontalHeaderItem(c)->setText(QStringLiteral("typed"));
        t->setSortingEnabled(true);
    }
    for (int i = 0; i < f.ui.tabWidget->count(); ++i)
        f.ui.tabWidget->setTabText(i, QStringLiteral("renamed"));
    f.ui.tabWidget_2->setTabText(0, QStringLiteral("renamed"));
    for (const WidgetText &text : widgetTexts)
        f.widget.findChild<QObject *>(QLatin1String(text.object))->setProperty(text.property, QStringLiteral("typed"));

    f.ui.retranslateUi(&f.widget);

    for (QTableWidget *t : tables) {
        QVERIFY2(t->isSortingEnabled(), qPrintable(t->objectName()));
        for (int c = 0; c < t->columnCount(); ++c)
            QVERIFY(t->horizontalHeaderItem(c)->text() != QLatin1String("typed"));
    }
    for (const Labels &labels : rowLabels) {
        auto *t = f.widget.findChild<QTableWidget *>(QLatin1String(labels.table));
        for (int r = 0; r < labels.rows.size(); ++r)
            QCOMPARE(t->verticalHeaderItem(r)->text(), QString::fromUtf8(labels.rows[r]));
    }
    for (int i = 0; i < f.ui.tabWidget->count(); ++i)
        QCOMPARE(f.ui.tabWidget->tabText(i), QString::fromUtf8(tabTitles[i]));
    QCOMPARE(f.ui.tabWidget_2->tabText(0), QStringLiteral("Target 1"));
    // Texts the form sets come back; where it sets none, the typed text stays.
    for (const WidgetText &text : widgetTexts) {
        const QString start = QString::fromUtf8(text.text);
        QCOMPARE(f.widget.findChild<QObject *>(QLatin1String(text.object))->property(text.property).toString(),
                 start.isEmpty() ? QStringLiteral("typed") : start);
    }
    // Retranslation leaves flags and backgrounds alone.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        QCOMPARE(it.key()->flags(), it.value().first);
        QCOMPARE(it.key()->data(Qt::BackgroundRole), it.value().second);
    }
    for (const Cell &cell : cells) {
        auto *t = f.widget.findChild<QTableWidget *>(QLatin1String(cell.table));
        QTableWidgetItem *item = t->item(cell.row, cell.column);
        QCOMPARE(bool(item), cell.hasItem);
        if (!item)
            continue;
        // An empty start text is never written, so the typed text stays.
        const QString start = QString::fromUtf8(cell.text);
        QCOMPARE(item->text(), start.isEmpty() ? QStringLiteral("typed") : start);
        // The tool tip set while the form is built is not written again.
        const bool fixed = t == f.ui.tableWidget && cell.row == 11 && cell.column == 0;
        const QString tip = QString::fromUtf8(cell.toolTip);
        QCOMPARE(item->toolTip(), tip.isEmpty() || fixed ? QStringLiteral("typed tip") : tip);
    }
}

void TestGeneralSettingsForm2::retranslationFindsPagesByWidget()
{
    // The page removes "Old", and with its flag further pages: every page
    // left keeps its own title, and a removed page gets none.
    Form f;
    QTabWidget *tabs = f.ui.tabWidget;
    tabs->removeTab(tabs->indexOf(f.ui.tab));
    tabs->removeTab(tabs->indexOf(f.ui.tab_5));
    tabs->removeTab(tabs->indexOf(f.ui.tab_9));
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, QStringLiteral("renamed"));

    f.ui.retranslateUi(&f.widget);

    const QStringList titles = {"CANopen", "Queue && Buffer", "Optional Services", "Generation", "Hardware/Target",
                                "ISO-TP && UDS"};
    QCOMPARE(tabs->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(tabs->tabText(i), titles[i]);
}

void TestGeneralSettingsForm2::untranslatedToolTip()
{
    Form f;
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    f.ui.retranslateUi(&f.widget);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(f.widget.windowTitle(), QStringLiteral("T:Form"));
    QCOMPARE(f.ui.tabWidget->tabText(0), QStringLiteral("T:Old"));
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
        if (!text.isEmpty())
            QCOMPARE(item->text(), QStringLiteral("T:") + text);
        // The old page's SYNC tool tip is set while the form is built and
        // stays as it is in every language.
        const bool fixed = t == f.ui.tableWidget && cell.row == 11 && cell.column == 0;
        if (!tip.isEmpty())
            QCOMPARE(item->toolTip(), fixed ? tip : QStringLiteral("T:") + tip);
    }
}

void TestGeneralSettingsForm2::textsGoThroughTranslation()
{
    // No text of the last five pages is set while the form is built: all
    // of them, header texts and row labels included, are translated.
    Form f;
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    f.ui.retranslateUi(&f.widget);
    QCoreApplication::removeTranslator(&translator);

    const QString mark = QStringLiteral("T:");
    for (int i = 0; i < f.ui.tabWidget->count(); ++i)
        QCOMPARE(f.ui.tabWidget->tabText(i), mark + QString::fromUtf8(tabTitles[i]));
    QCOMPARE(f.ui.tabWidget_2->tabText(0), QStringLiteral("T:Target 1"));
    for (const WidgetText &text : widgetTexts) {
        const QString start = QString::fromUtf8(text.text);
        const QString shown = f.widget.findChild<QObject *>(QLatin1String(text.object))->property(text.property).toString();
        QCOMPARE(shown, start.isEmpty() ? start : mark + start);
    }
    for (QTableWidget *t : f.widget.findChildren<QTableWidget *>()) {
        for (int c = 0; c < t->columnCount(); ++c) {
            QTableWidgetItem *header = t->horizontalHeaderItem(c);
            QVERIFY2(header->text().startsWith(mark), qPrintable(t->objectName()));
            const QString tip = tipOf(columnTips, t->objectName(), c);
            QCOMPARE(header->toolTip(), tip.isEmpty() ? tip : mark + tip);
        }
        for (int r = 0; r < t->rowCount(); ++r) {
            QTableWidgetItem *header = t->verticalHeaderItem(r);
            QVERIFY2(header->text().startsWith(mark), qPrintable(t->objectName()));
            const QString tip = tipOf(rowTips, t->objectName(), r);
            QCOMPARE(header->toolTip(), tip.isEmpty() ? tip : mark + tip);
        }
    }
}

void TestGeneralSettingsForm2::screenshots()
{
    Form f;
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    const char *names[] = {"old", "canopen", "queue", "optional", "indications", "generation", "hardware", "usdo",
                           "isotp_uds"};
    for (int i = 0; i < 9; ++i) {
        f.ui.tabWidget->setCurrentIndex(i);
        QCOMPARE(f.ui.tabWidget->currentIndex(), i);
        saveScreenshot(&f.widget, QStringLiteral("generalsettingsform2_%1").arg(QLatin1String(names[i])));
    }
}

QTEST_MAIN(TestGeneralSettingsForm2)
#include "tst_generalsettingsform2.moc"
