// Texts that begin with the characters SQLite takes for a byte-order mark
// (U+FEFF, U+FFFE) on every road into the project: names, values, settings,
// the batch writers, and the project file in both forms read back. A text is
// kept as it was given, its first character included, or refused with a
// word where SQLite cannot give it back.

#include <QtTest>

#include "objectdatabase.h"

namespace {

const QChar Mark(0xFEFF);
const QChar Swapped(0xFFFE);
const QChar NonCharacter(0xFFFF);

struct Project
{
    ObjectDataBase db;
    Project() { QVERIFY(db.createNewDataBase()); }
};

// The UTF-8 bytes of a text as SQLite holds it, in hexadecimal: what any
// reader of the project file gets.
QString storedBytes(ObjectDataBase &db, const QString &statement, const QVariantList &values = {})
{
    if (!db.executeSql(statement, values) || db.mSqlResult.isEmpty())
        return QStringLiteral("<none>");
    return db.mSqlResult.first().section(QLatin1Char('|'), 0, 0);
}

QString hexOf(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

// Writes the text on every road: an object's name, a sub-index's name,
// default, current value and variable name, the default of a second
// sub-index through its own setter, a general and a description setting,
// a sub-index of the batch writer, and a parameter group with one SPN.
bool writeEverywhere(ObjectDataBase &db, const QString &text)
{
    bool ok = true;
    ObjectDataBase::INDEX_DATA_T object;
    object.name = text;
    object.objecttype = CANopen::RECORD;
    ok = db.addIndex(0, 0x2000, object) && ok;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = text;
    sub.defaultvalue = text;
    sub.currentvalue = text;
    sub.varname = text;
    ok = db.addSubIndex(0, 0x2000, 0, sub) && ok;
    ObjectDataBase::SUBINDEX_DATA_T second;
    second.name = QStringLiteral("second");
    ok = db.addSubIndex(0, 0x2000, 1, second) && ok;
    ok = db.setSubIndexValue(0, 0x2000, 1, text) && ok;
    ok = db.setGeneralSettingsValue(QStringLiteral("user_defines"), text) && ok;
    ok = db.setDescriptionSettingsValue(QStringLiteral("VendorName"), text) && ok;

    ObjectDataBase::IndexEntry batchObject;
    batchObject.index = 0x2001;
    batchObject.data.name = QStringLiteral("batch");
    ObjectDataBase::SubEntry batchSub;
    batchSub.index = 0x2001;
    batchSub.data.name = QStringLiteral("batch");
    batchSub.data.defaultvalue = text;
    ok = db.addIndicesAndSubIndices({batchObject}, {batchSub}) && ok;

    ObjectDataBase::PGN group;
    group.name = text;
    ok = db.addPGN(0, 0xFEF1, group) && ok;
    ObjectDataBase::SPN spn;
    spn.name = text;
    spn.defaultvalue = text;
    spn.varname = QStringLiteral("speed");
    ok = db.addSPN(0, 0xFEF1, 0, 84, spn) && ok;
    return ok;
}

// What the project holds on each road of writeEverywhere, by road; the
// text form of the project holds no J1939 tables.
QMap<QString, QString> readEverywhere(ObjectDataBase &db, bool withJ1939)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("object name"), db.getIndexName(0, 0x2000));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    db.getSubIndexData(0, 0x2000, 0, sub);
    texts.insert(QStringLiteral("sub-index name"), sub.name);
    texts.insert(QStringLiteral("default"), sub.defaultvalue);
    texts.insert(QStringLiteral("current value"), sub.currentvalue);
    texts.insert(QStringLiteral("variable name"), sub.varname);
    texts.insert(QStringLiteral("default set alone"), db.getSubIndexValue(0, 0x2000, 1));
    texts.insert(QStringLiteral("general setting"), db.getGeneralSettingsValue(QStringLiteral("user_defines")));
    texts.insert(QStringLiteral("description setting"), db.getDescriptionSettingsValue(QStringLiteral("VendorName")));
    texts.insert(QStringLiteral("batch default"), db.getSubIndexValue(0, 0x2001, 0));
    if (!withJ1939)
        return texts;
    ObjectDataBase::PGN group;
    db.getPGNData(0, 0xFEF1, 0, group);
    texts.insert(QStringLiteral("parameter group name"), group.name);
    ObjectDataBase::SPN spn;
    db.getSPNData(0, 0xFEF1, 0, 84, spn);
    texts.insert(QStringLiteral("SPN name"), spn.name);
    texts.insert(QStringLiteral("SPN default"), spn.defaultvalue);
    return texts;
}

void compareEverywhere(ObjectDataBase &db, const QString &text, const char *where, bool withJ1939 = true)
{
    const QMap<QString, QString> texts = readEverywhere(db, withJ1939);
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        QVERIFY2(it.value() == text, qPrintable(QStringLiteral("%1, %2: %3 instead of %4")
                                                    .arg(QLatin1String(where), it.key(), hexOf(it.value()),
                                                         hexOf(text))));
}

} // namespace

class TestObjectDataBaseByteMarks : public QObject
{
    Q_OBJECT

private slots:
    void keptAsGiven_data();
    void keptAsGiven();
    void textFormKeepsLeadingMark();
    void unkeptCharacterRefused_data();
    void unkeptCharacterRefused();
};

void TestObjectDataBaseByteMarks::keptAsGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("mark before a number") << QString(Mark) + QStringLiteral("0x10");
    QTest::newRow("mark alone") << QString(Mark);
    QTest::newRow("two marks") << QString(Mark) + Mark + QStringLiteral("x");
    QTest::newRow("mark in the middle") << QStringLiteral("a") + Mark + QStringLiteral("b");
    QTest::newRow("mark before letters beyond ASCII") << QString(Mark) + QStringLiteral("Drehzahl \u00e4");
}

// Stored, saved as a project file in both forms and opened again: every
// road gives back the text with its first character.
void TestObjectDataBaseByteMarks::keptAsGiven()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    Project p;
    QVERIFY(writeEverywhere(p.db, text));
    compareEverywhere(p.db, text, "in the project");
    QCOMPARE(storedBytes(p.db, QStringLiteral("SELECT hex(value) FROM GeneralSettings WHERE item = ?"),
                         {QStringLiteral("user_defines")}),
             hexOf(text));
    QCOMPARE(storedBytes(p.db, QStringLiteral("SELECT hex(defaultvalue) FROM SubObjects0 WHERE objectindex = 8192 "
                                              "AND subindex = 0")),
             hexOf(text));

    for (const char *name : {"project.qvxp", "project.qvxt"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY(p.db.saveDataBase(path));
        ObjectDataBase back;
        QVERIFY(back.openDataBase(path, false));
        compareEverywhere(back, text, name, QByteArray(name).endsWith(".qvxp"));
        QCOMPARE(storedBytes(back, QStringLiteral("SELECT hex(string) FROM Strings WHERE string = ?"), {text}),
                 hexOf(text));
    }
}

// A value of the text form that begins with the mark, written by another
// program: the reader takes it as a character of the value.
void TestObjectDataBaseByteMarks::textFormKeepsLeadingMark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.qvxt"));
    const QString text = QString(Mark) + QStringLiteral("0x10 \u00e4");
    {
        QSettings form(path, QSettings::IniFormat);
        form.setIniCodec("UTF-8");
        form.setValue(QStringLiteral("GeneralSettings/user_defines"), text);
        form.setValue(QStringLiteral("Objects0/0x2000/name"), QStringLiteral("A"));
        form.setValue(QStringLiteral("SubObjects0/0x2000/0x0/defaultvalue"), text);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(text.toUtf8()));
    file.close();

    ObjectDataBase back;
    QVERIFY(back.openDataBase(path, false));
    QCOMPARE(back.getGeneralSettingsValue(QStringLiteral("user_defines")), text);
    QCOMPARE(back.getSubIndexValue(0, 0x2000, 0), text);
}

void TestObjectDataBaseByteMarks::unkeptCharacterRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::newRow("swapped mark first") << QString(Swapped) + QStringLiteral("0") << "U+FFFE";
    QTest::newRow("swapped mark in the middle") << QStringLiteral("a") + Swapped << "U+FFFE";
    QTest::newRow("U+FFFF") << QStringLiteral("ab") + NonCharacter << "U+FFFF";
}

// SQLite gives U+FFFE and U+FFFF back as U+FFFD: a text holding one is
// refused on every road, the setter says so, and what was stored stays.
void TestObjectDataBaseByteMarks::unkeptCharacterRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, character);
    Project p;
    const QString before = QStringLiteral("kept");
    QVERIFY(writeEverywhere(p.db, before));

    ObjectDataBase::INDEX_DATA_T object;
    object.name = text;
    object.objecttype = CANopen::RECORD;
    QVERIFY(!p.db.addIndex(0, 0x2000, object));
    QVERIFY2(p.db.getLastErrorString().contains(character), qPrintable(p.db.getLastErrorString()));
    QVERIFY2(p.db.getLastErrorString().contains(QStringLiteral("is not stored")), qPrintable(p.db.getLastErrorString()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(p.db.getSubIndexData(0, 0x2000, 0, sub));
    sub.defaultvalue = text;
    QVERIFY(!p.db.addSubIndex(0, 0x2000, 0, sub));
    QVERIFY(!p.db.setSubIndexValue(0, 0x2000, 1, text));
    QVERIFY(!p.db.setGeneralSettingsValue(QStringLiteral("user_defines"), text));
    ObjectDataBase::SubEntry batchSub;
    batchSub.index = 0x2001;
    batchSub.data.name = QStringLiteral("batch");
    batchSub.data.defaultvalue = text;
    QVERIFY(!p.db.addIndicesAndSubIndices({}, {batchSub}));
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("kept");
    spn.pgnnumber = 0xFEF1;
    spn.spnnumber = 84;
    spn.defaultvalue = text;
    QVERIFY(!p.db.addSPNs(0, {spn}));
    QVERIFY2(p.db.getLastErrorString().contains(character), qPrintable(p.db.getLastErrorString()));

    // A signal stored again under its id keeps its row, and the refusal is
    // not taken for the id of its twin of the same content.
    ObjectDataBase::SIGNAL_T signal;
    signal.name = before;
    signal.defaultvalue = before;
    ObjectDataBase::SIGNAL_T twin = signal;
    signal.sigid = p.db.addSignal(0, signal);
    QVERIFY(signal.sigid != 0);
    QVERIFY(p.db.addSignal(0, twin) != 0);
    ObjectDataBase::SIGNAL_T changed = signal;
    changed.defaultvalue = text;
    QCOMPARE(p.db.addSignal(0, changed), 0u);
    ObjectDataBase::SIGNAL_T stored;
    QVERIFY(p.db.getSignalData(0, signal.sigid, stored));
    QCOMPARE(stored.defaultvalue, before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.qvxp"));
    QVERIFY(p.db.saveDataBase(path));
    ObjectDataBase back;
    QVERIFY(back.openDataBase(path, false));
    compareEverywhere(back, before, "after the refused writes");

    // A text form that holds such a text is not read, and says why.
    const QString form = dir.filePath(QStringLiteral("other.qvxt"));
    {
        QSettings written(form, QSettings::IniFormat);
        written.setIniCodec("UTF-8");
        written.setValue(QStringLiteral("GeneralSettings/user_defines"), text);
    }
    ObjectDataBase other;
    QVERIFY(!other.openDataBase(form, false));
    QVERIFY2(other.getLastErrorString().contains(character), qPrintable(other.getLastErrorString()));
}

QTEST_MAIN(TestObjectDataBaseByteMarks)

#include "tst_objectdatabase_bytemarks.moc"
