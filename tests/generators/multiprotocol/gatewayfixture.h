#ifndef GATEWAYFIXTURE_H
#define GATEWAYFIXTURE_H

// The gateway example (line 0 CANopen, line 1 J1939, line 2 raw CAN) as the
// start of a multi-protocol project.

#include "objectdatabase.h"

#include <QFile>
#include <QList>
#include <QString>

namespace GatewayFixture {

// Copies the example to path and opens the copy in db, without the lines
// whose type differs from the one types gives them (types[n] for line n;
// a line types does not reach goes). False when a step fails.
inline bool open(ObjectDataBase &db, const QString &path, const QList<quint8> &types)
{
    if (!QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/gateway.qvxp"), path))
        return false;
    if (!db.openDataBase(path, true))
        return false;
    const QList<quint8> gateway = {1, 2, 4};
    for (quint8 line : {0, 1, 2}) {
        if (types.value(line) != gateway.at(line) && !db.delNode(line))
            return false;
    }
    return true;
}

} // namespace GatewayFixture

#endif // GATEWAYFIXTURE_H
