// Names that the importers give to the variables they bring onto a line:
// from source texts that C refuses as they stand (keywords of C and of the
// compilers, reserved words, digits first, marks, the generated files' own
// names), beside the names the line already holds and over two imports of
// one name, each importer derives names that the model check takes, and no
// two variables of the line share one.

#include "../import/dbctesthelper.h"
#include "../import/importrunner.h"
#include "boatxmlimporter.h"
#include "csvimporter.h"
#include "dbcimporter.h"
#include "edsimporter.h"
#include "j1939importer.h"
#include "modelchecker.h"
#include "importedobject.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"

#include <QtTest>

namespace {

enum Importer { Eds, Dcf, Icsv, J1939Dbc, RawCanDbc, DigitalAnnex, PgnXml };

const quint8 Transmit = 0x55;

// Texts of objects, groups and signals as vendors' files hold them.
const QStringList Hostile = {
    QStringLiteral("Switch"),      QStringLiteral("Default"),        QStringLiteral("_1stGear"),
    QStringLiteral("Engine Speed [rpm]"), QStringLiteral("2nd Gear Ratio"), QStringLiteral("int"),
    QStringLiteral("12V_Voltage"), QStringLiteral("ASM"),            QStringLiteral("OD const vis string"),
    QStringLiteral("od_description"), QStringLiteral("main"),        QStringLiteral("__int128"),
    QStringLiteral("UNSIGNED8"),   QStringLiteral("_7_Mode"),        QStringLiteral("v_87040"),
    QStringLiteral("Speed"),       QStringLiteral("speed"),          QStringLiteral("#"),
};

// DBC signal names are identifiers: the texts a DBC file can hold.
const QStringList HostileSignals = {
    QStringLiteral("Switch"), QStringLiteral("Default"),  QStringLiteral("_1stGear"),
    QStringLiteral("int"),    QStringLiteral("ASM"),      QStringLiteral("main"),
    QStringLiteral("od_description"), QStringLiteral("__int128"), QStringLiteral("UNSIGNED8"),
    QStringLiteral("_7_Mode"), QStringLiteral("Speed"),   QStringLiteral("SPEED"),
    QStringLiteral("switch_"), QStringLiteral("v_switch"), QStringLiteral("asm_1"),
};

// An EDS (or DCF) with a DOMAIN at 0x2200 (its variable v_87040) and a
// writable string named by each text.
QByteArray edsFile(const QStringList &texts)
{
    QByteArray eds = "[2200]\nParameterName=Domain\nObjectType=0x7\nDataType=0x000F\nAccessType=rw\n";
    for (int i = 0; i < texts.size(); ++i)
        eds += "[" + QByteArray::number(0x2201 + i, 16) + "]\nParameterName=" + texts.at(i).toUtf8()
            + "\nObjectType=0x7\nDataType=0x0009\nAccessType=rw\nDefaultValue=ab\n";
    return eds;
}

// An object list of the same objects; a row's variable name is the one
// given at its place in varnames (none where that is empty or missing).
QByteArray icsvFile(const QStringList &texts, const QStringList &varnames = {})
{
    QByteArray csv = "index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,value,"
                     "description,size,implementation,haslimit,lowlimit,uplimit,nvstorage\n"
                     "0x2200,0,VARIABLE,DOMAIN,Domain,,rw,no,0,0,,,0,ManagedVariable,no,0,0,no\n";
    for (int i = 0; i < texts.size(); ++i)
        csv += "0x" + QByteArray::number(0x2201 + i, 16) + ",0,VARIABLE,VISIBLE_STRING," + texts.at(i).toUtf8()
            + "," + varnames.value(i).toUtf8() + ",rw,no,1,1,ab,,2,ManagedVariable,no,0,0,no\n";
    return csv;
}

// Messages of eight 8-bit signals; the first message's identifier is
// first (a J1939 identifier of priority 6 when it has bit 31 set).
QByteArray dbcFile(const QStringList &texts, quint32 first)
{
    QByteArray dbc;
    for (int i = 0; i < texts.size(); ++i) {
        if (i % 8 == 0)
            dbc += "\nBO_ " + QByteArray::number(first + quint32(i / 8) * 0x100) + " M" + QByteArray::number(i / 8)
                + ": 8 X\n";
        dbc += " SG_ " + texts.at(i).toUtf8() + " : " + QByteArray::number(i % 8 * 8) + "|8@1+ (1,0) [0|0] \"\" X\n";
    }
    return dbc;
}

// Digital Annex records (fields split by the section sign) of groups of
// eight 1-byte SPNs.
QByteArray annexFile(const QStringList &texts, quint32 firstGroup)
{
    QStringList records;
    for (int i = 0; i < texts.size(); ++i) {
        QStringList f;
        for (int n = 0; n < 30; ++n)
            f << QStringLiteral("x%1").arg(n);
        f[4] = QString::number(firstGroup + quint32(i / 8));
        f[5] = QStringLiteral("Group %1").arg(i / 8);
        f[6] = QStringLiteral("G%1").arg(i / 8);
        f[12] = QStringLiteral("100 ms");
        f[14] = QStringLiteral("6");
        f[16] = QString::number(i % 8 + 1);
        f[17] = QString::number(5000 + i);
        f[18] = texts.at(i);
        f[19] = QStringLiteral("1 byte");
        f[29] = QStringLiteral("J1939DA");
        records << f.join(QChar(0x00A7));
    }
    return records.join(QLatin1Char('\n')).toUtf8() + '\n';
}

QByteArray pgnXmlFile(const QStringList &texts, quint32 firstGroup)
{
    QByteArray groups;
    for (int g = 0; g * 8 < texts.size(); ++g) {
        QByteArray fields;
        for (int i = g * 8; i < qMin(int(texts.size()), g * 8 + 8); ++i)
            fields += "<Field><Order>" + QByteArray::number(i % 8 + 1) + "</Order><Name>"
                + texts.at(i).toHtmlEscaped().toUtf8() + "</Name><BitLength>8</BitLength></Field>";
        groups += "<PGNInfo><PGN>" + QByteArray::number(firstGroup + quint32(g)) + "</PGN><Id>x</Id><Description>Group "
            + QByteArray::number(g) + "</Description><Complete>true</Complete><Fields>" + fields
            + "</Fields></PGNInfo>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PGNDefinitions Version=\"0.1\"><PGNs>" + groups
        + "</PGNs></PGNDefinitions>\n";
}

// Every variable name of line 0 with what holds it.
QMultiMap<QString, QString> lineVariables(ObjectDataBase &db)
{
    QMultiMap<QString, QString> names;
    for (quint16 index : db.getIndices(0, 0x1000, 0xFFFF)) {
        for (quint8 sub : db.getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (db.getSubIndexData(0, index, sub, data) && data.implementation == 2)
                names.insert(data.varname, QStringLiteral("object 0x%1-%2").arg(index, 0, 16).arg(sub));
        }
    }
    for (quint8 direction : {quint8(0x77), Transmit}) {
        for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(0, direction, 0, 0xFFFFFFFFu)) {
            for (const ObjectDataBase::SPN &spn : group.spns) {
                if (spn.implementation != 0)
                    names.insert(spn.varname, QStringLiteral("SPN %1").arg(spn.spnnumber));
            }
        }
        for (const ObjectDataBase::CANIDWithElements &message : db.getCANIDsWithElements(0, direction)) {
            for (const ObjectDataBase::DataElement &element : message.elements) {
                if (element.implementation != 0)
                    names.insert(element.varname, QStringLiteral("signal %1 of 0x%2").arg(element.name).arg(message.id, 0, 16));
            }
        }
    }
    return names;
}

} // namespace

class TestImportedNames : public QObject
{
    Q_OBJECT

private slots:
    void namesTheCheckTakes_data();
    void namesTheCheckTakes();
    void setKeepsItsShape_data();
    void setKeepsItsShape();

private:
    // Imports the content into line 0 (the DBC files through the staging
    // line and the copy of the import dialogs).
    void import(ObjectDataBase &db, int importer, const QByteArray &content);
    QTemporaryDir tmp;
    int files = 0;
};

void TestImportedNames::namesTheCheckTakes_data()
{
    QTest::addColumn<int>("importer");
    QTest::addColumn<QList<QByteArray>>("contents"); // imported one after the other
    QTest::addColumn<QStringList>("expected");       // names the line must hold

    // The object imports name a string after its own text, then after the
    // object's and its own, then by its index and sub-index; a DOMAIN by its
    // index and sub-index.
    const QStringList objects = {"v_87040", "v_87040_v_87040", "switch_switch", "int_int", "main_main", "speed",
                                 "speed_speed", "unsigned8", "v_switch"};
    QTest::newRow("EDS") << int(Eds) << QList<QByteArray>{edsFile(Hostile)} << objects;
    QTest::newRow("DCF") << int(Dcf) << QList<QByteArray>{edsFile(Hostile)} << objects;
    QTest::newRow("ICSV") << int(Icsv) << QList<QByteArray>{icsvFile(Hostile)} << objects;
    // A name the file gives in a later row stays with that row; the name
    // derived for an earlier row moves.
    QTest::newRow("ICSV, a later row gives the derived name")
        << int(Icsv) << QList<QByteArray>{icsvFile({"Speed", "Other", "Switch"}, {"", "speed", ""})}
        << QStringList{"speed_speed", "speed", "switch_switch"};
    QTest::newRow("EDS twice") << int(Eds) << QList<QByteArray>{edsFile(Hostile), edsFile(Hostile)} << objects;
    // The DBC importers keep letters and digits; a name the line holds or
    // an earlier signal took gets the message's number.
    QTest::newRow("J1939 DBC") << int(J1939Dbc) << QList<QByteArray>{dbcFile(HostileSignals, 0x98FF0000u)}
                               << QStringList{"v_switch_ff00", "v_1stgear", "v_7mode", "v_int", "v_asm", "v_main",
                                              "oddescription", "int128", "speed", "speed_ff01", "v_switch_ff01"};
    QTest::newRow("J1939 DBC, two files with Speed")
        << int(J1939Dbc)
        << QList<QByteArray>{dbcFile({"Speed"}, 0x98FF0000u), dbcFile({"Speed", "SPEED"}, 0x98FF1000u)}
        << QStringList{"speed", "speed_ff10", "speed_ff10_2"};
    QTest::newRow("raw CAN DBC") << int(RawCanDbc) << QList<QByteArray>{dbcFile(HostileSignals, 0x301)}
                                 << QStringList{"v_switch_301", "v_1stgear", "v_int", "v_asm", "speed", "speed_401"};
    QTest::newRow("raw CAN DBC, two files with Speed")
        << int(RawCanDbc) << QList<QByteArray>{dbcFile({"Speed"}, 0x301), dbcFile({"Speed"}, 0x401)}
        << QStringList{"speed", "speed_401"};
    // The Digital Annex and XML imports drop blanks and marks and keep
    // underscores.
    const QStringList compact = {"v_switch_ff00", "enginespeedrpm", "v_2ndgearratio", "v_12v_voltage", "v_1stgear",
                                 "v_7_mode", "v_int", "v__int128", "v_od_description", "v_main", "speed",
                                 "speed_ff02", "v_ff02"};
    QTest::newRow("Digital Annex") << int(DigitalAnnex) << QList<QByteArray>{annexFile(Hostile, 65280)} << compact;
    QTest::newRow("Digital Annex twice")
        << int(DigitalAnnex) << QList<QByteArray>{annexFile({"Speed"}, 65280), annexFile({"Speed"}, 65290)}
        << QStringList{"speed", "speed_ff0a"};
    QTest::newRow("PGN XML") << int(PgnXml) << QList<QByteArray>{pgnXmlFile(Hostile, 65280)} << compact;
}

void TestImportedNames::import(ObjectDataBase &db, int importer, const QByteArray &content)
{
    const char *suffix = importer == Dcf ? "dcf" : importer == Eds ? "eds" : importer == Icsv ? "icsv"
        : importer == PgnXml ? "xml" : importer == DigitalAnnex ? "csv" : "dbc";
    const QString path = tmp.filePath(QStringLiteral("f%1.%2").arg(++files).arg(QLatin1String(suffix)));
    std::unique_ptr<BaseDataImporter> reader;
    switch (importer) {
    case Eds:
    case Dcf:
        reader = std::make_unique<EDSImporter>();
        break;
    case Icsv:
        reader = std::make_unique<CsvImporter>();
        break;
    case J1939Dbc:
        reader = std::make_unique<DBCImporter>();
        break;
    case RawCanDbc:
        reader = std::make_unique<RawCanDBCImporter>();
        reader->directionFilter = Transmit;
        break;
    case DigitalAnnex:
        reader = std::make_unique<J1939Importer>();
        break;
    case PgnXml:
        reader = std::make_unique<BoatXMLImporter>();
        break;
    }
    const bool staged = importer == J1939Dbc || importer == RawCanDbc;
    if (!staged) {
        const ImportRun run = importContent(*reader, &db, path, content);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        return;
    }
    // The import dialogs read a DBC file into the staging line and copy
    // what the user picks onto the line.
    QVERIFY(db.delNode(255));
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();
    reader->setDatabase(&db);
    reader->setActiveLine(255);
    QVERIFY(reader->setImportFileName(path));
    runImport(*reader);
    if (importer == J1939Dbc) {
        const QList<quint32> groups = db.getPGNs(255, Transmit, false);
        QVERIFY(!groups.isEmpty());
        for (quint32 number : groups)
            QVERIFY(db.copyPGNFromDatabase(&db, 255, 0, number, Transmit, Transmit, 2));
        ImportedObject::makeCopiedSpnNamesUnique(db, 0, Transmit, groups);
    } else {
        const QList<quint32> ids = db.getCANIDs(255, Transmit);
        QVERIFY(!ids.isEmpty());
        for (quint32 id : ids)
            QVERIFY(db.copyCANIDFromDatabase(&db, 255, 0, id, Transmit, Transmit, 2));
        ImportedObject::makeCopiedSignalNamesUnique(db, 0, Transmit, ids);
    }
}

void TestImportedNames::namesTheCheckTakes()
{
    QFETCH(int, importer);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QStringList, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    // A name the line holds before: an application variable named as the
    // first text derives.
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = CANopen::VAR;
    object.name = QStringLiteral("Held");
    QVERIFY(db.addIndex(0, 0x2100, object));
    ObjectDataBase::SUBINDEX_DATA_T held;
    held.name = QStringLiteral("Held");
    held.datatype = CAN::UNSIGNED8;
    held.accesstype = QStringLiteral("rw");
    held.implementation = 2;
    held.varname = QStringLiteral("v_switch");
    QVERIFY(db.addSubIndex(0, 0x2100, 0, held));

    for (const QByteArray &content : contents) {
        import(db, importer, content);
        if (QTest::currentTestFailed())
            return;
    }

    // No two variables of the line share a name.
    const QMultiMap<QString, QString> names = lineVariables(db);
    QStringList shared;
    for (const QString &name : names.uniqueKeys()) {
        if (names.count(name) > 1)
            shared << name + QStringLiteral(": ") + QStringList(names.values(name)).join(QStringLiteral(", "));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join('\n')));
    for (const QString &name : expected)
        QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not among ") + names.keys().join(' ')));

    // The check takes every name on the line kind it belongs to.
    const bool objects = importer == Eds || importer == Dcf || importer == Icsv;
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), objects ? QStringLiteral("1")
                                                                             : importer == RawCanDbc ? QStringLiteral("4")
                                                                                                     : QStringLiteral("2")));
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    bool corrected = false;
    checker.startGlobalCheck(&db);
    checker.startCANopenCheck(0, &db, corrected);
    checker.startJ1939Check(1, 0, &db, {});
    checker.startRawCanCheck(0, &db);
    QStringList refused;
    for (const QList<QVariant> &finding : spy) {
        const QString text = finding.at(0).toString();
        if (text.contains(QLatin1String("variable name")) || text.contains(QLatin1String("one variable has one type"))
            || text.contains(QLatin1String("needs a variable name")))
            refused << text;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
}

void TestImportedNames::setKeepsItsShape_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("expected");
    const QStringList block{"block[0].state", "block[1].state", "&block[1].value", "level"};
    QTest::newRow("nothing held") << "" << block << block;
    QTest::newRow("a root held, renamed alike")
        << "block" << block << QStringList{"block_2[0].state", "block_2[1].state", "&block_2[1].value", "level"};
    QTest::newRow("a plain name held") << "level" << block
                                       << QStringList{"block[0].state", "block[1].state", "&block[1].value", "level_2"};
    QTest::newRow("held as an expression") << "block.x" << QStringList{"block.y"} << QStringList{"block_2.y"};
    QTest::newRow("a root the rule refuses") << "" << QStringList{"od_table.a", "od_table.b"}
                                             << QStringList{"v_od_table_2.a", "v_od_table_2.b"};
    // No name to rename: each is named after its sub-index.
    QTest::newRow("no name in the text") << "" << QStringList{"123"} << QStringList{"set_0"};
    QTest::newRow("an index C refuses") << "" << QStringList{"block[08]"} << QStringList{"set_0"};
}

void TestImportedNames::setKeepsItsShape()
{
    QFETCH(QString, held);
    QFETCH(QStringList, set);
    QFETCH(QStringList, expected);

    // The project holds the name on a manufacturer object; the set comes as
    // Application Variables of sub-index 0 of objects 0x6000 up.
    ObjectDataBase project;
    QVERIFY(project.createNewDataBase());
    ObjectDataBase source;
    QVERIFY(source.createNewDataBase());
    const auto put = [](ObjectDataBase &db, quint16 index, const QString &name) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Set");
        object.datatype = 5;
        QVERIFY(db.addIndex(0, index, object));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Set %1").arg(index - 0x6000);
        sub.datatype = 5;
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = name;
        QVERIFY(db.addSubIndex(0, index, 0, sub));
    };
    if (!held.isEmpty())
        put(project, 0x2000, held);
    for (int i = 0; i < set.size(); ++i)
        put(source, quint16(0x6000 + i), set.at(i));

    ImportedObject::VariableNames names;
    names.takeDevice(project, 0);
    QCOMPARE(ImportedObject::makeSetNamesUnique(source, 0, names), set != expected);
    QStringList got;
    for (int i = 0; i < set.size(); ++i) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(source.getSubIndexData(0, quint16(0x6000 + i), 0, sub));
        got << sub.varname;
        QVERIFY2(CNames::isAddressable(sub.varname), qPrintable(sub.varname));
    }
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestImportedNames)
#include "tst_importednames.moc"
