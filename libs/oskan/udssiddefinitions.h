#ifndef UDSSIDDEFINITIONS_H
#define UDSSIDDEFINITIONS_H

#include "oskan_global.h"

#include <QMap>
#include <QString>

namespace UDS {

// Service identifiers of ISO 14229-1 known to the system. A plain enum of
// int width: the tables and the project database use it as a four-byte key
// and also store identifiers that have no enumerator here.
enum SID : int {
    DiagnosticSessionControl = 0x10,
    ECUReset = 0x11,
    ClearDiagnosticInformation = 0x14,
    ReadDTCInformation = 0x19,
    ReadDataByIdentifier = 0x22,
    ReadMemoryByAddress = 0x23,
    SecurityAccess = 0x27,
    CommunicationControl = 0x28,
    WriteDataByIdentifier = 0x2E,
    IOControlByIdentifier = 0x2F,
    RoutineControl = 0x31,
    RequestDownload = 0x34,
    RequestUpload = 0x35,
    TransferData = 0x36,
    RequestTransferExit = 0x37,
    RequestFileTransfer = 0x38,
    WriteMemoryByAddress = 0x3D,
    TesterPresent = 0x3E,
    ControlDTCSetting = 0x85,
    LinkControl = 0x87
};

} // namespace UDS

// The UDS service names and sub-service flags. Both tables are built when
// the library is loaded and never change afterwards; callers take copies,
// which share the data until one side changes its copy.
class LIBOSKAN_EXPORT UDSSIDDefinitions
{
public:
    UDSSIDDefinitions();

    static QMap<UDS::SID, QString> &getSIDNames();
    static QMap<UDS::SID, bool> &getSubServiceProperty();

    static QMap<UDS::SID, QString> smSIDNameMap;
    static QMap<UDS::SID, bool> smHasSIDSubServices;
};

#endif // UDSSIDDEFINITIONS_H
