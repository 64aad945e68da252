// Builds the bundled example projects that the project text form cannot
// hold (it keeps no J1939 settings, PGNs or CAN identifiers), through the
// project database:
//
//     zvx_engine_example <file.qvxp>
//         examples/engine.qvxp: one J1939 line that transmits engine speed
//         and coolant temperature and receives a torque request, with
//         managed SPNs (kept by the stack) and application SPNs (variables
//         of the application);
//     zvx_engine_example <gateway.qvxt> <file.qvxp>
//         examples/gateway.qvxp: the lines of the gateway text form
//         (CANopen line 0, J1939 line 1, raw CAN line 2) with the NAME
//         settings, an engine speed PGN on line 1 and a transmit and a
//         receive CAN identifier on line 2.

#include <QCoreApplication>
#include <QTextStream>

#include "objectdatabase.h"

namespace {

const quint8 Transmit = 0x55;
const quint8 Receive = 0x77;

bool addPgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const QString &name, quint16 cycle,
            quint16 mappings)
{
    ObjectDataBase::PGN pgn;
    pgn.number = number;
    pgn.direction = direction;
    pgn.name = name;
    pgn.priority = 3;
    pgn.cycletime_ms = cycle;
    pgn.mappingcount = mappings;
    return db.addPGN(line, number, pgn);
}

bool addSpn(ObjectDataBase &db, quint8 line, quint32 pgn, quint8 direction, quint32 number, quint16 type, quint8 pos,
            const QString &name, const QString &varname, const QString &defaultValue = QStringLiteral("0"))
{
    ObjectDataBase::SPN spn;
    spn.datatype = type;
    spn.pos = pos;
    spn.name = name;
    spn.varname = varname;
    spn.implementation = varname.isEmpty() ? 0 : 2;
    spn.defaultvalue = defaultValue;
    return db.addSPN(line, pgn, direction, number, spn);
}

// The NAME fields and start address of the J1939 lines.
bool setName(ObjectDataBase &db)
{
    const QList<QPair<QString, QString>> name = {
        {"identitynumber", "4711"}, {"manufacturercode", "100"}, {"ecuinstance", "0"},
        {"functioninstance", "0"},  {"function", "0"},           {"vehiclesystem", "0"},
        {"vehicleinstance", "0"},   {"industrygroup", "0"},      {"addresscapable", "1"},
        {"startaddress", "0x80"}};
    bool ok = true;
    for (const auto &setting : name)
        ok = ok && db.setJ1939SettingsValue(setting.first, setting.second);
    return ok;
}

bool addCanId(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction, const QString &name, quint16 cycle)
{
    ObjectDataBase::CANID canId;
    canId.id = id;
    canId.direction = direction;
    canId.name = name;
    canId.cycletime_ms = cycle;
    return db.addCANID(line, id, canId);
}

bool buildGateway(ObjectDataBase &db, const QString &textForm)
{
    bool ok = db.fromText(textForm);
    ok = ok && setName(db);
    // The J1939 line is line 1: its element of the per-line NAME fields.
    ok = ok && db.setJ1939SettingsValue(QStringLiteral("identitynumber"), QStringLiteral("4711,4712,4713"));
    ok = ok && db.setJ1939SettingsValue(QStringLiteral("manufacturercode"), QStringLiteral("100,100,100"));
    ok = ok && addPgn(db, 1, 61444, Transmit, QStringLiteral("Electronic Engine Controller 1"), 20, 1);
    ok = ok && addSpn(db, 1, 61444, Transmit, 190, CAN::UNSIGNED16, 24, QStringLiteral("Engine Speed"), QString());
    ok = ok && addCanId(db, 2, 0x181, Transmit, QStringLiteral("status"), 100);
    ok = ok && addCanId(db, 2, 0x201, Receive, QStringLiteral("command"), 0);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QTextStream err(stderr);
    if (argc != 2 && argc != 3) {
        err << "usage: zvx_engine_example [<gateway.qvxt>] <file.qvxp>\n";
        return 1;
    }

    ObjectDataBase db;
    bool ok = db.createNewDataBase();
    if (argc == 3) {
        ok = ok && buildGateway(db, QString::fromLocal8Bit(argv[1]));
        ok = ok && db.saveDataBase(QString::fromLocal8Bit(argv[2]));
        if (!ok) {
            err << "zvx_engine_example: the project could not be built: " << db.getLastErrorString() << "\n";
            return 1;
        }
        return 0;
    }
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("10000"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    ok = ok && setName(db);

    // EEC1: engine speed (application) and torque mode (managed).
    ok = ok && addPgn(db, 0, 61444, Transmit, QStringLiteral("Electronic Engine Controller 1"), 20, 2);
    ok = ok && addSpn(db, 0, 61444, Transmit, 899, 103, 0, QStringLiteral("Engine Torque Mode"), QString());
    ok = ok && addSpn(db, 0, 61444, Transmit, 190, CAN::UNSIGNED16, 24, QStringLiteral("Engine Speed"),
                      QStringLiteral("engineSpeed"));
    // ET1: coolant temperature (managed).
    ok = ok && addPgn(db, 0, 65262, Transmit, QStringLiteral("Engine Temperature 1"), 1000, 1);
    ok = ok && addSpn(db, 0, 65262, Transmit, 110, CAN::UNSIGNED8, 0, QStringLiteral("Engine Coolant Temperature"),
                      QString(), QStringLiteral("40"));
    // TSC1: requested torque (application).
    ok = ok && addPgn(db, 0, 0, Receive, QStringLiteral("Torque/Speed Control 1"), 10, 1);
    ok = ok && addSpn(db, 0, 0, Receive, 518, CAN::UNSIGNED8, 24, QStringLiteral("Requested Torque"),
                      QStringLiteral("requestedTorque"));

    ok = ok && db.saveDataBase(QString::fromLocal8Bit(argv[1]));
    if (!ok) {
        err << "zvx_engine_example: the project could not be built: " << db.getLastErrorString() << "\n";
        return 1;
    }
    return 0;
}
