// Builds examples/engine.qvxp, the bundled J1939 example device, through the
// project database: one J1939 line that transmits engine speed and coolant
// temperature and receives a torque request, with managed SPNs (kept by the
// stack) and application SPNs (variables of the application).
//
//     zvx_engine_example <file.qvxp>

#include <QCoreApplication>
#include <QTextStream>

#include "objectdatabase.h"

namespace {

const quint8 Transmit = 0x55;
const quint8 Receive = 0x77;

bool addPgn(ObjectDataBase &db, quint32 number, quint8 direction, const QString &name, quint16 cycle,
            quint16 mappings)
{
    ObjectDataBase::PGN pgn;
    pgn.number = number;
    pgn.direction = direction;
    pgn.name = name;
    pgn.priority = 3;
    pgn.cycletime_ms = cycle;
    pgn.mappingcount = mappings;
    return db.addPGN(0, number, pgn);
}

bool addSpn(ObjectDataBase &db, quint32 pgn, quint8 direction, quint32 number, quint16 type, quint8 pos,
            const QString &name, const QString &varname, const QString &defaultValue = QStringLiteral("0"))
{
    ObjectDataBase::SPN spn;
    spn.datatype = type;
    spn.pos = pos;
    spn.name = name;
    spn.varname = varname;
    spn.implementation = varname.isEmpty() ? 0 : 2;
    spn.defaultvalue = defaultValue;
    return db.addSPN(0, pgn, direction, number, spn);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: zvx_engine_example <file.qvxp>\n";
        return 1;
    }

    ObjectDataBase db;
    bool ok = db.createNewDataBase();
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("10000"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    const QList<QPair<QString, QString>> name = {
        {"identitynumber", "4711"}, {"manufacturercode", "100"}, {"ecuinstance", "0"},
        {"functioninstance", "0"},  {"function", "0"},           {"vehiclesystem", "0"},
        {"vehicleinstance", "0"},   {"industrygroup", "0"},      {"addresscapable", "1"},
        {"startaddress", "0x80"}};
    for (const auto &setting : name)
        ok = ok && db.setJ1939SettingsValue(setting.first, setting.second);

    // EEC1: engine speed (application) and torque mode (managed).
    ok = ok && addPgn(db, 61444, Transmit, QStringLiteral("Electronic Engine Controller 1"), 20, 2);
    ok = ok && addSpn(db, 61444, Transmit, 899, 103, 0, QStringLiteral("Engine Torque Mode"), QString());
    ok = ok && addSpn(db, 61444, Transmit, 190, CAN::UNSIGNED16, 24, QStringLiteral("Engine Speed"),
                      QStringLiteral("engineSpeed"));
    // ET1: coolant temperature (managed).
    ok = ok && addPgn(db, 65262, Transmit, QStringLiteral("Engine Temperature 1"), 1000, 1);
    ok = ok && addSpn(db, 65262, Transmit, 110, CAN::UNSIGNED8, 0, QStringLiteral("Engine Coolant Temperature"),
                      QString(), QStringLiteral("40"));
    // TSC1: requested torque (application).
    ok = ok && addPgn(db, 0, Receive, QStringLiteral("Torque/Speed Control 1"), 10, 1);
    ok = ok && addSpn(db, 0, Receive, 518, CAN::UNSIGNED8, 24, QStringLiteral("Requested Torque"),
                      QStringLiteral("requestedTorque"));

    ok = ok && db.saveDataBase(QString::fromLocal8Bit(argv[1]));
    if (!ok) {
        err << "zvx_engine_example: the project could not be built: " << db.getLastErrorString() << "\n";
        return 1;
    }
    return 0;
}
