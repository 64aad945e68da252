// Names and settings that the generators write as C: the model check takes
// what C takes there and refuses the rest with the object, SPN, signal or
// setting named, on every line kind.

#include "modelchecker.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

enum Road { CANopenVariable, SpnVariable, SignalVariable, ObjectDefine, Setting };

const QString E = ModelChecker::ErrorPrefix;
const QString PE = ModelChecker::ProjectErrorPrefix;

QString noVariable(const QString &where, const QString &name)
{
    return E + where + QStringLiteral("The variable name '") + name.toHtmlEscaped()
        + QStringLiteral("' is no addressable C expression (an identifier with optional .member, ->member or "
                         "[constant] parts, or & of such) or holds a C keyword.");
}

QString noFunction(const QString &key, const QString &value)
{
    return PE + QStringLiteral("The setting %1 holds '%2', which is no C function name (an identifier that is no "
                               "keyword).")
                    .arg(key, value.toHtmlEscaped());
}

QString noHeader(const QString &value)
{
    return PE + QStringLiteral("The setting applicationheader holds '%1', which cannot be written as a header name "
                               "(a line break, a quote, an angle bracket or a comment mark).")
                    .arg(value.toHtmlEscaped());
}

const QString CANopenWhere = QStringLiteral("Object 0x2000-0x00: ");
const QString SpnWhere = QStringLiteral("Line 0, PGN 65280, SPN 100: ");
const QString SignalWhere = QStringLiteral("Line 0, CAN-ID 0x181, signal &quot;Mode&quot;: ");

} // namespace

class TestModelCheckerCNames : public QObject
{
    Q_OBJECT

private slots:
    void namesWrittenAsC_data();
    void namesWrittenAsC();
};

void TestModelCheckerCNames::namesWrittenAsC_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("key"); // of a setting
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("findings"); // about the name; empty when it is taken

    const QStringList none;
    for (const char *keyword : {"int", "return", "sizeof", "default"})
        QTest::addRow("CANopen variable %s", keyword)
            << int(CANopenVariable) << "" << keyword << QStringList{noVariable(CANopenWhere, keyword)};
    QTest::newRow("CANopen member named by a keyword")
        << int(CANopenVariable) << "" << "app.default" << QStringList{noVariable(CANopenWhere, "app.default")};
    QTest::newRow("CANopen blank")
        << int(CANopenVariable) << "" << "spn var"
        << QStringList{E + CANopenWhere + "The variable name contains invalid characters like spaces or commas."};
    QTest::newRow("CANopen keyword within a name") << int(CANopenVariable) << "" << "int_value" << none;
    QTest::newRow("CANopen address of an element") << int(CANopenVariable) << "" << "&(table[2u])" << none;

    for (const char *name : {"spn var", "x/*y", "a\nb", "9abc", "v;w", "return", "&(sizeof)"})
        QTest::addRow("SPN %s", name) << int(SpnVariable) << "" << name << QStringList{noVariable(SpnWhere, name)};
    for (const char *name : {"speed", "block.speed", "buf[2]", "&probe"})
        QTest::addRow("SPN %s", name) << int(SpnVariable) << "" << name << none;

    for (const char *name : {"spn var", "x/*y", "a\r\nb", "9abc", "v;w", "default"})
        QTest::addRow("signal %s", name)
            << int(SignalVariable) << "" << name << QStringList{noVariable(SignalWhere, name)};
    QTest::newRow("signal v_mode") << int(SignalVariable) << "" << "v_mode" << none;

    QTest::newRow("define name with a leading digit")
        << int(ObjectDefine) << "" << "1abc"
        << QStringList{E + "Object 0x3404: The define name '1abc' begins with a digit and is no C name."};
    QTest::newRow("define name") << int(ObjectDefine) << "" << "my speed 1" << none;

    for (const char *value : {"my nmt", "nmt/*x*/", "nmt\n#error x", "int", "3nmt"})
        QTest::addRow("fct_nmt %s", value)
            << int(Setting) << "fct_nmt" << value << QStringList{noFunction("fct_nmt", value)};
    QTest::newRow("fct_sync blank") << int(Setting) << "fct_sync" << "sync ind" << QStringList{noFunction("fct_sync", "sync ind")};
    QTest::newRow("fct_emcy comment") << int(Setting) << "fct_emcy" << "emcy//" << QStringList{noFunction("fct_emcy", "emcy//")};
    QTest::newRow("USDO function blank")
        << int(Setting) << "usdo_server_read_ind_function" << "read ind"
        << QStringList{noFunction("usdo_server_read_ind_function", "read ind")};
    QTest::newRow("fct_nmt name") << int(Setting) << "fct_nmt" << " appNmtInd " << none;
    QTest::newRow("fct_nmt empty") << int(Setting) << "fct_nmt" << "" << none;
    for (const char *value : {"app.h\n#error x", "app.h /* x", "app.h */", "a\"b.h", "<app.h>", "dir//app.h"})
        QTest::addRow("header %s", value)
            << int(Setting) << "applicationheader" << value << QStringList{noHeader(QString::fromUtf8(value).trimmed())};
    QTest::newRow("header names") << int(Setting) << "applicationheader" << "app.h ..\\inc\\second.h" << none;
}

void TestModelCheckerCNames::namesWrittenAsC()
{
    QFETCH(int, road);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, findings);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    bool corrected = false;
    quint32 errors = 0;
    switch (road) {
    case CANopenVariable:
    case ObjectDefine: {
        const quint16 index = road == ObjectDefine ? 0x3404 : 0x2000;
        ObjectDataBase::INDEX_DATA_T object;
        object.objecttype = CANopen::VAR;
        object.name = QStringLiteral("Variable");
        QVERIFY(db.addIndex(0, index, object));
        if (road == ObjectDefine)
            QVERIFY(db.saveIndexMetaData(0, index, {{QStringLiteral("objectdefine"), value}}));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.datatype = CAN::UNSIGNED16;
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = road == ObjectDefine ? 0 : 2;
        sub.varname = road == ObjectDefine ? QString() : value;
        QVERIFY(db.addSubIndex(0, index, 0, sub));
        errors = checker.startCANopenCheck(0, &db, corrected);
        break;
    }
    case SpnVariable: {
        ObjectDataBase::PGN pgn;
        pgn.number = 65280;
        pgn.direction = 0x55;
        QVERIFY(db.addPGN(0, pgn.number, pgn));
        ObjectDataBase::SPN spn;
        spn.datatype = CAN::UNSIGNED8;
        spn.implementation = 2;
        spn.varname = value;
        QVERIFY(db.addSPN(0, pgn.number, pgn.direction, 100, spn));
        errors = checker.startJ1939Check(1, 0, &db, {});
        break;
    }
    case SignalVariable: {
        ObjectDataBase::CANID message;
        message.direction = 0x77;
        QVERIFY(db.addCANID(0, 0x181, message));
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("Mode");
        element.datatype = CAN::UNSIGNED8;
        element.implementation = 2;
        element.varname = value;
        QVERIFY(db.addDataElement(0, 0x181, 0x77, 3, element));
        errors = checker.startRawCanCheck(0, &db);
        break;
    }
    case Setting:
        QVERIFY(db.setGeneralSettingsValue(key, value));
        errors = checker.startGlobalCheck(&db);
        break;
    }

    // The findings about names; the checks' other rules are tested beside them.
    QStringList named;
    for (const QList<QVariant> &finding : spy) {
        const QString text = finding.at(0).toString();
        if (text.contains(QLatin1String("variable name")) || text.contains(QLatin1String("define name"))
            || text.contains(QLatin1String("The setting ")))
            named << text;
    }
    QCOMPARE(named, findings);
    QVERIFY(errors >= quint32(findings.size()));
}

QTEST_MAIN(TestModelCheckerCNames)
#include "tst_modelchecker_cnames.moc"
