// The one derivation of variable names (ImportedObject::VariableNames):
// its counted and member fallbacks give names the model check's rule
// takes, where the rule refuses every count of a base ("mv_101_2",
// "od_2", "CO_2") too, and each name once; a record's member fallback is
// unique in its record; and, over random texts and held names, every name
// it returns passes the rule, none is held twice, and a batch of them
// compiles as C.

#include "cnames.h"
#include "importedobject.h"
#include "objectdatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

using ImportedObject::VariableNames;

namespace {

// The first name of an expression ("rec" of "rec.a", "arr" of "arr[1]").
QString root(const QString &expression)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return word.match(expression).captured();
}

} // namespace

class TestVariableNames : public QObject
{
    Q_OBJECT

private slots:
    void countedFallbacks_data();
    void countedFallbacks();
    void rootOfASet_data();
    void rootOfASet();
    void memberFallbacks_data();
    void memberFallbacks();
    void copiedRecordMembers();
    void randomTexts_data();
    void randomTexts();
};

// Signals of one text on two messages: the second holder gets the text's
// name with the message's number, and where the rule refuses that and
// every count of it, "v_" in front.
void TestVariableNames::countedFallbacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("expected"); // of the first, second and third holder

    const int letters = int(CNames::Style::Letters);
    const int compact = int(CNames::Style::Compact);
    QTest::newRow("plain") << "Speed" << letters << QStringList{"speed", "speed_101", "speed_101_2"};
    QTest::newRow("MV") << "MV" << letters << QStringList{"mv", "v_mv_101", "v_mv_101_2"};
    QTest::newRow("OD") << "OD" << compact << QStringList{"od", "v_od_101", "v_od_101_2"};
    QTest::newRow("vod") << "vod" << compact << QStringList{"vod", "v_vod_101", "v_vod_101_2"};
    QTest::newRow("rx_mapping") << "rx_mapping" << compact
                                << QStringList{"rx_mapping", "v_rx_mapping_101", "v_rx_mapping_101_2"};
    QTest::newRow("tx mapping") << "tx mapping" << letters << QStringList{"txmapping", "txmapping_101", "txmapping_101_2"};
    QTest::newRow("an underscore") << "_" << compact << QStringList{"v_", "v__101", "v__101_2"};
    QTest::newRow("_X") << "_X" << compact << QStringList{"v_x", "v_x_101", "v_x_101_2"};
    QTest::newRow("_Bool") << "_Bool" << compact << QStringList{"v_bool", "v_bool_101", "v_bool_101_2"};
    QTest::newRow("nothing left") << "#+-" << letters << QStringList{"v_101", "v_101_101", "v_101_101_2"};
}

void TestVariableNames::countedFallbacks()
{
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(QStringList, expected);

    VariableNames names;
    QStringList got;
    for (int i = 0; i < expected.size(); ++i) {
        const QString name = names.propose(text, CNames::Style(style), 0x101, QStringLiteral("signal%1").arg(i));
        QVERIFY2(CNames::isIdentifier(name), qPrintable(name));
        got << name;
    }
    QCOMPARE(got, expected);

    // keep renames a second holder alike.
    VariableNames kept;
    QVERIFY(kept.takeIfFree(expected.first(), QStringLiteral("first")));
    const QString renamed = kept.keep(expected.first(), 0x101, QStringLiteral("second"));
    QVERIFY2(CNames::isIdentifier(renamed) && renamed != expected.first(), qPrintable(renamed));
}

// The root of a set held by another holder (or refused by the rule) ends:
// counted, and where every count is refused, "v_" in front.
void TestVariableNames::rootOfASet_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "block" << false << "block";
    QTest::newRow("held") << "block" << true << "block_2";
    QTest::newRow("od held") << "od" << true << "v_od";
    QTest::newRow("mv held") << "mv" << true << "v_mv";
    QTest::newRow("CO held") << "CO" << true << "v_CO";
    QTest::newRow("rx_mapping held") << "rx_mapping" << true << "v_rx_mapping";
    QTest::newRow("an underscore held") << "_" << true << "v___2";
    QTest::newRow("an underscore") << "_" << false << "v___2";
    QTest::newRow("a refused root") << "od_table" << false << "v_od_table_2";
    QTest::newRow("a reserved root") << "_x" << false << "v__x_2";
}

void TestVariableNames::rootOfASet()
{
    QFETCH(QString, root);
    QFETCH(bool, held);
    QFETCH(QString, expected);

    VariableNames names;
    if (held)
        QVERIFY(names.takeIfFree(root, QStringLiteral("other")));
    const QString name = names.setRoot(root, QStringLiteral("set"));
    QCOMPARE(name, expected);
    QVERIFY(CNames::isIdentifier(name));
    // Asked again for the set, the root stays; no other holder gets it.
    QCOMPARE(names.setRoot(root, QStringLiteral("set")), expected);
    QVERIFY(!names.takeIfFree(name, QStringLiteral("third")));
}

// The members of a record and elements of an array, named one after the
// other from their texts.
void TestVariableNames::memberFallbacks_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("element");
    QTest::addColumn<QStringList>("texts"); // of sub-index 1, 2, ...
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a member named as another's fallback")
        << "Rec" << false << QStringList{"sub3", "Level", ""} << QStringList{"rec.sub3", "rec.level", "rec.sub3_2"};
    QTest::newRow("the fallback and its count taken")
        << "Rec" << false << QStringList{"sub3", "sub3_2", "#"} << QStringList{"rec.sub3", "rec.sub3_2", "rec.sub3_3"};
    QTest::newRow("one text twice") << "Rec" << false << QStringList{"Speed", "speed"}
                                    << QStringList{"rec.speed", "rec.sub2"};
    QTest::newRow("members the rule refuses or takes")
        << "Rec" << false << QStringList{"int", "__x", "_x", "od_u8", "value", "a.b"}
        << QStringList{"rec.sub1", "rec.sub2", "rec._x", "rec.sub4", "rec.value", "rec.sub6"};
    QTest::newRow("an object named as a family of the generated files")
        << "mv table" << false << QStringList{"a"} << QStringList{"v_8192.a"};
    QTest::newRow("a reserved object name") << "_Bool" << true << QStringList{"", ""}
                                            << QStringList{"v_8192[0]", "v_8192[1]"};
    QTest::newRow("elements") << "Arr" << true << QStringList{"a", "a"} << QStringList{"arr[0]", "arr[1]"};
}

void TestVariableNames::memberFallbacks()
{
    QFETCH(QString, object);
    QFETCH(bool, element);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);

    VariableNames names;
    QStringList got;
    for (int i = 0; i < texts.size(); ++i) {
        const QString name = names.deriveMember(texts.at(i), object, 0x2000, quint8(i + 1), element);
        QVERIFY2(CNames::isAddressable(name), qPrintable(name));
        got << name;
    }
    QCOMPARE(got, expected);
    // Each is registered: no other holder takes one.
    for (const QString &name : qAsConst(got))
        QVERIFY2(!names.takeIfFree(name, QStringLiteral("other")), qPrintable(name));
}

// An object copied onto a line (the object import's Keep and Application
// choices, the segment form's Add): the record's members are named once.
void TestVariableNames::copiedRecordMembers()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T record;
    record.objecttype = CANopen::RECORD;
    record.name = QStringLiteral("Rec");
    QVERIFY(db.addIndex(0, 0x2000, record));
    const QStringList texts = {QString(), QStringLiteral("sub3"), QStringLiteral("Level"), QStringLiteral("#")};
    // Sub-index 2 brings a name of its own, which stays.
    const QStringList given = {QString(), QString(), QStringLiteral("rec.level"), QString()};
    for (int i = 0; i < texts.size(); ++i) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = texts.at(i);
        sub.datatype = i == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED16;
        sub.accesstype = i == 0 ? QStringLiteral("const") : QStringLiteral("rw");
        sub.defaultvalue = i == 0 ? QStringLiteral("3") : QStringLiteral("0");
        sub.implementation = i == 0 ? 1 : 2;
        sub.varname = given.at(i);
        QVERIFY(db.addSubIndex(0, 0x2000, quint8(i), sub));
    }
    VariableNames names;
    names.takeDevice(db, 0, {VariableNames::objectHolderOf(0, 0x2000)});
    ImportedObject::nameCopiedVariables(db, 0, 0x2000, names);
    QStringList stored;
    for (quint8 number = 1; number < 4; ++number) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db.getSubIndexData(0, 0x2000, number, sub));
        stored << sub.varname;
    }
    QCOMPARE(stored, (QStringList{"rec.sub3", "rec.level", "rec.sub3_2"}));
}

void TestVariableNames::randomTexts_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 115u, 2024u})
        QTest::addRow("seed %u", seed) << seed;
}

// Every derivation over random texts beside random held names: each name
// passes the rule and has one holder; the names compile as C.
void TestVariableNames::randomTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList pieces = {
        "a", "Z", "x", "Speed", "level", "7", "0", "42", "_", "__", " ", "-", "#", "(", ")", ".", ",", "/", "[", "]",
        "*", "&", "->", "int", "default", "_Bool", "asm", "__int128", "typeof", "od", "mv", "CO", "vod", "od_u8",
        "rx_mapping_1", "l2_tx_mapping_", "mv_", "CO_", "addrTrCfg", "j1939InitVars", "value", "v_", "NULL", "main",
        "S_NUMBER_OF_ENTRIES", "srdo1", "setSPN_", "GEN_", "\u00e4", "\u20ac", "\u5b57", "\U0001F600", "sub3", "sub",
    };
    const auto text = [&]() {
        QString t;
        const int n = int(random.bounded(1, 5));
        for (int i = 0; i < n; ++i)
            t += pieces.at(int(random.bounded(int(pieces.size()))));
        return t;
    };

    VariableNames names;
    // Names the line holds: plain, members and elements, and texts as an
    // older project may hold them (names the rule refuses among them); each
    // registered for a holder of its own where it is free.
    QHash<QString, QString> owner; // name or root -> holder
    for (int i = 0; i < 90; ++i) {
        QString name = i % 3 == 0 ? text().trimmed() : CNames::derive(text(), CNames::Style::Compact);
        if (name.isEmpty())
            continue;
        if (i % 5 == 1)
            name += QStringLiteral(".m");
        else if (i % 5 == 2)
            name += QStringLiteral("[1]");
        const QString holder = QStringLiteral("held%1").arg(i);
        if (names.takeIfFree(name, holder)) {
            owner.insert(name, holder);
            owner.insert(root(name), holder);
        }
    }

    QStringList plain;                  // names that declare a variable of their own
    QHash<QString, QSet<QString>> members; // record -> members
    QHash<QString, int> elements;       // array -> highest element
    QStringList failures;
    const auto own = [&](const QString &name, const QString &holder) {
        const auto it = owner.constFind(name);
        if (it != owner.constEnd() && it.value() != holder)
            failures << QStringLiteral("%1 for %2, held by %3").arg(name, holder, it.value());
        owner.insert(name, holder);
    };
    for (int i = 0; i < 1500; ++i) {
        const int road = int(random.bounded(7));
        const quint16 index = quint16(0x2000 + i);
        const quint32 number = random.bounded(0x20000u);
        QString name;
        QString holder;
        QString objectHolder;
        switch (road) {
        case 0:
        case 1:
            holder = QStringLiteral("signal%1").arg(i);
            name = names.propose(text(), road == 0 ? CNames::Style::Letters : CNames::Style::Compact, number, holder);
            break;
        case 2:
            holder = VariableNames::objectHolderOf(0, index) + QStringLiteral(".0");
            name = names.derive(text(), text(), index, 0);
            break;
        case 3:
            holder = VariableNames::objectHolderOf(0, index) + QStringLiteral(".0");
            name = names.numbered(index, 0);
            break;
        case 4: {
            const bool element = random.bounded(2) == 0;
            const QString object = text();
            objectHolder = VariableNames::objectHolderOf(0, index);
            for (quint8 sub = 1; sub <= 3; ++sub) {
                holder = objectHolder + QStringLiteral(".%1").arg(sub);
                name = names.deriveMember(random.bounded(3) == 0 ? QStringLiteral("sub3") : text(), object, index, sub,
                                          element);
                if (!CNames::isAddressable(name))
                    failures << QStringLiteral("member %1 of %2").arg(name, object);
                own(name, holder);
                own(root(name), objectHolder);
                if (element)
                    elements[root(name)] = qMax(elements.value(root(name)), int(sub));
                else
                    members[root(name)].insert(name.mid(name.indexOf(QLatin1Char('.')) + 1));
            }
            continue;
        }
        case 5: {
            // A name from another project the rule takes, kept or renamed.
            holder = QStringLiteral("copy%1").arg(i);
            const QString given = CNames::derive(text(), CNames::Style::Compact);
            if (given.isEmpty())
                continue;
            name = names.keep(given, number, holder);
            break;
        }
        case 6:
            holder = QStringLiteral("set%1").arg(i);
            name = names.setRoot(root(text()).isEmpty() ? QStringLiteral("x") : root(text()), holder);
            break;
        }
        if (!CNames::isIdentifier(name))
            failures << QStringLiteral("road %1: '%2'").arg(road).arg(name);
        own(name, holder);
        plain << name;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // The names declare variables, records and arrays of one C file.
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty())
        QSKIP("gcc is not installed");
    QByteArray source;
    for (const QString &name : qAsConst(plain))
        source += "int " + name.toLatin1() + ";\n";
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        source += "struct { ";
        for (const QString &member : it.value())
            source += "int " + member.toLatin1() + "; ";
        source += "} " + it.key().toLatin1() + ";\n";
    }
    for (auto it = elements.constBegin(); it != elements.constEnd(); ++it)
        source += "int " + it.key().toLatin1() + "[" + QByteArray::number(it.value()) + "];\n";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("names.c")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(source) == source.size());
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gcc, {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"), QStringLiteral("-Wall"),
                        QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-fsyntax-only"),
                        file.fileName()});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAll().constData());
}

QTEST_GUILESS_MAIN(TestVariableNames)
#include "tst_variablenames.moc"
