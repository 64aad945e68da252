#include "projectconverter.h"

#include "objectdatabase.h"

#include <QDebug>
#include <QMap>

namespace {

const quint32 addressClaimPGN = 0xEE00;
const quint8 transmitDirection = 0x55;
// EnergyBus device positions that the corrections look at.
const int lastDevicePosition = 48;

// An unsigned decimal number held in 8 bits; 0 for a text that is none.
quint8 decimalByte(const QString &text)
{
    return quint8(text.trimmed().toUInt(nullptr, 10));
}

// An integer in C notation ("0x" hexadecimal, leading 0 octal, else
// decimal); 0 for a text that does not parse.
qlonglong cNumber(const QString &text)
{
    return text.trimmed().toLongLong(nullptr, 0);
}

QString deviceItem(int position)
{
    return QStringLiteral("device_%1").arg(position);
}

QString kindItem(int position)
{
    return QStringLiteral("sec_%1_kind").arg(position);
}

} // namespace

ProjectConverter::ProjectConverter(QObject *parent)
    : QObject(parent)
{
}

bool ProjectConverter::setDatabase(ObjectDataBase *database)
{
    mDataBase = database;
    return true;
}

bool ProjectConverter::doGenericCorrection()
{
    qDebug() << Q_FUNC_INFO;
    return true;
}

bool ProjectConverter::doCANopenCorrection()
{
    if (!mDataBase)
        return true;

    // Older versions kept the per-line NMT master list in co_ml_ms.
    if (!mDataBase->getNodes().isEmpty()) {
        const QString oldList = mDataBase->getGeneralSettingsValue(QStringLiteral("co_ml_ms"));
        if (oldList.contains(QLatin1Char(','))) {
            mDataBase->setGeneralSettingsValue(QStringLiteral("nmtmaster"), oldList);
            mDataBase->setGeneralSettingsValue(QStringLiteral("co_ml_ms"), QStringLiteral(""));
        }
    }

    // USDO servers or clients configured without their switch: switch it on.
    const QPair<const char *, const char *> usdo[] = {{"usdo_server_enabled", "usdo_server_cnt"},
                                                      {"usdo_client_enabled", "usdo_client_cnt"}};
    for (const auto &item : usdo) {
        const QString enabledItem = QLatin1String(item.first);
        const quint8 enabled = decimalByte(mDataBase->getGeneralSettingsValue(enabledItem));
        const quint8 count = decimalByte(mDataBase->getGeneralSettingsValue(QLatin1String(item.second)));
        if (enabled == 0 && count != 0)
            mDataBase->setGeneralSettingsValue(enabledItem, QStringLiteral("1"));
    }
    return true;
}

bool ProjectConverter::do1939Correction()
{
    if (!mDataBase)
        return true;
    mDataBase->fixFaultyPGNSPNCount();
    mDataBase->fixEDP_DP_PGNs();
    return true;
}

bool ProjectConverter::doMPCorrection()
{
    if (!mDataBase)
        return true;
    // The J1939 stack handles the address claim itself; a project saved
    // after a generation carries the group that the generator added.
    const QList<quint8> lines = mDataBase->getNodes();
    for (quint8 line : lines)
        mDataBase->delPGN(line, addressClaimPGN, transmitDirection);
    return true;
}

bool ProjectConverter::doEnergyBusCorrection()
{
    if (!mDataBase)
        return true;

    // Security kinds as they were before any change.
    QMap<int, qlonglong> kinds;
    for (int p = 0; p <= lastDevicePosition; ++p) {
        if (mDataBase->existEnergyBusSettingsValue(kindItem(p)))
            kinds.insert(p, cNumber(mDataBase->getEnergyBusSettingsValue(kindItem(p))));
    }

    const int count = quint8(cNumber(mDataBase->getEnergyBusSettingsValue(QStringLiteral("device_cnt"))));

    for (int n = 1; n <= lastDevicePosition; ++n) {
        if (n > count) {
            mDataBase->removeEnergyBusSettingsValue(deviceItem(n));
            mDataBase->removeEnergyBusSettingsValue(kindItem(n));
        }
    }

    // Each device entry starts with its own position.
    for (int n = 1; n <= count; ++n) {
        const QString entry = mDataBase->getEnergyBusSettingsValue(deviceItem(n));
        const QStringList pieces = entry.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        const qlonglong first = cNumber(pieces.first());
        if (first == n)
            continue;
        qDebug() << Q_FUNC_INFO << "renumbering EnergyBus device entry" << entry;
        const int blank = entry.indexOf(QLatin1Char(' '));
        const QString name = blank < 0 ? QString() : entry.mid(blank + 1);
        mDataBase->setEnergyBusSettingsValue(deviceItem(n),
                                             (QString::number(n) + QLatin1Char(' ') + name).trimmed());
        if (pieces.size() > 1 && pieces.at(1).contains(QLatin1String("ecurity"), Qt::CaseInsensitive)
            && first >= 0 && first <= lastDevicePosition && kinds.contains(int(first)))
            mDataBase->setEnergyBusSettingsValue(kindItem(n), QString::number(kinds.value(int(first))));
    }

    // Only security devices keep a security kind.
    for (int n = 1; n <= count; ++n) {
        if (!mDataBase->getEnergyBusSettingsValue(deviceItem(n))
                 .contains(QLatin1String("security"), Qt::CaseInsensitive))
            mDataBase->removeEnergyBusSettingsValue(kindItem(n));
    }
    return true;
}

void ProjectConverter::correctOpenedProject(ObjectDataBase *database, const QString &applicationName)
{
    ProjectConverter converter;
    converter.setDatabase(database);
    converter.doGenericCorrection();
    converter.doCANopenCorrection();
    if (applicationName == QLatin1String("EnergyBus Brelvant"))
        converter.doEnergyBusCorrection();
    else if (applicationName.contains(QLatin1String("J1939")))
        converter.do1939Correction();
    else if (applicationName.contains(QLatin1String("CAN Corvane")))
        converter.doMPCorrection();
}
