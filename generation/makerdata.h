#ifndef MAKERDATA_H
#define MAKERDATA_H

#include <QString>
#include <QtGlobal>

// The tool maker's own identifiers. Devices must not go into production
// with them, so the model check warns when a project still uses them.
namespace MakerData {

// CiA vendor-ID of the maker (object 0x1018, sub-index 1).
constexpr quint32 ciaVendorId = 0x000004A7;
// J1939 manufacturer code of the maker (11 bits of the J1939 NAME).
constexpr quint16 j1939ManufacturerCode = 1187;
inline const QString firmName = QStringLiteral("Tavrin Systems GmbH");
// Where users of the embedded stack ask about its feature limits.
inline const QString stackSupportEmail = QStringLiteral("stack-support@tavrin.example");

} // namespace MakerData

#endif // MAKERDATA_H
