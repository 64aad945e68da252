/*
 * Builds two lookup tables keyed by UDS service identifier, one with display names and one telling
 * whether a service has sub-services. Each is filled from a constant array of pairs by a builder
 * function that runs once, while the static members are initialised; the getters then hand out
 * references to those members. A service can be present in one table and absent from the other, so
 * a lookup has to cope with a missing key.
 */
#include "udssiddefinitions.h"

#include <utility>

namespace {

using namespace UDS;

// QMap sorts by key, so iteration follows the identifier's number and not the array order:
// ClearDiagnosticInformation (0x14) comes before SecurityAccess (0x27).
QMap<SID, QString> buildNames()
{
    static const std::pair<SID, const char *> names[] = {
        {DiagnosticSessionControl, "Diagnostic Session Control"},
        {ECUReset, "ECU Reset"},
        {SecurityAccess, "Security Access"},
        {CommunicationControl, "Communication Control"},
        {TesterPresent, "Tester Present"},
        {ControlDTCSetting, "Control DTC Setting"},
        {LinkControl, "Link Control"},
        {ReadDataByIdentifier, "Read Data by Identifier"},
        {ReadMemoryByAddress, "Read Memory by Address"},
        {WriteDataByIdentifier, "Write Data by Identifier"},
        {WriteMemoryByAddress, "Write Memory by Address"},
        {ClearDiagnosticInformation, "Clear Diagnostic Information"},
        {ReadDTCInformation, "Read DTC Information"},
        {IOControlByIdentifier, "IO Control by Identifier"},
        {RoutineControl, "Routine Control"},
        {RequestDownload, "Request Download"},
        {RequestUpload, "Request Upload"},
        {TransferData, "Transfer Data"},
        {RequestTransferExit, "Request Transfer Exit"},
        {RequestFileTransfer, "Request File Transfer"},
    };
    QMap<SID, QString> map;
    for (const auto &entry : names)
        map.insert(entry.first, QString::fromLatin1(entry.second));
    return map;
}

// Only ECU Reset, Read DTC Information and Routine Control are flagged as
// having sub-services; Request File Transfer and Link Control have no entry.
const std::pair<SID, bool> subServicePairs[] = {
    {DiagnosticSessionControl, false},
    {ECUReset, true},
    {SecurityAccess, false},
    {CommunicationControl, false},
    {TesterPresent, false},
    {ControlDTCSetting, false},
    {ReadDataByIdentifier, false},
    {ReadMemoryByAddress, false},
    {WriteDataByIdentifier, false},
    {WriteMemoryByAddress, false},
    {ClearDiagnosticInformation, false},
    {ReadDTCInformation, true},
    {IOControlByIdentifier, false},
    {RoutineControl, true},
    {RequestDownload, false},
    {RequestUpload, false},
    {TransferData, false},
    {RequestTransferExit, false},
};

QMap<SID, bool> buildSubServices()
{
    QMap<SID, bool> map;
    for (const auto &entry : subServicePairs)
        map.insert(entry.first, entry.second);
    return map;
}

} // namespace

// Defined in this order in one translation unit, so the names are built
// first and released last.
QMap<UDS::SID, QString> UDSSIDDefinitions::smSIDNameMap = buildNames();
QMap<UDS::SID, bool> UDSSIDDefinitions::smHasSIDSubServices = buildSubServices();

UDSSIDDefinitions::UDSSIDDefinitions() = default;

// The reference leads to the shared table itself, so a write through it would reach later callers
// too.
QMap<UDS::SID, QString> &UDSSIDDefinitions::getSIDNames()
{
    return smSIDNameMap;
}

// QMap::value() gives false for a missing key, just as for an explicit false entry; contains()
// tells the two apart.
QMap<UDS::SID, bool> &UDSSIDDefinitions::getSubServiceProperty()
{
    return smHasSIDSubServices;
}
