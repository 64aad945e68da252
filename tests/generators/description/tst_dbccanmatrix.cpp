// The DBC writer's file read by an independent reader, canmatrix (Debian's
// python3-canmatrix): messages with their identifiers, names, cycle times
// and comments, signals with their start bits, lengths, SPN numbers and
// comments; and a J1939 DBC file with wide gaps imported and written back
// with every signal at its bit, read by our reader and by canmatrix; and a
// file in vehicle DBC styles that our reader reads as canmatrix does. The
// canmatrix parts are skipped where no Python with canmatrix is installed.

#include "../../import/importrunner.h"
#include "basedbcimporter.h"
#include "canmatrixreader.h"
#include "dbcgenerator.h"
#include "dbcimporter.h"
#include "objectdatabase.h"
#include "writerrun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const quint8 TX = 0x55;

ObjectDataBase::SPN spn(quint8 pos, const QString &name, quint16 type, const QString &desc = QString())
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.datatype = type;
    s.desc = desc;
    return s;
}

void addPGN(ObjectDataBase &db, quint32 number, const QString &name, quint8 priority, quint16 cycle,
            const QString &desc, const QList<QPair<quint32, ObjectDataBase::SPN>> &spns)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.desc = desc;
    pgn.priority = priority;
    pgn.cycletime_ms = cycle;
    pgn.direction = TX;
    pgn.mappingcount = quint16(spns.size());
    QVERIFY(db.addPGN(0, number, pgn));
    for (const auto &s : spns)
        QVERIFY(db.addSPN(0, number, TX, s.first, s.second));
}

// What canmatrix read, one text per message and signal.
QStringList readBack(const QByteArray &json)
{
    QStringList out;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject frame = value.toObject();
        out << QStringLiteral("%1 0x%2%3 cycle=%4 | %5")
                   .arg(frame.value(QLatin1String("name")).toString())
                   .arg(quint32(frame.value(QLatin1String("id")).toDouble()), 0, 16)
                   .arg(frame.value(QLatin1String("extended")).toBool() ? QStringLiteral(" ext") : QString())
                   .arg(frame.value(QLatin1String("cycle")).toString(), frame.value(QLatin1String("comment")).toString());
        for (const QJsonValue &s : frame.value(QLatin1String("signals")).toArray()) {
            const QJsonObject signal = s.toObject();
            out << QStringLiteral("  %1 %2|%3 spn=%4 | %5")
                       .arg(signal.value(QLatin1String("name")).toString())
                       .arg(signal.value(QLatin1String("start")).toInt())
                       .arg(signal.value(QLatin1String("size")).toInt())
                       .arg(signal.value(QLatin1String("spn")).toString(),
                            signal.value(QLatin1String("comment")).toString());
        }
    }
    return out;
}

// The signals of every message as our reader reads them: "message: signal
// start|length", in the order of the messages and of the start bits.
QStringList ourLayout(const QString &dbc)
{
    BASEDBCImporter reader;
    reader.setImportFileName(dbc);
    QString error;
    if (!reader.readFile(error))
        return {error};
    QStringList out;
    for (quint32 id : reader.getCanIDs()) {
        for (const DbcSignal &s : reader.getSignals(id))
            out << QStringLiteral("%1: %2 %3|%4").arg(reader.getName(id), s.name).arg(s.startBit).arg(s.bitLength);
    }
    return out;
}

// The same of what canmatrix read.
QStringList canmatrixLayout(const QByteArray &json)
{
    QStringList out;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject frame = value.toObject();
        for (const QJsonValue &s : frame.value(QLatin1String("signals")).toArray()) {
            const QJsonObject signal = s.toObject();
            out << QStringLiteral("%1: %2 %3|%4")
                       .arg(frame.value(QLatin1String("name")).toString(),
                            signal.value(QLatin1String("name")).toString())
                       .arg(signal.value(QLatin1String("start")).toInt())
                       .arg(signal.value(QLatin1String("size")).toInt());
        }
    }
    return out;
}

// Every signal with its position, sign, scaling, range and unit as our
// reader reads it: "message: signal start|length sign (factor,offset)
// [min|max] unit", sorted.
QStringList ourSignals(const QString &dbc)
{
    BASEDBCImporter reader;
    reader.setImportFileName(dbc);
    QString error;
    if (!reader.readFile(error))
        return {error};
    QStringList out;
    for (quint32 id : reader.getCanIDs()) {
        for (const DbcSignal &s : reader.getSignals(id)) {
            QString unit = s.unit;
            if (unit.size() >= 2 && unit.startsWith(QLatin1Char('"')) && unit.endsWith(QLatin1Char('"')))
                unit = unit.mid(1, unit.size() - 2);
            out << QStringLiteral("%1: %2 %3|%4 %5 (%6,%7) [%8|%9] %10")
                       .arg(reader.getName(id), s.name)
                       .arg(s.startBit)
                       .arg(s.bitLength)
                       .arg(s.isSigned ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(QString::number(s.factor, 'g', 15), QString::number(s.offset, 'g', 15),
                            QString::number(s.minimum, 'g', 15), QString::number(s.maximum, 'g', 15), unit);
        }
    }
    out.sort();
    return out;
}

// The same of what canmatrix read.
QStringList canmatrixSignals(const QByteArray &json)
{
    QStringList out;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject frame = value.toObject();
        for (const QJsonValue &v : frame.value(QLatin1String("signals")).toArray()) {
            const QJsonObject s = v.toObject();
            auto real = [&s](const char *key) { return QString::number(s.value(QLatin1String(key)).toDouble(), 'g', 15); };
            out << QStringLiteral("%1: %2 %3|%4 %5 (%6,%7) [%8|%9] %10")
                       .arg(frame.value(QLatin1String("name")).toString(), s.value(QLatin1String("name")).toString())
                       .arg(s.value(QLatin1String("start")).toInt())
                       .arg(s.value(QLatin1String("size")).toInt())
                       .arg(s.value(QLatin1String("signed")).toBool() ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(real("factor"), real("offset"), real("min"), real("max"),
                            s.value(QLatin1String("unit")).toString());
        }
    }
    out.sort();
    return out;
}

} // namespace

class tst_DbcCanmatrix : public QObject
{
    Q_OBJECT

private slots:
    void writerFileReadByCanmatrix();
    void importedGapsWrittenBack();
    void readerAgreesWithCanmatrix();
};

// Two groups: one with a 4-bit fill entry between its signals and a
// signal comment with quotes over two lines, one with a group comment over
// three lines.
void tst_DbcCanmatrix::writerFileReadByCanmatrix()
{
    const QString python = CanmatrixReader::python();
    if (python.isEmpty())
        QSKIP("No Python with canmatrix (python3-canmatrix) is installed.");

    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QSettings().setValue(QStringLiteral("General/implinfo"), 2);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("startaddress"), QStringLiteral("0x80")));
    // The fill entry as the DBC import makes it.
    ObjectDataBase::SPN fill = spn(1, QStringLiteral("Dummy"), 102, QStringLiteral("Dummy Entry"));
    fill.implementation = 0;
    addPGN(db, 0xFEF1, QStringLiteral("CCVS"), 6, 100, QStringLiteral("Cruise control and vehicle speed"),
           {{84, spn(0, QStringLiteral("Wheel_Speed"), CAN::UNSIGNED16, QStringLiteral("Says \"fast\"\nin km/h"))},
            {0, fill},
            {70, spn(2, QStringLiteral("Parking_Brake"), 100)}});
    addPGN(db, 0xF004, QStringLiteral("EEC1"), 3, 10, QStringLiteral("Electronic engine controller 1\nfirst\nsecond"),
           {{899, spn(0, QStringLiteral("Torque_Mode"), 102)},
            {190, spn(1, QStringLiteral("Engine_Speed"), CAN::UNSIGNED16, QStringLiteral("Actual engine speed"))}});

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DBCGenerator writer;
    WriterRun::generate(writer, db, dir.path(), QStringLiteral("Trip"));
    if (QTest::currentTestFailed())
        return;

    QString error;
    const QByteArray json = CanmatrixReader::read(python, dir.filePath(QStringLiteral("Trip.dbc")), dir, error);
    QVERIFY2(!json.isEmpty(), qPrintable(error));

    QStringList messages = readBack(json);
    QCOMPARE(messages,
             (QStringList{"EEC1 0xcf00480 ext cycle=10 | Electronic engine controller 1\nfirst\nsecond",
                          "  Torque_Mode 0|4 spn=899 | ", "  Engine_Speed 4|16 spn=190 | Actual engine speed",
                          "CCVS 0x18fef180 ext cycle=100 | Cruise control and vehicle speed",
                          "  Wheel_Speed 0|16 spn=84 | Says \"fast\"\nin km/h", "  Parking_Brake 20|2 spn=70 | "}));
}

// A J1939 file with a 55-bit gap, a signal of 55 bits, gaps of more than
// 64 bits and signals beyond bit 255: after the import the written file has
// every signal at the bit and with the length of the original.
void tst_DbcCanmatrix::importedGapsWrittenBack()
{
    const QString original = QStringLiteral(ZVX_TEST_DATA_DIR "/j1939_gaps.dbc");
    const QStringList layout{"Gaps: Mode 0|8",     "Gaps: Flag 63|1",  "Long: First 0|4", "Long: Wide 4|55",
                             "Long: After 59|5",   "Long: Far 300|16", "Long: Tail 500|12"};
    QCOMPARE(ourLayout(original), layout);

    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QSettings().setValue(QStringLiteral("General/implinfo"), 2);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
    DBCImporter importer;
    importer.setDatabase(&db);
    importer.setActiveLine(0);
    importer.setImportFileName(original);
    const ImportRun run = runImport(importer);
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(run.errors[0].section(QLatin1Char('\n'), 1),
             QStringLiteral("1 signal(s) have a width that no J1939 data type takes and were imported without a "
                            "data type: Long.Wide (55 bits)."));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DBCGenerator writer;
    WriterRun::generate(writer, db, dir.path(), QStringLiteral("Gaps"));
    if (QTest::currentTestFailed())
        return;
    // The import's fill entries are the gaps again, and named.
    QCOMPARE(writer.getHints(),
             (QStringList{"PGN 65265: the fill entries of an import are gaps in the DBC file, not signals: SPN 0.",
                          "PGN 65266: the fill entries of an import are gaps in the DBC file, not signals: SPN 3, 4."}));
    const QString written = dir.filePath(QStringLiteral("Gaps.dbc"));
    QCOMPARE(ourLayout(written), layout);

    const QString python = CanmatrixReader::python();
    if (python.isEmpty())
        QSKIP("No Python with canmatrix (python3-canmatrix) is installed: the written file was read by our reader only.");
    QString error;
    const QByteArray json = CanmatrixReader::read(python, written, dir, error);
    QVERIFY2(!json.isEmpty(), qPrintable(error));
    QCOMPARE(canmatrixLayout(json), layout);
}

// A file in the styles of vehicle DBC files (CRLF line ends, a Latin-1
// comment, colons glued to names and positions, blanks inside and none
// between the brackets of scaling and range, a signal without receiver):
// our reader takes every signal as canmatrix does.
void tst_DbcCanmatrix::readerAgreesWithCanmatrix()
{
    const QString original = QStringLiteral(ZVX_TEST_DATA_DIR "/vehicle_styles.dbc");
    const QStringList ours = ourSignals(original);
    QCOMPARE(ours.size(), 7);
    const QString python = CanmatrixReader::python();
    if (python.isEmpty())
        QSKIP("No Python with canmatrix (python3-canmatrix) is installed.");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const QByteArray json = CanmatrixReader::read(python, original, dir, error);
    QVERIFY2(!json.isEmpty(), qPrintable(error));
    QCOMPARE(ours, canmatrixSignals(json));
}

QTEST_GUILESS_MAIN(tst_DbcCanmatrix)
#include "tst_dbccanmatrix.moc"
