// Round trips: the J1939 text documentation read back by the PGN/SPN text
// importer, the DBC file read back by the J1939 DBC importer, and a
// transmit-only set written, imported and written again.
//
// Not carried by the text documentation, so not compared: SPN descriptions,
// default values, kinds other than 0 and 2 (with their variable names), the
// safety and CAN FD fields.
// Not carried by the DBC file: the direction (every group comes back as
// transmit), the PS byte of PDU1 receive groups, inhibit times, default
// values, the safety and CAN FD fields, and without implementation details
// the kinds and variable names (with them, an empty variable name of kind 0
// is not written and comes back made from the SPN name, and a kind other
// than 0 comes back as 2: the attribute knows only managed and variable).

#include "dbcgenerator.h"
#include "dbcimporter.h"
#include "doctxtimporter.h"
#include "generatedtext.h"
#include "../../import/importrunner.h"
#include "j1939fillentry.h"
#include "j1939textdocgenerator.h"
#include "objectdatabase.h"

#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

const quint8 TX = 0x55;
const quint8 RX = 0x77;
const quint8 Staging = 255;

std::unique_ptr<ObjectDataBase> newJ1939Project()
{
    std::unique_ptr<ObjectDataBase> db(new ObjectDataBase);
    if (!db->createNewDataBase() || !db->addNode(Staging, ObjectDataBase::NODE_DATA_T())
        || !db->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2"))
        || !db->setJ1939SettingsValue(QStringLiteral("startaddress"), QStringLiteral("0x80")))
        qFatal("cannot create the project");
    return db;
}

ObjectDataBase::SPN spn(quint8 pos, const QString &name, quint16 type, quint8 kind = 0,
                        const QString &varname = QString(), quint16 bitsize = 0)
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.datatype = type;
    s.implementation = kind;
    s.varname = varname;
    s.bitsize = bitsize;
    s.desc = QStringLiteral("About ") + name;
    s.defaultvalue = QStringLiteral("3");
    return s;
}

void addPGN(ObjectDataBase &db, quint32 number, quint8 direction, const QString &name, quint8 priority,
            quint16 cycle, quint16 inhibit, const QList<QPair<quint32, ObjectDataBase::SPN>> &spns)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.desc = QStringLiteral("Group ") + name;
    pgn.priority = priority;
    pgn.cycletime_ms = cycle;
    pgn.inhibittime_ms = inhibit;
    pgn.direction = direction;
    pgn.issafe = true;
    pgn.FD_AssuranceType = 2;
    pgn.mappingcount = quint16(spns.size());
    QVERIFY(db.addPGN(0, number, pgn));
    for (const auto &s : spns)
        QVERIFY(db.addSPN(0, number, direction, s.first, s.second));
}

// Two transmit groups (one PDU2 with a 4-bit fill entry as the DBC import
// makes it, an SPN of the user's named "DummyLevel" and a description
// holding quotes, a backslash and a line break, one with a text of 200
// bits and an SPN named "dummy_x") and, unless transmit only, the PDU1
// request received.
void makeFixture(ObjectDataBase &db, bool transmitOnly)
{
    ObjectDataBase::SPN wheel = spn(0, QStringLiteral("Wheel_Speed"), CAN::UNSIGNED16, 2, QStringLiteral("wheelSpeed"));
    wheel.desc = QStringLiteral("Says \"fast\", C:\\km\nper hour");
    ObjectDataBase::SPN fill = spn(1, QStringLiteral("Dummy"), 102);
    fill.desc = QStringLiteral("Dummy Entry");
    addPGN(db, 0xFEF1, TX, QStringLiteral("CCVS"), 6, 100, 0,
           {{84, wheel},
            {0, fill},
            {70, spn(2, QStringLiteral("Parking_Brake"), CAN::BOOLEAN)},
            {85, spn(3, QStringLiteral("DummyLevel"), CAN::UNSIGNED16, 2, QStringLiteral("dummyLevel"))},
            {86, spn(4, QStringLiteral("Set_Speed"), CAN::UNSIGNED8, 2, QStringLiteral("setSpeed"))},
            {87, spn(5, QStringLiteral("Ref_Speed"), CAN::UNSIGNED8, 1, QStringLiteral("refSpeed"))}});
    addPGN(db, 0xF004, TX, QStringLiteral("EEC1"), 3, 10, 50,
           {{899, spn(0, QStringLiteral("Torque_Mode"), 102)},
            {190, spn(1, QStringLiteral("Engine_Speed"), CAN::UNSIGNED16, 2, QStringLiteral("engineSpeed"))},
            {237, spn(2, QStringLiteral("VIN"), 121, 2, QStringLiteral("vin"), 200)},
            {91, spn(3, QStringLiteral("dummy_x"), CAN::UNSIGNED8)}});
    if (!transmitOnly)
        addPGN(db, 0xEA00, RX, QStringLiteral("Request"), 6, 0, 0,
               {{2540, spn(0, QStringLiteral("PGN_Requested"), 22, 2, QStringLiteral("pgnRequested"))}});
}

void setImplInfo(int value)
{
    QSettings().setValue(QStringLiteral("General/implinfo"), value);
}

bool generate(AbstractGenerator &writer, ObjectDataBase &db, quint8 line, const QString &dir)
{
    writer.setOutputDirectory(dir);
    writer.setDataBase(&db);
    writer.setProjectName(QStringLiteral("Trip"));
    writer.setActiveLine(line);
    if (!writer.checkWritability() || writer.startGeneration() != AbstractGenerator::Done)
        return false;
    writer.wait();
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    return !writer.getWasError();
}

ImportRun importInto(BaseDataImporter &importer, ObjectDataBase &db, quint8 line, const QString &path)
{
    importer.setDatabase(&db);
    importer.setActiveLine(line);
    importer.setImportFileName(path);
    return runImport(importer);
}

// What the text documentation carries of a line, one text per group and SPN.
QStringList textFields(ObjectDataBase &db, quint8 line)
{
    QStringList out;
    for (const quint8 direction : {TX, RX}) {
        for (const quint32 number : db.getPGNs(line, direction, false)) {
            ObjectDataBase::PGN p;
            db.getPGNData(line, number, direction, p);
            out << QStringLiteral("PGN %1 %2 %3 cycle=%4 prio=%5 inhibit=%6")
                       .arg(number).arg(direction == TX ? "TX" : "RX", p.name).arg(p.cycletime_ms)
                       .arg(p.priority).arg(p.inhibittime_ms);
            for (const quint32 n : db.getSPNs(line, number, direction)) {
                ObjectDataBase::SPN s;
                db.getSPNData(line, number, direction, n, s);
                out << QStringLiteral("  %1: SPN %2 %3 type=%4 bits=%5 var=%6")
                           .arg(s.pos).arg(n).arg(s.name).arg(s.datatype).arg(s.bitsize)
                           .arg(s.implementation == 2 ? s.varname : QString());
            }
        }
    }
    return out;
}

// What the DBC file carries of a line: groups by number (the PS byte of
// PDU1 groups cleared, the receive ones come back with the own address),
// without the fill entries of the imports (SPNs merely named like them
// stay); kinds and variable names only with the implementation details.
QStringList dbcFields(ObjectDataBase &db, quint8 line, bool implementation)
{
    QMap<quint32, QStringList> groups;
    for (const quint8 direction : {TX, RX}) {
        for (const quint32 number : db.getPGNs(line, direction, false)) {
            ObjectDataBase::PGN p;
            db.getPGNData(line, number, direction, p);
            const quint32 key = (((number >> 8) & 0xFF) < 0xF0) ? (number & ~0xFFu) : number;
            QStringList &text = groups[key];
            text << QStringLiteral("PGN %1 %2 cycle=%3 prio=%4").arg(key).arg(p.name).arg(p.cycletime_ms).arg(p.priority);
            for (const quint32 n : db.getSPNs(line, number, direction)) {
                ObjectDataBase::SPN s;
                db.getSPNData(line, number, direction, n, s);
                if (J1939FillEntry::isFillEntry(n, s))
                    continue;
                QString spnText = QStringLiteral("  SPN %1 %2").arg(n).arg(s.name);
                if (implementation)
                    spnText += QStringLiteral(" kind=%1").arg(s.implementation == 0 ? 0 : 2);
                if (implementation && s.implementation != 0)
                    spnText += QStringLiteral(" var=%1").arg(s.varname);
                text << spnText;
            }
        }
    }
    QStringList out;
    for (const QStringList &text : qAsConst(groups))
        out << text;
    return out;
}

// The signals of a DBC text by message name: "name: signal start|length".
QStringList signalLayout(const QString &dbc)
{
    QStringList out;
    static const QRegularExpression line(QStringLiteral("^(?:BO_ \\d+ (\\w+):|( SG_ \\w+ : \\d+\\|\\d+))"),
                                         QRegularExpression::MultilineOption);
    QString message;
    for (auto it = line.globalMatch(dbc); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty())
            message = m.captured(1);
        else
            out << message + QLatin1Char(':') + m.captured(2);
    }
    out.sort();
    return out;
}

} // namespace

class tst_DocRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textDocumentation();
    void dbc_data();
    void dbc();
    void dbcWrittenAgain();

private:
    struct DbcTrip
    {
        std::unique_ptr<ObjectDataBase> source, target;
        QString first, second;
    };
    void dbcTrip(bool transmitOnly, DbcTrip &trip);

    QTemporaryDir mDir;
    int mTrips = 0;
};

void tst_DocRoundTrip::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QVERIFY(mDir.isValid());
}

void tst_DocRoundTrip::textDocumentation()
{
    setImplInfo(1);
    auto source = newJ1939Project();
    makeFixture(*source, false);
    J1939TextDocGenerator writer;
    QVERIFY(generate(writer, *source, 0, mDir.path()));

    auto target = newJ1939Project();
    DOCTXTImporter importer;
    const ImportRun run = importInto(importer, *target, 0, mDir.filePath(QStringLiteral("Trip_doc.txt")));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(target->getPGNs(0, RX, false), QList<quint32>{0xEA00});
    QCOMPARE(textFields(*target, 0), textFields(*source, 0));
}

void tst_DocRoundTrip::dbc_data()
{
    QTest::addColumn<int>("implinfo");
    QTest::newRow("implementation details") << 1;
    QTest::newRow("without implementation details") << 2;
}

// Writes the fixture as DBC, imports the file into the staging line of a
// second project and writes that line again.
void tst_DocRoundTrip::dbcTrip(bool transmitOnly, DbcTrip &trip)
{
    trip.source = newJ1939Project();
    makeFixture(*trip.source, transmitOnly);
    const QString first = mDir.filePath(QStringLiteral("first%1").arg(++mTrips));
    const QString second = mDir.filePath(QStringLiteral("second%1").arg(mTrips));
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    DBCGenerator writer;
    QVERIFY(generate(writer, *trip.source, 0, first));
    trip.first = GeneratedText::read(first + QStringLiteral("/Trip.dbc"));

    trip.target = newJ1939Project();
    DBCImporter importer;
    const ImportRun run = importInto(importer, *trip.target, Staging, first + QStringLiteral("/Trip.dbc"));
    QCOMPARE(run.errors, QStringList());
    DBCGenerator again;
    QVERIFY(generate(again, *trip.target, Staging, second));
    trip.second = GeneratedText::read(second + QStringLiteral("/Trip.dbc"));
}

void tst_DocRoundTrip::dbc()
{
    QFETCH(int, implinfo);
    setImplInfo(implinfo);
    DbcTrip trip;
    dbcTrip(false, trip);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(trip.target->getPGNs(Staging, RX, false).isEmpty());
    QCOMPARE(dbcFields(*trip.target, Staging, implinfo == 1), dbcFields(*trip.source, 0, implinfo == 1));
    // The fill entry is a gap, the SPNs named like one are signals with
    // their numbers and comments.
    const quint32 ccvs = 0x98FEF180, eec1 = 0x8CF00480;
    QVERIFY(!trip.first.contains(QLatin1String(" SG_ Dummy ")));
    QVERIFY(trip.first.contains(QLatin1String(" SG_ Parking_Brake : 20|1@1+")));
    QVERIFY(trip.first.contains(QLatin1String(" SG_ DummyLevel : 21|16@1+")));
    QVERIFY(trip.first.contains(QStringLiteral("BA_ \"SPN\" SG_ %1 DummyLevel 85;\n").arg(ccvs)));
    QVERIFY(trip.first.contains(QStringLiteral("CM_ SG_ %1 DummyLevel \"About DummyLevel\";\n").arg(ccvs)));
    QVERIFY(trip.first.contains(QStringLiteral("BA_ \"SPN\" SG_ %1 dummy_x 91;\n").arg(eec1)));
    QVERIFY(trip.first.contains(QStringLiteral("CM_ SG_ %1 dummy_x \"About dummy_x\";\n").arg(eec1)));
    ObjectDataBase::SPN level;
    QVERIFY(trip.target->getSPNData(Staging, 0xFEF1, TX, 85, level));
    QCOMPARE(level.desc, QStringLiteral("About DummyLevel"));
    // Start bits and lengths: the imported groups written again lay out
    // their signals as before.
    QCOMPARE(signalLayout(trip.second), signalLayout(trip.first));
}

void tst_DocRoundTrip::dbcWrittenAgain()
{
    setImplInfo(1);
    DbcTrip trip;
    dbcTrip(true, trip);
    if (QTest::currentTestFailed())
        return;
    ObjectDataBase::SPN written, back;
    QVERIFY(trip.source->getSPNData(0, 0xFEF1, TX, 84, written));
    QVERIFY(trip.target->getSPNData(Staging, 0xFEF1, TX, 84, back));
    QCOMPARE(back.desc, written.desc);
    QVERIFY(trip.first.contains(QLatin1String("\"Says \\\"fast\\\", C:\\\\km\nper hour\";")));
    QCOMPARE(trip.second, trip.first);
}

QTEST_GUILESS_MAIN(tst_DocRoundTrip)
#include "tst_docroundtrip.moc"
