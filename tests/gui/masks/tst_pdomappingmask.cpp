// The mapping mask of PDO and SRDO mapping objects: what it shows of a
// mapping (types, numbers, entry names, modes, MPDO states), what it offers
// to map, the limits of adding, the editing of the mapped list (reverse,
// shuffle, moves, menus, mouse and keys) and how it saves the list.

#include "maskfixture.h"
#include "scriptedprompt.h"
#include "screenshot.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

using namespace maskfixture;
Q_DECLARE_METATYPE(QList<int>)

namespace {

Prompt::Message limitBox(const QString &text, const QString &informative)
{
    Prompt::Message box = ScriptedPrompt::box(QMessageBox::Warning, text, informative, QMessageBox::Ok);
    box.title = QStringLiteral("PDO Mapping");
    return box;
}

const QString CountLimit = QStringLiteral("Number of mapped objects exceeds limit.");
const QString SizeLimit = QStringLiteral("Size of mapped objects exceeds limit.");

int rowOf(const QTableWidget *table, const QString &address)
{
    return Mask::indices(table).indexOf(address);
}

// Line 0 without the editor fixture's objects: the sub-objects a mapping
// may take, one per kind of attribute.
//   0x2200 Allowed UNSIGNED8      0x2201 Default BOOLEAN
//   0x2202 RPDO INTEGER24         0x2203 TPDO UNSIGNED40
//   0x2204 Forbidden              0x2205 TPDO, access "const"
//   0x2206 Allowed, access "Const" 0x2207 Allowed REAL64
//   0x2208 ARRAY "Outputs", sub 1 "Out $s" Allowed UNSIGNED16
//   0x0FFF Allowed, below the dictionary
//   0x2301..0x2303 Allowed UNSIGNED32, 0x2304 UNSIGNED16, 0x2305 UNSIGNED8
void buildOffers(ObjectDataBase &db)
{
    QVERIFY(db.createNewDataBase());
    addMappable(db, 0x2200, QStringLiteral("Allowed"), PDOMapping::MAPPABLE);
    addMappable(db, 0x2201, QStringLiteral("Default"), PDOMapping::DEFAULT_MAPPED, 1);
    addMappable(db, 0x2202, QStringLiteral("Receive only"), PDOMapping::RPDO_ONLY, 0x10);
    addMappable(db, 0x2203, QStringLiteral("Transmit only"), PDOMapping::TPDO_ONLY, 0x18);
    addMappable(db, 0x2204, QStringLiteral("Forbidden"), PDOMapping::NOT_MAPPABLE);
    addMappable(db, 0x2205, QStringLiteral("Constant"), PDOMapping::TPDO_ONLY, 5, QStringLiteral("const"));
    addMappable(db, 0x2206, QStringLiteral("Upper Const"), PDOMapping::MAPPABLE, 5, QStringLiteral("Const"));
    addMappable(db, 0x2207, QStringLiteral("Real"), PDOMapping::MAPPABLE, 0x11);
    Sub out = sub(QStringLiteral("Out $s"), 6);
    out.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
    add(db, 0x2208, object(QStringLiteral("Outputs"), 8, 6), {sub(QStringLiteral("Count"), 5, QStringLiteral("1")), out});
    addMappable(db, 0x0FFF, QStringLiteral("Below"), PDOMapping::MAPPABLE);
    for (int i = 1; i <= 3; ++i)
        addMappable(db, quint16(0x2300 + i), QStringLiteral("Word %1").arg(i), PDOMapping::MAPPABLE, 7);
    addMappable(db, 0x2304, QStringLiteral("Half"), PDOMapping::MAPPABLE, 6);
    addMappable(db, 0x2305, QStringLiteral("Byte"), PDOMapping::MAPPABLE, 5);
}

} // namespace

class TestPdoMappingMask : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void typeAndNumber_data();
    void typeAndNumber();
    void mappedEntries();
    void mpdoStates();
    void offers_data();
    void offers();
    void limits_data();
    void limits();
    void saving_data();
    void saving();
    void staticToDynamicOnce();
    void reorder_data();
    void reorder();
    void menus();
    void mouseAndKeys();
};

void TestPdoMappingMask::typeAndNumber_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("indexText");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::newRow("0x1600") << 0x1600 << "0x1600" << "RPDO" << "1";
    QTest::newRow("0x17FF") << 0x17FF << "0x17ff" << "RPDO" << "512";
    QTest::newRow("0x1A05") << 0x1A05 << "0x1a05" << "TPDO" << "6";
    QTest::newRow("0x1381") << 0x1381 << "0x1381" << "SRDO" << "1";
    QTest::newRow("0x13BF") << 0x13BF << "0x13bf" << "SRDO" << "63";
}

void TestPdoMappingMask::typeAndNumber()
{
    QFETCH(int, index);
    QFETCH(QString, indexText);
    QFETCH(QString, type);
    QFETCH(QString, number);

    ObjectDataBase db;
    build(db);
    addMapping(db, quint16(index), QStringLiteral("1"), QStringLiteral("rw"), {QStringLiteral("0x20000108")});
    Mask m(db, quint16(index));
    QVERIFY(m.mask->updateData()); // a second refresh
    QCOMPARE(m.w<QLineEdit>("edtIndex")->text(), indexText);
    QCOMPARE(m.w<QComboBox>("cbPdoType")->count(), 1);
    QCOMPARE(m.w<QComboBox>("cbPdoType")->currentText(), type);
    QCOMPARE(m.w<QLineEdit>("edtPdoNum")->text(), number);
    QCOMPARE(m.modeItems(), (QStringList{"static", "dynamic"}));
    // SRDO mappings are always static; the others follow sub-index 0.
    const bool srdo = type == QLatin1String("SRDO");
    QCOMPARE(m.mode()->currentIndex(), srdo ? 0 : 1);
    QCOMPARE(m.mode()->isEnabled(), !srdo);
    QCOMPARE(m.count()->isEnabled(), !srdo);
    QCOMPARE(m.w<QLabel>("lblMappingCnt")->isEnabled(), !srdo);
}

void TestPdoMappingMask::mappedEntries()
{
    ObjectDataBase db;
    build(db);
    Sub input10;
    QVERIFY(db.getSubIndexData(0, 0x6000, 10, input10));
    input10.denotation = QStringLiteral("Tenth input");
    QVERIFY(db.addSubIndex(0, 0x6000, 10, input10));
    // Sub-index 0 counts two; every entry present is shown.
    addMapping(db, 0x1A01, QStringLiteral("2"), QStringLiteral("ro"),
               {"0x60000108", "0x60000a08", "0x00050008", "0x30000108", "$NODEID+1", "0xa0000020"});
    Mask m(db, 0x1A01);
    QCOMPARE(Mask::rows(m.mapped()), (QStringList{"0x6000 1 8 Read inputs:Input 1", "0x6000 10 8 Read inputs:Tenth input",
                                                  "0x0005 0 8 Dummy Mapping", "0x3000 1 8 :Object NOT found",
                                                  "0x0000 0 0 Empty Mapping Entry", "0xa000 0 32 0x10 value"}));
    QCOMPARE(m.count()->value(), 2);
    QVERIFY(!m.count()->isEnabled());
    QCOMPARE(m.mapped()->columnWidth(0), 52);
    QCOMPARE(m.mapped()->horizontalHeaderItem(3)->text(), QStringLiteral("Name"));
    QVERIFY(!(m.mapped()->item(0, 0)->flags() & Qt::ItemIsEditable));
    m.mask->show();
    saveScreenshot(m.mask, QStringLiteral("mask-mapping"));
}

void TestPdoMappingMask::mpdoStates()
{
    ObjectDataBase db;
    buildOffers(db);
    addMapping(db, 0x1A00, QStringLiteral("255"), QStringLiteral("ro"), {});
    Mask m(db, 0x1A00);
    auto *label = m.w<QLabel>("label_7");
    QCOMPARE(m.modeItems(), (QStringList{"DAM", "dynamic"}));
    QCOMPARE(label->text(), QStringLiteral("MPDO Mode:"));
    QVERIFY(!m.mode()->isEnabled());
    QVERIFY(m.mapped()->isEnabled() && m.mappable()->isEnabled());
    // A destination-address MPDO takes one object.
    ScriptedPrompt prompt;
    prompt.message(limitBox(CountLimit, QStringLiteral("Only 1 mapped objects is supported by an MPDO.")), QMessageBox::Ok);
    Mask::select(m.mappable(), {0, 1});
    m.mask->addMappableObject();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(Mask::indices(m.mapped()), QStringList{"0x2200:0"});

    QVERIFY(db.setSubIndexValue(0, 0x1A00, 0, QStringLiteral("254")));
    QVERIFY(m.mask->updateData());
    QCOMPARE(m.modeItems(), (QStringList{"SAM", "dynamic"}));
    QVERIFY(!m.mapped()->isEnabled() && !m.mappable()->isEnabled());

    QVERIFY(db.setSubIndexValue(0, 0x1A00, 0, QStringLiteral("100")));
    QVERIFY(m.mask->updateData());
    QCOMPARE(m.modeItems(), (QStringList{"static", "dynamic"}));
    QCOMPARE(label->text(), QStringLiteral("MPDO Mode:"));
    QVERIFY(!m.mode()->isEnabled());
    QVERIFY(m.mapped()->isEnabled() && m.mappable()->isEnabled());

    // No longer an MPDO: the plain controls come back, several objects fit.
    QVERIFY(db.setSubIndexValue(0, 0x1A00, 0, QStringLiteral("1")));
    QVERIFY(m.mask->updateData());
    QCOMPARE(label->text(), QStringLiteral("Mapping:"));
    QVERIFY(m.mode()->isEnabled());
    Mask::select(m.mappable(), {0, 1});
    m.mask->addMappableObject();
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2200:0", "0x2201:0"}));
}

void TestPdoMappingMask::offers_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("access"); // of sub-index 0 of the mapping
    QTest::addColumn<QStringList>("offered");

    const QStringList common{"0x2200 0 8 Allowed", "0x2201 0 1 Default"};
    const QStringList tail{"0x2206 0 8 Upper Const", "0x2207 0 64 Real", "0x2208 1 16 Outputs:Out 1",
                           "0x2301 0 32 Word 1", "0x2302 0 32 Word 2", "0x2303 0 32 Word 3", "0x2304 0 16 Half",
                           "0x2305 0 8 Byte"};
    const QStringList dummies{"0x0001 0 1 Dummy BOOLEAN", "0x0005 0 8 Dummy UNSIGNED8"};
    const QString empty = QStringLiteral("0x0000 0 0 Empty Mapping Entry");
    QTest::newRow("RPDO static") << 0x1600 << "ro" << common + QStringList{"0x2202 0 24 Receive only"} + tail + dummies;
    QTest::newRow("RPDO dynamic") << 0x1600 << "rw"
                                  << common + QStringList{"0x2202 0 24 Receive only"} + tail + dummies + QStringList{empty};
    QTest::newRow("TPDO static") << 0x1A00 << "ro" << common + QStringList{"0x2203 0 40 Transmit only"} + tail;
    QTest::newRow("TPDO dynamic") << 0x1A00 << "rw" << common + QStringList{"0x2203 0 40 Transmit only"} + tail + QStringList{empty};
    QTest::newRow("SRDO") << 0x1381 << "ro"
                          << common + QStringList{"0x2202 0 24 Receive only", "0x2203 0 40 Transmit only"} + tail;
}

void TestPdoMappingMask::offers()
{
    QFETCH(int, index);
    QFETCH(QString, access);
    QFETCH(QStringList, offered);

    ObjectDataBase db;
    buildOffers(db);
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("Dummy0005"), QStringLiteral("1")));
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("Dummy0001"), QStringLiteral("1")));
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("Dummy0003"), QStringLiteral("0")));
    addMapping(db, quint16(index), QStringLiteral("1"), access, {QStringLiteral("0x22000008")});
    Mask m(db, quint16(index));
    QCOMPARE(Mask::rows(m.mappable()), offered);

    // Mapped objects stay offered; the user's switch to dynamic offers the
    // empty entry.
    QCOMPARE(Mask::indices(m.mapped()), QStringList{"0x2200:0"});
    if (index != 0x1381 && access == QLatin1String("ro")) {
        m.mode()->setCurrentIndex(1);
        QCOMPARE(Mask::rows(m.mappable()).last(), QStringLiteral("0x0000 0 0 Empty Mapping Entry"));
        QVERIFY(m.count()->isEnabled());
    }
}

void TestPdoMappingMask::limits_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("canfd");
    QTest::addColumn<QString>("access");      // of sub-index 0
    QTest::addColumn<QStringList>("entries"); // mapped before
    QTest::addColumn<QStringList>("select");  // offered rows, in selection order
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message"); // "size", "count" or none
    QTest::addColumn<int>("bits");        // in the size message

    const QString w1 = QStringLiteral("0x2301:0"), w2 = QStringLiteral("0x2302:0"), w3 = QStringLiteral("0x2303:0");
    const QString half = QStringLiteral("0x2304:0"), byte = QStringLiteral("0x2305:0");
    QTest::newRow("32 + 16, then 16 fits") << 0x1A00 << "" << "ro" << QStringList{"0x23010020", "0x23040010"}
                                           << QStringList{half} << 1 << "" << 0;
    QTest::newRow("32 + 16 + 16, then 8 does not") << 0x1A00 << "" << "ro"
                                                   << QStringList{"0x23010020", "0x23040010", "0x23040010"}
                                                   << QStringList{byte} << 0 << "size" << 64;
    QTest::newRow("two words at once") << 0x1A00 << "" << "ro" << QStringList{} << QStringList{w1, w2} << 2 << "" << 0;
    QTest::newRow("three words at once") << 0x1A00 << "" << "ro" << QStringList{} << QStringList{w1, w2, w3} << 2
                                         << "size" << 64;
    QTest::newRow("CAN FD 1: 512 bits") << 0x1600 << "1" << "ro" << QStringList{} << QStringList{w1, w2, w3} << 3 << ""
                                        << 0;
    QTest::newRow("CAN FD 2: 64 bits") << 0x1600 << "2" << "rw" << QStringList{} << QStringList{w3, w2, w1} << 2 << "size"
                                       << 64;
    QTest::newRow("SRDO without size limit") << 0x1381 << "" << "ro" << QStringList{} << QStringList{w1, w2, w3} << 3
                                             << "" << 0;
    QStringList full;
    for (int i = 0; i < 64; ++i)
        full << QStringLiteral("0x23050008");
    QTest::newRow("64 entries") << 0x1381 << "" << "ro" << full << QStringList{byte} << 0 << "count" << 0;
}

void TestPdoMappingMask::limits()
{
    QFETCH(int, index);
    QFETCH(QString, canfd);
    QFETCH(QString, access);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, select);
    QFETCH(int, added);
    QFETCH(QString, message);
    QFETCH(int, bits);

    ObjectDataBase db;
    buildOffers(db);
    if (!canfd.isEmpty())
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("canfd_supported"), canfd));
    addMapping(db, quint16(index), QString::number(entries.size()), access, entries);
    Mask m(db, quint16(index));
    const int before = m.mapped()->rowCount();
    const int count = m.count()->value();
    QList<int> rows;
    for (const QString &address : select)
        rows << rowOf(m.mappable(), address);
    Mask::select(m.mappable(), rows);

    ScriptedPrompt prompt;
    if (message == QLatin1String("size"))
        prompt.message(limitBox(SizeLimit, QStringLiteral("Only %1 bits are allowed for a PDO.").arg(bits)), QMessageBox::Ok,
                       QStringLiteral("mask-mapping-size"));
    else if (message == QLatin1String("count"))
        prompt.message(limitBox(CountLimit, QString()), QMessageBox::Ok);
    m.mask->addMappableObject();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(m.mapped()->rowCount(), before + added);
    QCOMPARE(Mask::indices(m.mapped()).mid(before), select.mid(0, added));
    // The count follows the rows in static mode only.
    QCOMPARE(m.count()->value(), access == QLatin1String("rw") ? count : count + added);
    // Added rows stay offered.
    for (const QString &address : select)
        QVERIFY(rowOf(m.mappable(), address) >= 0);
}

void TestPdoMappingMask::saving_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QList<int>>("numbers"); // sub-indices of the entries
    QTest::addColumn<QList<int>>("remove");  // rows removed before the save
    QTest::addColumn<QStringList>("add");    // offered rows added
    QTest::addColumn<int>("spin");           // the user's count, -1 untouched
    QTest::addColumn<QString>("after");      // "sub value access kind", one per sub-index

    QTest::newRow("three rows into 0-5")
        << "5" << "ro" << QList<int>{1, 2, 3, 4, 5} << QList<int>{3, 4} << QStringList{} << -1
        << "0 3 const 1|1 0x23010120 const 1|2 0x23010220 const 1|3 0x23010320 const 1";
    QTest::newRow("one row into 0, 1, 2, 5")
        << "3" << "ro" << QList<int>{1, 2, 5} << QList<int>{1, 2} << QStringList{} << -1
        << "0 1 const 1|1 0x23010120 const 1";
    QTest::newRow("dynamic, count 2 of three")
        << "3" << "rw" << QList<int>{1, 2, 3} << QList<int>{} << QStringList{} << 2
        << "0 2 rw 0|1 0x23010120 rw 0|2 0x23010220 rw 0|3 0x23010320 rw 0";
    QTest::newRow("MPDO count 255 kept")
        << "255" << "ro" << QList<int>{1} << QList<int>{} << QStringList{} << -1 << "0 255 const 1|1 0x23010120 const 1";
    QTest::newRow("new entries after entry 1")
        << "1" << "ro" << QList<int>{1} << QList<int>{} << QStringList{"0x2304:0", "0x2208:1"} << -1
        << "0 3 const 1|1 0x23010120 const 1|2 0x23040010 const 1|3 0x22080110 const 1";
}

void TestPdoMappingMask::saving()
{
    QFETCH(QString, count);
    QFETCH(QString, access);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, remove);
    QFETCH(QStringList, add);
    QFETCH(int, spin);
    QFETCH(QString, after);

    ObjectDataBase db;
    buildOffers(db);
    QStringList entries;
    QList<quint8> subs;
    for (const int number : numbers) {
        entries << QStringLiteral("0x2301%1").arg(number, 2, 16, QLatin1Char('0')) + QStringLiteral("20");
        subs << quint8(number);
    }
    addMapping(db, 0x1A00, count, access, entries, subs);
    Sub model;
    QVERIFY(db.getSubIndexData(0, 0x1A00, 1, model));
    model.description = QStringLiteral("model entry");
    model.limitineds = true;
    QVERIFY(db.addSubIndex(0, 0x1A00, 1, model));

    Mask m(db, 0x1A00);
    Mask::select(m.mapped(), remove);
    if (!remove.isEmpty())
        m.mask->deleteMappedObject();
    for (const QString &address : add) {
        Mask::select(m.mappable(), {rowOf(m.mappable(), address)});
        m.mask->addMappableObject();
    }
    if (spin >= 0)
        m.count()->setValue(spin);
    QVERIFY(m.mask->saveData());

    QStringList stored;
    for (const quint8 number : db.getSubIndices(0, 0x1A00, 0)) {
        Sub record;
        QVERIFY(db.getSubIndexData(0, 0x1A00, number, record));
        stored << QStringLiteral("%1 %2 %3 %4").arg(number).arg(record.defaultvalue, record.accesstype).arg(record.implementation);
        if (number > 1 && number > numbers.size()) {
            // A new entry is made after entry 1.
            QCOMPARE(record.name, QStringLiteral("Mapping Entry %1").arg(number));
            QCOMPARE(record.datatype, quint16(7));
            QCOMPARE(record.description, QStringLiteral("model entry"));
            QVERIFY(record.defaultineds && !record.limitineds);
        }
    }
    QCOMPARE(stored.join(QLatin1Char('|')), after);
}

void TestPdoMappingMask::staticToDynamicOnce()
{
    ObjectDataBase db;
    buildOffers(db);
    addMapping(db, 0x1600, QStringLiteral("2"), QStringLiteral("ro"), {"0x23010120", "0x23020120"});
    Mask m(db, 0x1600);
    m.mode()->setCurrentIndex(1);
    QSignalSpy writes(&db, &ObjectDataBase::updateNotify);
    QVERIFY(m.mask->saveData());
    QCOMPARE(writes.count(), 3);
    for (const quint8 number : {0, 1, 2}) {
        Sub record;
        QVERIFY(db.getSubIndexData(0, 0x1600, number, record));
        QCOMPARE(record.accesstype, QStringLiteral("rw"));
        QCOMPARE(record.implementation, quint8(0));
    }
    // Spin box at its read count 2; a second save rewrites no record.
    writes.clear();
    QVERIFY(m.mask->saveData());
    QCOMPARE(writes.count(), 0);
    QCOMPARE(db.getSubIndexValue(0, 0x1600, 0), QStringLiteral("2"));
}

void TestPdoMappingMask::reorder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("selection"); // rows, in selection order
    QTest::addColumn<QList<int>>("order");     // the rows' first positions afterwards
    QTest::addColumn<int>("selected");         // the selected row afterwards, -1 unchecked

    const QList<int> none{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("reverse 2-5") << "reverse" << QList<int>{2, 3, 4, 5} << QList<int>{0, 1, 5, 4, 3, 2, 6} << -1;
    QTest::newRow("reverse 1-3") << "reverse" << QList<int>{1, 2, 3} << QList<int>{0, 3, 2, 1, 4, 5, 6} << -1;
    QTest::newRow("reverse two adjacent") << "reverse" << QList<int>{3, 4} << QList<int>{0, 1, 2, 4, 3, 5, 6} << -1;
    QTest::newRow("reverse upwards by one") << "reverse" << QList<int>{4, 3} << QList<int>{0, 1, 2, 4, 3, 5, 6} << -1;
    QTest::newRow("reverse upwards") << "reverse" << QList<int>{5, 2} << none << -1;
    QTest::newRow("shuffle 2 rows") << "shuffle" << QList<int>{5, 6} << QList<int>{0, 1, 2, 3, 4, 6, 5} << -1;
    QTest::newRow("shuffle 3 rows") << "shuffle" << QList<int>{0, 1, 2} << QList<int>{2, 1, 0, 3, 4, 5, 6} << -1;
    QTest::newRow("shuffle 4 rows upwards") << "shuffle" << QList<int>{5, 2, 4} << QList<int>{0, 1, 5, 3, 4, 2, 6} << -1;
    QTest::newRow("up") << "up" << QList<int>{3} << QList<int>{0, 1, 3, 2, 4, 5, 6} << 2;
    QTest::newRow("up the first") << "up" << QList<int>{0} << none << 0;
    QTest::newRow("down") << "down" << QList<int>{3} << QList<int>{0, 1, 2, 4, 3, 5, 6} << 4;
    QTest::newRow("down the last") << "down" << QList<int>{6} << none << 6;
    QTest::newRow("down without selection") << "down" << QList<int>{} << none << -1;
    QTest::newRow("remove three") << "remove" << QList<int>{1, 4, 5} << QList<int>{0, 2, 3, 6} << -1;
}

void TestPdoMappingMask::reorder()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, selection);
    QFETCH(QList<int>, order);
    QFETCH(int, selected);

    ObjectDataBase db;
    buildOffers(db);
    QStringList entries;
    for (int i = 0; i < 7; ++i)
        entries << QStringLiteral("0x2301%1").arg(i, 2, 16, QLatin1Char('0')) + QStringLiteral("20");
    addMapping(db, 0x1A00, QStringLiteral("7"), QStringLiteral("ro"), entries);
    Mask m(db, 0x1A00);
    Mask::select(m.mapped(), selection);
    if (operation == QLatin1String("reverse"))
        m.mask->reverseMappedObjects();
    else if (operation == QLatin1String("shuffle"))
        m.mask->shuffleMappedObjects();
    else if (operation == QLatin1String("up"))
        m.mask->upMappedObject();
    else if (operation == QLatin1String("down"))
        m.mask->downMappedObject();
    else
        m.mask->deleteMappedObject();

    QList<int> now;
    for (int row = 0; row < m.mapped()->rowCount(); ++row)
        now << m.mapped()->item(row, 1)->text().toInt();
    QCOMPARE(now, order);
    // The whole rows move.
    for (int row = 0; row < m.mapped()->rowCount(); ++row)
        QCOMPARE(m.mapped()->item(row, 0)->text(), QStringLiteral("0x2301"));
    if (selected >= 0) {
        QCOMPARE(m.mapped()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(m.mapped()->selectionModel()->selectedRows().first().row(), selected);
    }
    // Removing in static mode lowers the count by the rows removed.
    QCOMPARE(m.count()->value(), m.mapped()->rowCount());
    QCOMPARE(m.mask->isModified(), (order != QList<int>{0, 1, 2, 3, 4, 5, 6}));
}

void TestPdoMappingMask::menus()
{
    ObjectDataBase db;
    build(db);
    addMapping(db, 0x1A00, QStringLiteral("3"), QStringLiteral("ro"), {"0x60000a08", "0x20000108", "0x20000208"});
    Mask m(db, 0x1A00);
    QStringList shown;
    QString choose;
    ScriptedPrompt prompt;
    QString picture;
    auto expectMenu = [&] {
        prompt.menu([&](QMenu *menu) -> QAction * {
            if (!picture.isEmpty()) {
                // The menu the mask built, as the user sees it.
                menu->popup(m.mapped()->viewport()->mapToGlobal(QPoint(20, 20)));
                if (QTest::qWaitForWindowExposed(menu))
                    saveScreenshot(menu, picture);
                menu->close();
                picture.clear();
            }
            shown.clear();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == choose)
                    chosen = action;
            }
            if (chosen)
                chosen->trigger();
            return chosen;
        });
    };
    auto open = [&](QTableWidget *table, const QList<int> &rows) {
        Mask::select(table, rows);
        emit table->customContextMenuRequested(QPoint(5, 5));
    };

    // No selection, no menu.
    open(m.mapped(), {});
    open(m.mappable(), {});

    m.mask->show();
    choose.clear();
    expectMenu();
    open(m.mapped(), {0});
    QCOMPARE(shown, (QStringList{"Remove mapped object (0x6000:0a)", "Move down object (0x6000:0a)"}));
    picture = QStringLiteral("mask-mapping-menu");
    expectMenu();
    open(m.mapped(), {1});
    QCOMPARE(shown, (QStringList{"Remove mapped object (0x2000:01)", "Move up object (0x2000:01)",
                                 "Move down object (0x2000:01)"}));
    choose = QStringLiteral("Move up object (0x2000:02)");
    expectMenu();
    open(m.mapped(), {2});
    QCOMPARE(shown, (QStringList{"Remove mapped object (0x2000:02)", "Move up object (0x2000:02)"}));
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x6000:10", "0x2000:2", "0x2000:1"}));

    choose = QStringLiteral("Reverse order of selected objects");
    expectMenu();
    open(m.mapped(), {0, 1, 2});
    saveScreenshot(m.mask, QStringLiteral("mask-mapping-selection"));
    QCOMPARE(shown, (QStringList{"Remove selected objects", "-", "Reverse order of selected objects",
                                 "Shuffle order of selected objects"}));
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:1", "0x2000:2", "0x6000:10"}));

    choose = QStringLiteral("Add mappable object (0x2000:03)");
    expectMenu();
    open(m.mappable(), {2});
    QCOMPARE(shown, QStringList{choose});
    QCOMPARE(Mask::indices(m.mapped()).last(), QStringLiteral("0x2000:3"));
    choose.clear();
    expectMenu();
    open(m.mappable(), {0, 1});
    QCOMPARE(shown, QStringList{"Add mappable objects"});
    QCOMPARE(prompt.pending(), 0);
}

void TestPdoMappingMask::mouseAndKeys()
{
    ObjectDataBase db;
    build(db);
    addMapping(db, 0x1A00, QStringLiteral("2"), QStringLiteral("ro"), {"0x20000108", "0x20000208"});
    Mask m(db, 0x1A00);
    m.mask->show();
    QApplication::setActiveWindow(m.mask);
    QVERIFY(QTest::qWaitForWindowActive(m.mask));
    // A click selects the row, as the first press of a double click does.
    auto doubleClick = [](QTableWidget *table, int row) {
        const QPoint centre = table->visualItemRect(table->item(row, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    };

    // A double click on the left maps the object, on the right removes the entry.
    doubleClick(m.mappable(), 2);
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:1", "0x2000:2", "0x2000:3"}));
    QCOMPARE(m.count()->value(), 3);
    doubleClick(m.mapped(), 0);
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:2", "0x2000:3"}));

    // Ctrl+Up and Ctrl+Down move the selected entry; Delete removes it.
    m.mapped()->setFocus();
    Mask::select(m.mapped(), {1});
    QTest::keyClick(m.mapped(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:3", "0x2000:2"}));
    QTest::keyClick(m.mapped(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:3", "0x2000:2"}));
    QTest::keyClick(m.mapped(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(Mask::indices(m.mapped()), (QStringList{"0x2000:2", "0x2000:3"}));
    QTest::keyClick(m.mapped(), Qt::Key_Delete);
    QCOMPARE(Mask::indices(m.mapped()), QStringList{"0x2000:2"});
    QCOMPARE(m.count()->value(), 1);
}

QTEST_MAIN(TestPdoMappingMask)
#include "tst_pdomappingmask.moc"
