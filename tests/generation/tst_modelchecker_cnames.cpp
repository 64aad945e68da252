// Names and settings that the generators write as C: the model check takes
// what C takes there and refuses the rest with the object, SPN, signal or
// setting named, on every line kind.

#include "modelchecker.h"
#include "objectdatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Selects the branch of the switch in namesWrittenAsC. The rows carry it as an int, because QTest
// compares the streamed type with the type of the column; hence the int() casts in the rows below.
enum Road { CANopenVariable, SpnVariable, SignalVariable, ObjectDefine, Setting };

// The prefixes are statics of the checker's library: read where they are
// used, never copied into a static of this file, whose initialisation may
// come before theirs.
QString noVariable(const QString &where, const QString &name)
{
    // The name is escaped for HTML as the checker's text is, so "&(sizeof)" is expected as
    // "&amp;(sizeof)". The place goes in as it is and must already be escaped where it holds
    // quotes.
    return ModelChecker::ErrorPrefix + where + QStringLiteral("The variable name '") + name.toHtmlEscaped()
        + QStringLiteral("' is no addressable C expression (an identifier with optional .member, ->member or "
                         "[integer constant] parts, or & of such).");
}

// The reasons of the checker's findings about one word of a name.
QString keyword(const QString &word)
{
    // Only a part of a sentence: heldVariable and heldDefine put it behind their "holds" or "is
    // written as". The word is the offending identifier alone, not the whole expression around it.
    return QStringLiteral("'%1', a keyword of C or of a C compiler").arg(word);
}

QString reserved(const QString &word)
{
    return QStringLiteral("'%1', an identifier reserved for the C implementation (an underscore at its start)")
        .arg(word);
}

QString taken(const QString &word)
{
    return QStringLiteral("'%1', a name that the generated files or the protocol stack already declare").arg(word);
}

QString heldVariable(const QString &where, const QString &name, const QString &reason)
{
    // Both values go into one arg() call, which fills the two places in a single pass, so a
    // percent sign within the name could not be taken for the place of the reason.
    return ModelChecker::ErrorPrefix + where
        + QStringLiteral("The variable name '%1' holds %2.").arg(name.toHtmlEscaped(), reason);
}

QString heldDefine(const QString &define, const QString &reason)
{
    // The index is fixed, so this fits only the object that the ObjectDefine branch of
    // namesWrittenAsC creates. No sub-index follows, since the define name is held by the object
    // itself.
    return ModelChecker::ErrorPrefix
        + QStringLiteral("Object 0x3404: The define name '%1' is written as %2.").arg(define.toHtmlEscaped(), reason);
}

QString noFunction(const QString &key, const QString &value)
{
    // Settings belong to the project and to no line or object, so these findings begin with the
    // project prefix and name the key of the setting instead of a place.
    return ModelChecker::ProjectErrorPrefix
        + QStringLiteral("The setting %1 holds '%2', which is no C function name (an identifier that is no "
                         "keyword).")
              .arg(key, value.toHtmlEscaped());
}

QString noHeader(const QString &value)
{
    // Escaping matters here more than elsewhere, as quotes and angle brackets are among the
    // refused characters: "<app.h>" is expected as "&lt;app.h&gt;".
    return ModelChecker::ProjectErrorPrefix
        + QStringLiteral("The setting applicationheader holds '%1', which cannot be written as a header name "
                         "(a line break, a quote, an angle bracket or a comment mark).")
              .arg(value.toHtmlEscaped());
}

// The warning that names a variable of several holders.
QString sharedWarning(const QString &variable, const QStringList &holders)
{
    // The holders are joined unescaped, because their texts already hold &quot; around signal
    // names. Their order is part of the expected text, so a row has to list them in the order in
    // which the checker reports them.
    return ModelChecker::WarningPrefix
        + QStringLiteral("The variable '%1' is held by %2 holders: %3. They read and write one variable; give each "
                         "its own name unless they share it on purpose.")
              .arg(variable.toHtmlEscaped())
              .arg(holders.size())
              .arg(holders.join(QStringLiteral("; ")));
}

// The findings about variables that holders share: the type errors and
// the warnings.
bool aboutSharing(const QString &finding)
{
    // Each mark is a piece of one expected text, the first of the type error and the second of
    // sharedWarning. If the checker's wording changes, these marks must change with it, or
    // findings would drop out of the comparison unseen.
    return finding.contains(QLatin1String("one variable has one type"))
        || finding.contains(QLatin1String("They read and write one variable"));
}

// These three places must agree with what namesWrittenAsC builds: object 0x2000 with sub-index 0,
// SPN 100 in PGN 65280, and signal "Mode" in message 0x181. Plain char pointers to literals need
// no initialisation at run time, so they have no order problem with other statics.
const char *const CANopenWhere = "Object 0x2000-0x00: ";
const char *const SpnWhere = "Line 0, PGN 65280, SPN 100: ";
const char *const SignalWhere = "Line 0, CAN-ID 0x181, signal &quot;Mode&quot;: ";

} // namespace

using Settings = QMap<QString, QString>;
// The alias is needed for this macro: the comma in QMap<QString, QString> would split it into two
// macro arguments. The declaration lets a QTest column carry the type.
Q_DECLARE_METATYPE(Settings)

class TestModelCheckerCNames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, except that a slot ending in _data fills the table
    // for the slot of the same name without that ending. The two names of a pair must therefore
    // change together.
    void namesWrittenAsC_data();
    void namesWrittenAsC();
    void localsWhereTheyHide_data();
    void localsWhereTheyHide();
    void sharedVariables_data();
    void sharedVariables();
    void sharedVariableHolders_data();
    void sharedVariableHolders();
    // Has no _data partner, so it runs once and builds its own project file.
    void oneTransmitMessageAnIdentifier();
};

// Most names run on three roads, so that one rule holds for objects, SPNs and signals alike. The
// index rows lie on both sides of the limits: 9223372036854775807 is the largest long long and
// passes, one more is refused without u, and 18446744073709551615u is the last that 64 bits hold.
// In octal, 01777777777777777777777 is that same largest value, and 02000000000000000000000 is one
// above it.
void TestModelCheckerCNames::namesWrittenAsC_data()
{
    // An int and not the enum, which is not declared as a metatype.
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("key"); // of a setting
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("findings"); // about the name; empty when it is taken

    const QStringList none;
    // Each road is paired with the place its findings begin with, so the loop body can state the
    // expected text once for the three kinds of holder.
    const QList<QPair<int, QString>> variableRoads = {
        {CANopenVariable, CANopenWhere}, {SpnVariable, SpnWhere}, {SignalVariable, SignalWhere}};
    for (const auto &road : variableRoads) {
        // The kind goes into the row's label, which keeps the labels of the three passes apart and
        // shows in a failure which road broke.
        const char *const kind = road.first == CANopenVariable ? "CANopen" : road.first == SpnVariable ? "SPN" : "signal";
        // Keywords of C and of the compilers users build with.
        for (const char *word : {"int", "return", "sizeof", "default", "switch", "asm", "typeof", "inline",
                                 "restrict", "__int128", "_Float128", "__attribute__"})
            QTest::addRow("%s %s", kind, word)
                << road.first << "" << word << QStringList{heldVariable(road.second, word, keyword(word))};
        // A keyword is refused in every part of the expression and not just at its root. The
        // finding quotes the whole name but gives the keyword alone as the reason.
        QTest::addRow("%s member named by a keyword", kind)
            << road.first << "" << "app.default"
            << QStringList{heldVariable(road.second, "app.default", keyword("default"))};
        // Reserved identifiers: at file scope every name that begins with
        // an underscore, in a member the ones reserved for every use.
        for (const char *word : {"__speed", "_Speed", "__STDC__", "_speed", "_bool", "_x", "_"})
            QTest::addRow("%s %s", kind, word)
                << road.first << "" << word << QStringList{heldVariable(road.second, word, reserved(word))};
        // The address sign and the index do not hide the root: "&_buf[1]" is judged by "_buf",
        // which is the word the reason must name.
        QTest::addRow("%s element of a reserved array", kind)
            << road.first << "" << "&_buf[1]" << QStringList{heldVariable(road.second, "&_buf[1]", reserved("_buf"))};
        // The counterpart is "app._x" among the accepted names below: an underscore before a small
        // letter is reserved at file scope only, two underscores are reserved everywhere.
        QTest::addRow("%s member reserved for every use", kind)
            << road.first << "" << "app.__x" << QStringList{heldVariable(road.second, "app.__x", reserved("__x"))};
        // Names that the generated files and the stacks' headers declare.
        for (const char *word : {"od_const_vis_string", "od_description", "od_const_u16", "main", "UNSIGNED8",
                                 "NULL", "CO_CONST", "mv_u8", "commonInitVars", "serviceInitVars",
                                 "l2_tx_mapping_385", "addrTrCfg", "addrTrCfg_l1", "S_NUMBER_OF_ENTRIES",
                                 "srdo1_line0", "setSPN_190", "sdgLoopCounter"})
            QTest::addRow("%s %s", kind, word)
                << road.first << "" << word << QStringList{heldVariable(road.second, word, taken(word))};
        // Parentheses behind the address sign are looked through too, so the root is still
        // "od_u8".
        QTest::addRow("%s element of a table of the stack", kind)
            << road.first << "" << "&(od_u8[2])" << QStringList{heldVariable(road.second, "&(od_u8[2])", taken("od_u8"))};
        // Index constants that are no C integer constants of 64 bits.
        // A decimal constant without u above the largest long long has no
        // type.
        for (const char *name : {"outbuf[08]", "outbuf[1uu]", "outbuf[1lL]", "outbuf[1lul]", "a[99999999999999999999]",
                                 "a[0x10000000000000000]", "a[0x]", "a[1.0]", "a[-1]", "a[+1]", "a[]",
                                 "outbuf[9999999999999999999]", "a[9223372036854775808]", "a[9223372036854775808ll]",
                                 "a[18446744073709551616u]", "a[02000000000000000000000]"})
            QTest::addRow("%s %s", kind, name) << road.first << "" << name << QStringList{noVariable(road.second, name)};
        // What C takes.
        for (const char *name : {"int_value", "speed_", "v_speed", "od", "v_switch", "outbuf[010]", "outbuf[1uLL]",
                                 "outbuf[1llu]", "a[18446744073709551615u]", "a[0xFFFFFFFFFFFFFFFF]", "&(table[2u])",
                                 "app.block->items[0x2u].value", "co_const", "unsigned8", "app._x",
                                 "a[9223372036854775807]", "a[9223372036854775807LL]", "a[9999999999999999999u]",
                                 "a[01777777777777777777777]", "addrTr", "srdoIn", "valueIn"})
            QTest::addRow("%s %s", kind, name) << road.first << "" << name << none;
        // The parameters and locals of generated functions that write no
        // variable of these holders (the adapter's setters, the safety data
        // and SRDO mapping, the stack initialisations) hide nothing here.
        for (const char *name : {"value", "pgn", "pBuffer", "retVal", "srdoNr", "pData", "pBufferNormal",
                                 "pBufferInverted", "r32Bits", "canLine", "j1939InitVars", "rawcanInitVars"})
            QTest::addRow("%s %s", kind, name) << road.first << "" << name << none;
    }
    // Stands apart from the loops because the object check has its own text for blanks and commas,
    // which differs from the one that SPNs and signals get through noVariable.
    QTest::newRow("CANopen blank")
        << int(CANopenVariable) << "" << "spn var"
        << QStringList{ModelChecker::ErrorPrefix + CANopenWhere
                       + "The variable name contains invalid characters like spaces or commas."};
    for (const char *name : {"spn var", "x/*y", "a\nb", "9abc", "v;w"})
        QTest::addRow("SPN %s", name) << int(SpnVariable) << "" << name << QStringList{noVariable(SpnWhere, name)};
    // The form is a valid address expression, so the finding expected is the one about the keyword
    // and not the one about the form.
    QTest::newRow("SPN address of a keyword")
        << int(SpnVariable) << "" << "&(sizeof)" << QStringList{heldVariable(SpnWhere, "&(sizeof)", keyword("sizeof"))};
    // The same forms for signals, with a line break of two characters in place of the single one.
    for (const char *name : {"spn var", "x/*y", "a\r\nb", "9abc", "v;w"})
        QTest::addRow("signal %s", name)
            << int(SignalVariable) << "" << name << QStringList{noVariable(SignalWhere, name)};

    // A leading digit has a text of its own and is not reported through heldDefine, as no other
    // declaration is involved.
    QTest::newRow("define name with a leading digit")
        << int(ObjectDefine) << "" << "1abc"
        << QStringList{ModelChecker::ErrorPrefix
                       + "Object 0x3404: The define name '1abc' begins with a digit and is no C name."};
    // Define names are written upper-cased, blanks and marks made
    // underscores: the macro that gen_indices.h would define is checked.
    const QList<QPair<QString, QString>> takenDefines = {
        {"UNSIGNED8", "UNSIGNED8"},       {"NULL", "NULL"},     {"null", "NULL"},
        {"CO_CONST", "CO_CONST"},         {"co const", "CO_CONST"}, {"CO_PDO_TRANSMIT_CNT", "CO_PDO_TRANSMIT_CNT"},
        {"GEN_DEFINE_H", "GEN_DEFINE_H"}, {"J1939_SUPPORTED", "J1939_SUPPORTED"}};
    // The finding quotes the define name as entered, while its reason names the macro made from
    // it: "co const" is reported with 'CO_CONST' and "null" with 'NULL'. As variable names,
    // "co_const" and "unsigned8" are accepted above, because variables keep their case.
    for (const auto &define : takenDefines)
        QTest::addRow("define name %s", qPrintable(define.first))
            << int(ObjectDefine) << "" << define.first << QStringList{heldDefine(define.first, taken(define.second))};
    // The reason is expected with single underscores: the pairs in "__STDC__" come out as one
    // each, giving "_STDC_". The one that remains at the start still makes the name reserved.
    QTest::newRow("define name __STDC__")
        << int(ObjectDefine) << "" << "__STDC__" << QStringList{heldDefine("__STDC__", reserved("_STDC_"))};
    // Upper-casing turns "_Pragma" into "_PRAGMA", which is no longer the C operator but still
    // begins with an underscore and a capital letter.
    QTest::newRow("define name _Pragma")
        << int(ObjectDefine) << "" << "_Pragma" << QStringList{heldDefine("_Pragma", reserved("_PRAGMA"))};
    // Blanks become underscores and the digit is not at the start, so the macro is a valid and
    // free name.
    QTest::newRow("define name") << int(ObjectDefine) << "" << "my speed 1" << none;
    // Parentheses count as marks and are replaced as well, so they are no reason to refuse a
    // define name.
    QTest::newRow("define name of marks") << int(ObjectDefine) << "" << "speed (rpm)" << none;

    // Function settings have one text for every fault: a keyword such as "int" and a reserved name
    // such as "_nmtInd" are reported like a malformed name, without the separate reasons that
    // variables get. The value with a line break would put a preprocessor directive on a line of
    // its own.
    for (const char *value : {"my nmt", "nmt/*x*/", "nmt\n#error x", "int", "3nmt", "_nmtInd"})
        QTest::addRow("fct_nmt %s", value)
            << int(Setting) << "fct_nmt" << value << QStringList{noFunction("fct_nmt", value)};
    // The next three rows repeat single faults under other keys, to show that the rule is not tied
    // to fct_nmt and that the finding names the key that was set.
    QTest::newRow("fct_sync blank") << int(Setting) << "fct_sync" << "sync ind" << QStringList{noFunction("fct_sync", "sync ind")};
    QTest::newRow("fct_emcy comment") << int(Setting) << "fct_emcy" << "emcy//" << QStringList{noFunction("fct_emcy", "emcy//")};
    QTest::newRow("USDO function blank")
        << int(Setting) << "usdo_server_read_ind_function" << "read ind"
        << QStringList{noFunction("usdo_server_read_ind_function", "read ind")};
    // Blanks around the name are accepted, unlike a blank within it.
    QTest::newRow("fct_nmt name") << int(Setting) << "fct_nmt" << " appNmtInd " << none;
    // An empty setting names no function and gives no finding.
    QTest::newRow("fct_nmt empty") << int(Setting) << "fct_nmt" << "" << none;
    // The expected finding holds the trimmed value. Line breaks, comment marks, quotes and angle
    // brackets are refused because each could end the include line or its header name early.
    for (const char *value : {"app.h\n#error x", "app.h /* x", "app.h */", "a\"b.h", "<app.h>", "dir//app.h"})
        QTest::addRow("header %s", value)
            << int(Setting) << "applicationheader" << value << QStringList{noHeader(QString::fromUtf8(value).trimmed())};
    // One setting may hold several headers separated by blanks, and a path with backslashes is
    // accepted. The doubled backslashes are C++ escapes for single ones.
    QTest::newRow("header names") << int(Setting) << "applicationheader" << "app.h ..\\inc\\second.h" << none;
}

// Builds a project that holds little more than the one name under test, runs the check that
// belongs to the road, and compares the findings about names exactly. An accepted name is proved
// by an empty list.
void TestModelCheckerCNames::namesWrittenAsC()
{
    QFETCH(int, road);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, findings);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ModelChecker checker;
    // Must exist before the check starts, as a spy records just the signals sent after its
    // construction.
    QSignalSpy spy(&checker, &ModelChecker::newError);
    // The object check needs a variable to report into; its value is not looked at here.
    bool corrected = false;
    quint32 errors = 0;
    switch (road) {
    case CANopenVariable:
    case ObjectDefine: {
        // Two indices keep the cases apart: heldDefine expects 0x3404, CANopenWhere expects
        // 0x2000.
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
        // An object of the define rows gets no variable at all, so a finding can come from the
        // define name alone. Where a variable name is set, the holders built in these tests all
        // carry the implementation 2 with it.
        sub.implementation = road == ObjectDefine ? 0 : 2;
        sub.varname = road == ObjectDefine ? QString() : value;
        QVERIFY(db.addSubIndex(0, index, 0, sub));
        // The checks return their number of errors, which is compared at the end with the number
        // of findings expected.
        errors = checker.startCANopenCheck(0, &db, corrected);
        break;
    }
    case SpnVariable: {
        ObjectDataBase::PGN pgn;
        // This number and the SPN 100 below appear in SpnWhere. The direction is handed to addSPN
        // together with the number, so both must match the group that was just added.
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
        // In these tests 0x77 marks a received raw CAN message and 0x55 a transmitted one, as the
        // identifiers in the last test show.
        ObjectDataBase::CANID message;
        message.direction = 0x77;
        QVERIFY(db.addCANID(0, 0x181, message));
        ObjectDataBase::DataElement element;
        // Quoted in SignalWhere, so a new name here needs the same change there.
        element.name = QStringLiteral("Mode");
        element.datatype = CAN::UNSIGNED8;
        element.implementation = 2;
        element.varname = value;
        QVERIFY(db.addDataElement(0, 0x181, 0x77, 3, element));
        errors = checker.startRawCanCheck(0, &db);
        break;
    }
    // Settings need no object, group or message: the key and value of the row are stored and the
    // check of the whole project is run.
    case Setting:
        QVERIFY(db.setGeneralSettingsValue(key, value));
        errors = checker.startGlobalCheck(&db);
        break;
    }

    // The findings about names; the checks' other rules are tested beside them.
    QStringList named;
    // Each entry of the spy is the argument list of one signal, and its first argument is the text
    // of the finding.
    for (const QList<QVariant> &finding : spy) {
        const QString text = finding.at(0).toString();
        // A project this bare may draw findings of other rules. These three marks cover the texts
        // of the helper functions above and leave the others out of the comparison.
        if (text.contains(QLatin1String("variable name")) || text.contains(QLatin1String("define name"))
            || text.contains(QLatin1String("The setting ")))
            named << text;
    }
    // Compares the number, the order and the full text, so a name that is reported twice fails as
    // well as one that is missed.
    QCOMPARE(named, findings);
    // Not an equality, since other rules may add errors to the same count. It does make sure that
    // the findings about names are counted as errors and not merely shown.
    QVERIFY(errors >= quint32(findings.size()));
}

// A parameter or local of a generated function is refused as the variable
// of a holder that the function writes, and only there: the J1939
// adapter's setters (value) write the plain variables of line 0 of a
// J1939 project, the safety data mapping (pgn, pBuffer, retVal) the SPNs of
// the safety groups, the SRDO mapping (srdoNr, pData, ...) the objects
// mapped into SRDOs.
enum LocalHolder {
    AdapterLineSpn, // line 0 of a J1939 project of lines 0 and 1
    OtherLineSpn,   // line 1 of that project
    MixedLineSpn,   // line 0 beside a CANopen line 1
    SafetySpn,      // a safety group of line 0
    SrdoObject,     // an object of the CANopen line 0 mapped into SRDO 1
    Object          // an object that no SRDO maps
};

// Each refused row stands beside rows where one condition is missing: the setting, the line, the
// kind of holder or the form of the name. This shows that a local is refused just where its
// function writes the variable, and not in general.
void TestModelCheckerCNames::localsWhereTheyHide_data()
{
    QTest::addColumn<int>("holder");
    QTest::addColumn<Settings>("settings"); // J1939 settings
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("findings");

    const Settings adapter{{"j1939adapter", "1"}};
    // Both values are set together wherever a row asks for safety data; a row without them stands
    // for a project that generates no such mapping.
    const Settings safety{{"safetysupport", "1"}, {"sdm_loop_counter", "10"}};
    const Settings both{{"j1939adapter", "1"}, {"safetysupport", "1"}, {"sdm_loop_counter", "10"}};
    const QString spn0 = QStringLiteral("Line 0, PGN 65280, SPN 100: ");
    const QString object = QStringLiteral("Object 0x2000-0x00: ");
    const QStringList none;
    // Takes the name twice because the two can differ: for "pBuffer[1]" the whole expression is
    // quoted, while the reason names the root "pBuffer".
    const auto refused = [](const QString &where, const QString &name, const QString &word) {
        return QStringList{heldVariable(where, name, taken(word))};
    };
    // Held as a quint16 so that the rows stream exactly the type of the column.
    const quint16 u16 = CAN::UNSIGNED16;

    QTest::newRow("value, SPN of the adapter's line")
        << int(AdapterLineSpn) << adapter << u16 << "value" << refused(spn0, "value", "value");
    // Being in a safety group does not free an SPN from the rule for the adapter's setters, and
    // the name is still reported once.
    QTest::newRow("value, SPN of the adapter's line in a safety group")
        << int(SafetySpn) << both << u16 << "value" << refused(spn0, "value", "value");
    QTest::newRow("value, SPN of another line")
        << int(OtherLineSpn) << adapter << u16 << "value" << none;
    // The same holder and name as in the first row, but without the adapter there is no setter
    // whose parameter could hide the variable.
    QTest::newRow("value, SPN of line 0 without the adapter") << int(AdapterLineSpn) << Settings() << u16 << "value" << none;
    QTest::newRow("value, SPN of line 0 beside a CANopen line")
        << int(MixedLineSpn) << adapter << u16 << "value" << none;
    // The adapter gives no setter to a member, an element or a text.
    QTest::newRow("value, member") << int(AdapterLineSpn) << adapter << u16 << "value.speed" << none;
    QTest::newRow("value, element") << int(AdapterLineSpn) << adapter << u16 << "value[1]" << none;
    // A text needs 32 bits in the test below, where the other types get 16. The cast gives the
    // literal the type of the column.
    QTest::newRow("value, text") << int(AdapterLineSpn) << adapter << quint16(CAN::VISIBLE_STRING) << "value" << none;
    QTest::newRow("value, object") << int(Object) << Settings() << u16 << "value" << none;
    // The SRDO mapping has no parameter called value, so being mapped is not enough: the name must
    // also be one of that function's own.
    QTest::newRow("value, object mapped into an SRDO") << int(SrdoObject) << Settings() << u16 << "value" << none;

    QTest::newRow("pgn, SPN of a safety group") << int(SafetySpn) << safety << u16 << "pgn" << refused(spn0, "pgn", "pgn");
    // An element is refused here although "value[1]" passed above. The adapter has no setter for
    // an element, whereas the safety mapping writes the element itself, so a local with the name
    // of its root hides it.
    QTest::newRow("pBuffer element, SPN of a safety group")
        << int(SafetySpn) << safety << u16 << "pBuffer[1]" << refused(spn0, "pBuffer[1]", "pBuffer");
    QTest::newRow("retVal, SPN of a safety group")
        << int(SafetySpn) << safety << u16 << "retVal" << refused(spn0, "retVal", "retVal");
    QTest::newRow("canLine, SPN of a safety group")
        << int(SafetySpn) << safety << u16 << "canLine" << refused(spn0, "canLine", "canLine");
    // The safety settings alone are not enough: the group that holds the SPN must be marked safe.
    QTest::newRow("pgn, SPN outside the safety groups") << int(AdapterLineSpn) << safety << u16 << "pgn" << none;
    // The reverse case: the group is marked safe, but without the settings no mapping is generated
    // for it.
    QTest::newRow("pgn, safety group without safety data") << int(SafetySpn) << Settings() << u16 << "pgn" << none;
    QTest::newRow("pgn, SPN of the adapter's line") << int(AdapterLineSpn) << adapter << u16 << "pgn" << none;
    // Together with the pData row at the end, this shows that the names of the safety mapping and
    // of the SRDO mapping are kept as two lists.
    QTest::newRow("pgn, object mapped into an SRDO") << int(SrdoObject) << Settings() << u16 << "pgn" << none;

    // retVal and canLine are refused here and in the safety group rows too, so they stand in both
    // lists; the others are tested as refused for the SRDO mapping alone.
    for (const char *name : {"pData", "srdoNr", "pBufferNormal", "pBufferInverted", "r32Bits", "retVal", "canLine"})
        QTest::addRow("%s, object mapped into an SRDO", name)
            << int(SrdoObject) << Settings() << u16 << name << refused(object, name, name);
    QTest::newRow("pData member, object mapped into an SRDO")
        << int(SrdoObject) << Settings() << u16 << "pData.level" << refused(object, "pData.level", "pData");
    // The same object as in the rows before, but without an SRDO that maps it. The mapping
    // function does not write it, so its parameters hide nothing.
    QTest::newRow("pData, object") << int(Object) << Settings() << u16 << "pData" << none;
    QTest::newRow("pData, SPN of a safety group") << int(SafetySpn) << safety << u16 << "pData" << none;
}

// Builds the holder that the row names, on a project of the right line types, and runs the check
// of that line. Just the findings about variable names are compared, so the returned error count
// is not used.
void TestModelCheckerCNames::localsWhereTheyHide()
{
    QFETCH(int, holder);
    QFETCH(Settings, settings);
    QFETCH(quint16, type);
    QFETCH(QString, value);
    QFETCH(QStringList, findings);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // An empty map leaves the settings of a new database as they are, which is how the rows stand
    // for a project without adapter and safety data.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        QVERIFY(db.setJ1939SettingsValue(it.key(), it.value()));
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    if (holder == SrdoObject || holder == Object) {
        // The values of the line types as these tests use them: 1 is a CANopen line, 2 a J1939
        // line and 4 a raw CAN line.
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
        ObjectDataBase::INDEX_DATA_T data;
        data.objecttype = CANopen::VAR;
        data.name = QStringLiteral("Variable");
        QVERIFY(db.addIndex(0, 0x2000, data));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.datatype = type;
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = value;
        // Set for both kinds of object, so that the SRDO below is the sole difference between
        // SrdoObject and Object.
        sub.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
        QVERIFY(db.addSubIndex(0, 0x2000, 0, sub));
        if (holder == SrdoObject) {
            // SRDO 1 with its mapping object, whose entry 1 maps 0x2000.
            ObjectDataBase::INDEX_DATA_T record;
            record.objecttype = CANopen::RECORD;
            record.name = QStringLiteral("SRDO");
            ObjectDataBase::SUBINDEX_DATA_T entry;
            entry.name = QStringLiteral("Entry");
            entry.datatype = CAN::UNSIGNED8;
            entry.accesstype = QStringLiteral("rw");
            for (const quint16 index : {0x1301, 0x1381})
                QVERIFY(db.addIndex(0, index, record));
            entry.defaultvalue = QStringLiteral("1");
            QVERIFY(db.addSubIndex(0, 0x1301, 1, entry));
            // Sub-index 0 of a mapping object holds the number of its entries. The 1 makes the
            // single entry added below count; the same entry record is reused with a new type and
            // value for that.
            QVERIFY(db.addSubIndex(0, 0x1381, 0, entry));
            entry.datatype = CAN::UNSIGNED32;
            // A mapping entry holds index, sub-index and length in bits: 0x2000, 0x00 and 0x10,
            // which is 16 bits. This fits the UNSIGNED16 of the rows that use the SRDO; a row with
            // another type would need another length here.
            entry.defaultvalue = QStringLiteral("0x20000010");
            QVERIFY(db.addSubIndex(0, 0x1381, 1, entry));
        }
        bool corrected = false;
        checker.startCANopenCheck(0, &db, corrected);
    } else {
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line1type"),
                                           holder == MixedLineSpn ? QStringLiteral("1") : QStringLiteral("2")));
        const quint8 line = holder == OtherLineSpn ? 1 : 0;
        ObjectDataBase::PGN pgn;
        pgn.number = 65280;
        pgn.direction = 0x55;
        // This flag is what makes SafetySpn differ from AdapterLineSpn; the settings decide
        // separately whether safety data is generated.
        pgn.issafe = holder == SafetySpn;
        QVERIFY(db.addPGN(line, pgn.number, pgn));
        ObjectDataBase::SPN spn;
        spn.datatype = type;
        // 32 bits hold a text of four characters; the other type used in the rows is UNSIGNED16.
        spn.bitsize = type == CAN::VISIBLE_STRING ? 32 : 16;
        spn.implementation = 2;
        spn.varname = value;
        QVERIFY(db.addSPN(line, pgn.number, pgn.direction, 100, spn));
        checker.startJ1939Check(2, line, &db, {});
    }

    QStringList named;
    for (const QList<QVariant> &finding : spy) {
        if (finding.at(0).toString().contains(QLatin1String("variable name")))
            named << finding.at(0).toString();
    }
    // For an accepted name this compares with an empty list, which holds as long as no text with
    // "variable name" was sent.
    QCOMPARE(named, findings);
}

// Signals, SPNs and objects of a device that name one variable: the
// generated declarations hold it once, so only ones of one C type can
// share it.
struct Signal
{
    QString name;
    quint16 type;
    // Used directly as the size of an SPN or signal, but divided by 8 for an object, whose size is
    // given in bytes. An object must therefore have a multiple of 8 here.
    quint16 bits;
};
Q_DECLARE_METATYPE(QList<Signal>)

void TestModelCheckerCNames::sharedVariables_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<bool>("object"); // the first signal is an object of the CANopen line 0 instead
    // Not called signals, which is a macro of Qt and would be replaced before the compiler sees
    // it. The name must match the QFETCH in sharedVariables.
    QTest::addColumn<QList<Signal>>("signalList"); // each in a message or group of its own on line 1
    QTest::addColumn<QStringList>("findings");

    // Rebuilds the place of entry i from the numbers that sharedVariables gives it. For i = 1 this
    // is PGN 65281 with SPN 101, or CAN-ID 0x182 with signal S1. Changing one side without the
    // other fails all rows with findings.
    const auto where = [](bool j1939, int i) {
        return j1939 ? QStringLiteral("Line 1, PGN %1, SPN %2").arg(65280 + i).arg(100 + i)
                     : QStringLiteral("Line 1, CAN-ID 0x%1, signal &quot;S%2&quot;").arg(0x181 + i, 0, 16).arg(i);
    };
    // The later holder comes first, because the error is reported at it and refers back to the
    // first one. The types follow in the opposite order: first holder, then second.
    const auto twice = [](const QString &second, const QString &first, const QString &name, const QString &firstType,
                          const QString &secondType) {
        return ModelChecker::ErrorPrefix + second
            + QStringLiteral(": The variable '%1' is also the variable of %2, which is of the type %3, not %4: one "
                             "variable has one type.")
                  .arg(name, first, firstType, secondType);
    };
    for (bool j1939 : {true, false}) {
        const char *kind = j1939 ? "SPNs" : "signals";
        // Sharing with one type is allowed but reported, so the expected finding is a warning.
        QTest::addRow("%s of one type", kind)
            << j1939 << false << QList<Signal>{{"speed", CAN::UNSIGNED16, 16}, {"speed", CAN::UNSIGNED16, 16}}
            << QStringList{sharedWarning("speed", {where(j1939, 0), where(j1939, 1)})};
        // 4 bits and 8 bits are both kept in one C type, so types that differ in the project do
        // not conflict.
        QTest::addRow("%s of one C type", kind)
            << j1939 << false << QList<Signal>{{"mode", CAN::UNSIGNED4, 4}, {"mode", CAN::UNSIGNED8, 8}}
            << QStringList{sharedWarning("mode", {where(j1939, 0), where(j1939, 1)})};
        // A conflict of types gives the error alone; no warning about sharing is expected in
        // addition.
        QTest::addRow("%s of two types", kind)
            << j1939 << false << QList<Signal>{{"speed", CAN::UNSIGNED8, 8}, {"speed", CAN::INTEGER16, 16}}
            << QStringList{twice(where(j1939, 1), where(j1939, 0), "speed", "UNSIGNED8", "INTEGER16")};
        // The two elements are different variables, but they belong to one array with one element
        // type. The finding therefore names the root "buf" and neither element.
        QTest::addRow("%s, elements of one array of two types", kind)
            << j1939 << false << QList<Signal>{{"buf[0]", CAN::UNSIGNED8, 8}, {"buf[1]", CAN::UNSIGNED32, 32}}
            << QStringList{twice(where(j1939, 1), where(j1939, 0), "buf", "UNSIGNED8", "UNSIGNED32")};
        // Each later holder is compared with the first, so the error stands at the third. The
        // first two do share a variable of one type, but with an error for that variable no
        // warning is expected.
        QTest::addRow("%s, three of which one differs", kind)
            << j1939 << false
            << QList<Signal>{{"speed", CAN::UNSIGNED8, 8}, {"speed", CAN::UNSIGNED8, 8}, {"speed", CAN::UNSIGNED16, 16}}
            << QStringList{twice(where(j1939, 2), where(j1939, 0), "speed", "UNSIGNED8", "UNSIGNED16")};
        // Members of a structure may have types of their own, so one root in common gives neither
        // an error nor a warning.
        QTest::addRow("%s, members of one structure", kind)
            << j1939 << false << QList<Signal>{{"app.a", CAN::UNSIGNED8, 8}, {"app.b", CAN::UNSIGNED16, 16}}
            << QStringList();
        // The generated files of the lines of one device share the names.
        QTest::addRow("%s and an object of another line", kind)
            << j1939 << true << QList<Signal>{{"speed", CAN::VISIBLE_STRING, 32}, {"speed", CAN::UNSIGNED8, 8}}
            << QStringList{twice(where(j1939, 1), "Line 0, object 0x2000-0x00", "speed", "UNSIGNED8[4]", "UNSIGNED8")};
        // A signal's variable is of the type the stack writes: 32 bits for
        // an UNSIGNED24 signal, where the object dictionary holds 24.
        QTest::addRow("%s of 24 and 32 bits: one C type", kind)
            << j1939 << false << QList<Signal>{{"count", CAN::UNSIGNED24, 24}, {"count", CAN::UNSIGNED32, 32}}
            << QStringList{sharedWarning("count", {where(j1939, 0), where(j1939, 1)})};
        // Same rule one size up: a signal of 40 bits is kept in a variable of 64.
        QTest::addRow("%s of 40 and 64 bits: one C type", kind)
            << j1939 << false << QList<Signal>{{"total", CAN::UNSIGNED40, 40}, {"total", CAN::UNSIGNED64, 64}}
            << QStringList{sharedWarning("total", {where(j1939, 0), where(j1939, 1)})};
        // Both are entered as UNSIGNED24, yet they conflict: the object keeps UNSIGNED24 while the
        // variable of the signal counts as UNSIGNED32.
        QTest::addRow("%s and an object of 24 bits", kind)
            << j1939 << true << QList<Signal>{{"count", CAN::UNSIGNED24, 24}, {"count", CAN::UNSIGNED24, 24}}
            << QStringList{twice(where(j1939, 1), "Line 0, object 0x2000-0x00", "count", "UNSIGNED24", "UNSIGNED32")};
        // The object takes the place of entry 0, while the signal keeps its position 1 and so its
        // numbers, such as PGN 65281.
        QTest::addRow("%s and an object of one type", kind)
            << j1939 << true << QList<Signal>{{"speed", CAN::UNSIGNED16, 16}, {"speed", CAN::UNSIGNED16, 16}}
            << QStringList{sharedWarning("speed", {"Line 0, object 0x2000-0x00", where(j1939, 1)})};
    }
}

void TestModelCheckerCNames::sharedVariables()
{
    QFETCH(bool, j1939);
    QFETCH(bool, object);
    QFETCH(QList<Signal>, signalList);
    QFETCH(QStringList, findings);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line1type"), j1939 ? QStringLiteral("2") : QStringLiteral("4")));
    for (int i = 0; i < signalList.size(); ++i) {
        const Signal &signal = signalList.at(i);
        // Only the first entry can become an object; the rows with object set rely on it being the
        // first holder, to which the finding refers.
        if (i == 0 && object) {
            ObjectDataBase::INDEX_DATA_T data;
            data.objecttype = CANopen::VAR;
            data.name = QStringLiteral("Object");
            QVERIFY(db.addIndex(0, 0x2000, data));
            ObjectDataBase::SUBINDEX_DATA_T sub;
            sub.datatype = signal.type;
            // In bytes: 32 bits give the 4 that is expected in "UNSIGNED8[4]", and 24 bits give 3.
            sub.size = signal.bits / 8;
            sub.accesstype = QStringLiteral("rw");
            sub.implementation = 2;
            sub.varname = signal.name;
            QVERIFY(db.addSubIndex(0, 0x2000, 0, sub));
        } else if (j1939) {
            ObjectDataBase::PGN pgn;
            // Number and SPN both grow with i, so every entry has a group of its own and two
            // holders never meet in one.
            pgn.number = quint32(65280 + i);
            pgn.direction = 0x55;
            QVERIFY(db.addPGN(1, pgn.number, pgn));
            ObjectDataBase::SPN spn;
            spn.datatype = signal.type;
            spn.bitsize = signal.bits;
            spn.implementation = 2;
            spn.varname = signal.name;
            QVERIFY(db.addSPN(1, pgn.number, pgn.direction, quint32(100 + i), spn));
        } else {
            ObjectDataBase::CANID message;
            // Entry 0 is received, entry 1 transmitted and so on in turn, so the signal rows also
            // cover a variable that is shared between the two directions.
            message.direction = i % 2 ? 0x55 : 0x77;
            QVERIFY(db.addCANID(1, quint32(0x181 + i), message));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("S%1").arg(i);
            element.datatype = signal.type;
            element.bitsize = signal.bits;
            element.implementation = 2;
            element.varname = signal.name;
            QVERIFY(db.addDataElement(1, quint32(0x181 + i), message.direction, 0, element));
        }
    }
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    const quint32 errors = checker.startGlobalCheck(&db);
    QStringList named;
    for (const QList<QVariant> &finding : spy) {
        if (aboutSharing(finding.at(0).toString()))
            named << finding.at(0).toString();
    }
    QCOMPARE(named, findings);
    // Counts the type errors alone. For a row that expects a warning the filter finds none, and
    // the condition then asks nothing of the error count.
    QVERIFY(errors >= quint32(findings.filter(QStringLiteral("one variable has one type")).size()));
}

// Every variable that two holders of a device share is named, whatever
// the holders and their lines: a warning that lists them, which leaves
// the check's result (no error) as it is; holders of different C types
// are refused as before. Line 0 is a CANopen line, line 1 a J1939 line,
// line 2 a raw CAN line.
struct Holder
{
    char kind; // 'o' object, 'p' SPN, 'c' raw CAN signal
    QString name;
    quint16 type;
};
Q_DECLARE_METATYPE(QList<Holder>)

void TestModelCheckerCNames::sharedVariableHolders_data()
{
    QTest::addColumn<QList<Holder>>("holders"); // each an object, group or message of its own
    QTest::addColumn<QStringList>("findings");
    // The exact number of errors of the whole check, not a lower limit as in the tests above.
    QTest::addColumn<int>("errors");

    // These places fit because the test below numbers each kind of holder from zero. A row with a
    // second SPN or signal would need further texts, such as PGN 65281 with SPN 101.
    const QString object0 = QStringLiteral("Line 0, object 0x2000-0x00");
    const QString object1 = QStringLiteral("Line 0, object 0x2001-0x00");
    const QString spn = QStringLiteral("Line 1, PGN 65280, SPN 100");
    const QString signal = QStringLiteral("Line 2, CAN-ID 0x181, signal &quot;S0&quot;");
    QTest::newRow("object and object")
        << QList<Holder>{{'o', "level", CAN::UNSIGNED16}, {'o', "level", CAN::UNSIGNED16}}
        << QStringList{sharedWarning("level", {object0, object1})} << 0;
    QTest::newRow("object and SPN of another line")
        << QList<Holder>{{'o', "speed", CAN::UNSIGNED16}, {'p', "speed", CAN::UNSIGNED16}}
        << QStringList{sharedWarning("speed", {object0, spn})} << 0;
    QTest::newRow("SPN and signal")
        << QList<Holder>{{'p', "rpm", CAN::UNSIGNED16}, {'c', "rpm", CAN::UNSIGNED16}}
        << QStringList{sharedWarning("rpm", {spn, signal})} << 0;
    // One warning lists all three holders, in place of one for each pair.
    QTest::newRow("object, SPN and signal")
        << QList<Holder>{{'o', "mode", CAN::UNSIGNED8}, {'p', "mode", CAN::UNSIGNED8}, {'c', "mode", CAN::UNSIGNED8}}
        << QStringList{sharedWarning("mode", {object0, spn, signal})} << 0;
    // The second spelling has blanks around the dot. Both count as one expression, and the warning
    // shows it without the blanks.
    QTest::newRow("one expression twice")
        << QList<Holder>{{'o', "app.block[1].state", CAN::UNSIGNED8}, {'o', "app.block[1] . state", CAN::UNSIGNED8}}
        << QStringList{sharedWarning("app.block[1].state", {object0, object1})} << 0;
    QTest::newRow("one expression of an object and a signal")
        << QList<Holder>{{'o', "app.rpm", CAN::UNSIGNED16}, {'c', "app.rpm", CAN::UNSIGNED16}}
        << QStringList{sharedWarning("app.rpm", {object0, signal})} << 0;
    // The members of one structure of the application are its variables.
    QTest::newRow("two expressions of one root")
        << QList<Holder>{{'o', "ebData[0].control", CAN::UNSIGNED8}, {'o', "ebData[1].control", CAN::UNSIGNED8}}
        << QStringList() << 0;
    // Two elements of one type are two variables and give no finding; elements of different types
    // are refused, as sharedVariables shows.
    QTest::newRow("two elements of one array")
        << QList<Holder>{{'p', "buf[0]", CAN::UNSIGNED8}, {'c', "buf[1]", CAN::UNSIGNED8}} << QStringList() << 0;
    // The error stands at the signal, which comes after the object, and is the only error of the
    // project. No warning is expected beside it.
    QTest::newRow("object and signal of two C types")
        << QList<Holder>{{'o', "speed", CAN::UNSIGNED16}, {'c', "speed", CAN::UNSIGNED8}}
        << QStringList{ModelChecker::ErrorPrefix + signal
                       + ": The variable 'speed' is also the variable of " + object0
                       + ", which is of the type UNSIGNED16, not UNSIGNED8: one variable has one type."}
        << 1;
}

// Builds one project from the mixed holders and checks it twice, with and without cached records.
// Since the error count is compared exactly, the project must not draw any error besides that of
// the row.
void TestModelCheckerCNames::sharedVariableHolders()
{
    QFETCH(QList<Holder>, holders);
    QFETCH(QStringList, findings);
    QFETCH(int, errors);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
    // Part of a project that is to have no errors of its own: any further rule that this setup
    // broke would raise the count compared below.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line2type"), QStringLiteral("4")));
    // One counter for each kind, so that the numbers of a holder depend on the holders of its own
    // kind before it and not on its position in the row.
    int objects = 0, groups = 0, messages = 0;
    for (const Holder &holder : holders) {
        // Everything but UNSIGNED8 is taken as 16 bits, so a row with a wider type needs a change
        // here first.
        const quint16 bits = CAN::UNSIGNED8 == holder.type ? 8 : 16;
        if (holder.kind == 'o') {
            const quint16 index = quint16(0x2000 + objects++);
            ObjectDataBase::INDEX_DATA_T data;
            data.objecttype = CANopen::VAR;
            data.name = QStringLiteral("Object");
            QVERIFY(db.addIndex(0, index, data));
            ObjectDataBase::SUBINDEX_DATA_T sub;
            sub.datatype = holder.type;
            sub.size = bits / 8;
            sub.accesstype = QStringLiteral("rw");
            sub.implementation = 2;
            sub.varname = holder.name;
            QVERIFY(db.addSubIndex(0, index, 0, sub));
        } else if (holder.kind == 'p') {
            ObjectDataBase::PGN pgn;
            pgn.number = quint32(65280 + groups);
            pgn.direction = 0x55;
            QVERIFY(db.addPGN(1, pgn.number, pgn));
            ObjectDataBase::SPN spn;
            spn.datatype = holder.type;
            spn.bitsize = bits;
            spn.implementation = 2;
            spn.varname = holder.name;
            // The counter goes up in this last use, because the group's number above is taken from
            // the same value. Moving the increment up would break the pairing of PGN 65280 with
            // SPN 100.
            QVERIFY(db.addSPN(1, pgn.number, pgn.direction, quint32(100 + groups++), spn));
        } else {
            ObjectDataBase::CANID message;
            message.direction = 0x77;
            // Taken before the name of the signal raises the counter, so that message 0x181
            // belongs to signal S0.
            const quint32 id = quint32(0x181 + messages);
            QVERIFY(db.addCANID(2, id, message));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("S%1").arg(messages++);
            element.datatype = holder.type;
            element.bitsize = bits;
            element.implementation = 2;
            element.varname = holder.name;
            QVERIFY(db.addDataElement(2, id, message.direction, 0, element));
        }
    }
    // Variables of sub-objects below 0x1000 or without an object are no
    // holders: each names the first holder's variable.
    ObjectDataBase::INDEX_DATA_T low;
    low.objecttype = CANopen::VAR;
    low.name = QStringLiteral("Low");
    QVERIFY(db.addIndex(0, 0x0FF0, low));
    ObjectDataBase::SUBINDEX_DATA_T stray;
    // UNSIGNED8 on purpose differs from the 16-bit rows: if a stray were counted as a holder, it
    // would either appear in the list of a warning or cause a type error, and both would fail the
    // comparison.
    stray.datatype = CAN::UNSIGNED8;
    stray.size = 1;
    stray.accesstype = QStringLiteral("rw");
    stray.implementation = 2;
    // Needs a row with at least one holder, as first() must not be called on an empty list.
    stray.varname = holders.first().name;
    QVERIFY(db.addSubIndex(0, 0x0FF0, 0, stray));
    // No object was added for 0x2FFF, so this is the case of a sub-object without an object.
    QVERIFY(db.addSubIndex(0, 0x2FFF, 0, stray));

    // Read from the file, then from the records a generation run holds.
    QStringList all;
    // The order matters: the records are cached in the second pass, so the first one still reads
    // them from the database.
    for (const bool cached : {false, true}) {
        if (cached) {
            db.cacheAllSubs(0, 0);
            db.cacheAllIndices(0);
        }
        // A new checker and spy for each pass, so that neither findings nor counts of the first
        // pass run into the second.
        ModelChecker checker;
        QSignalSpy spy(&checker, &ModelChecker::newError);
        QCOMPARE(checker.startGlobalCheck(&db), quint32(errors));
        QStringList named;
        QStringList texts;
        for (const QList<QVariant> &finding : spy) {
            texts << finding.at(0).toString();
            if (aboutSharing(finding.at(0).toString()))
                named << finding.at(0).toString();
        }
        QCOMPARE(named, findings);
        // The kind is expected to follow from the prefix. Searching the text for "Error" works
        // since no variable or holder name in the rows contains that word. qAsConst keeps the loop
        // from detaching the list.
        for (const QString &finding : qAsConst(named))
            QCOMPARE(ModelChecker::findingKind(finding), finding.contains(QLatin1String("Error"))
                                                             ? ModelChecker::Error
                                                             : ModelChecker::Warning);
        // Compares every finding of the check and not just those about sharing: cached records
        // must lead to the same texts in the same order.
        if (cached)
            QCOMPARE(texts, all);
        all = texts;
    }
}

// The tables of a raw CAN message are named by its identifier: a project
// file that holds one transmit identifier twice is refused, as gen_mp.c
// would define its tables twice.
void TestModelCheckerCNames::oneTransmitMessageAnIdentifier()
{
    // Removes the folder and the project file when the test ends, also when a QVERIFY leaves it
    // early.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("twice.qvxp"));
    {
        // Lives in a block of its own, so that this object is gone before the file is changed
        // through another connection.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        ObjectDataBase::CANID message;
        // The transmit direction, 85 in decimal. The file gets 0x181 and 0x182 as transmit
        // messages, and then 0x181 once more as a receive message, which must not count as a
        // repetition.
        message.direction = 0x55;
        QVERIFY(db.addCANID(0, 0x181, message));
        QVERIFY(db.addCANID(0, 0x182, message));
        message.direction = 0x77;
        QVERIFY(db.addCANID(0, 0x181, message));
        QVERIFY(db.saveDataBase(path));
    }
    {
        // An older file may hold a row twice: the tables have no key.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery insert(raw);
        QVERIFY(insert.exec(QStringLiteral("INSERT INTO CANIDs0 (id, direction, mappingcount) VALUES (386, 85, 0)")));
        raw.close();
    }
    // Stands outside the block because the connection may be removed only once the QSqlDatabase
    // and QSqlQuery objects that use it are destroyed; Qt warns otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, true));
    ModelChecker checker;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    // A lower limit, because other rules may report errors on this bare project too; the finding
    // itself is compared below.
    QVERIFY(checker.startRawCanCheck(0, &db) >= 1);
    QStringList twice;
    for (const QList<QVariant> &finding : spy) {
        // Picks the finding by a piece of its text. With one finding expected, 0x181 in its two
        // directions is proved to be accepted as well.
        if (finding.at(0).toString().contains(QLatin1String("is defined")))
            twice << finding.at(0).toString();
    }
    // The receive message of the transmit identifier 0x181 is a message of
    // its own.
    QCOMPARE(twice, QStringList{ModelChecker::ErrorPrefix
                                + "Line 0: the transmit CAN-ID 0x182 is defined 2 times; a message needs an "
                                  "identifier of its own in its direction."});
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestModelCheckerCNames)
#include "tst_modelchecker_cnames.moc"
