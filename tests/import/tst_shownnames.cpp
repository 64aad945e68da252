// The register of a device's names beside the names that open editors show
// and have not stored yet: on every line kind a holder's shown name counts
// in place of its stored one, so that a copy that brings the shown name is
// renamed and one that brings the stored name the editor replaces keeps
// it; once withdrawn, the stored name counts again.

#include "importedobject.h"
#include "objectdatabase.h"

#include <QtTest>

namespace {

constexpr quint8 Tx = 0x55;

enum Kind { SubIndex, Spn, Signal };

} // namespace

class TestShownNames : public QObject
{
    Q_OBJECT

private slots:
    void shownNameInPlaceOfStored_data();
    void shownNameInPlaceOfStored();
};

void TestShownNames::shownNameInPlaceOfStored_data()
{
    // The holder of the stored name tank; the name an editor shows for it
    // (null: none), whether it is withdrawn before the copy, the name the
    // copy brings and whether the copy keeps it.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("withdrawn");
    QTest::addColumn<QString>("brought");
    QTest::addColumn<bool>("kept");
    const QPair<int, const char *> kinds[] = {{SubIndex, "sub-index"}, {Spn, "SPN"}, {Signal, "raw CAN signal"}};
    for (const auto &kind : kinds) {
        QTest::addRow("%s, nothing shown, the stored name brought", kind.second)
            << kind.first << QString() << false << "tank" << false;
        QTest::addRow("%s, a name shown and brought", kind.second)
            << kind.first << "level" << false << "level" << false;
        QTest::addRow("%s, a name shown, the stored name brought", kind.second)
            << kind.first << "level" << false << "tank" << true;
        QTest::addRow("%s, the name cleared, the stored name brought", kind.second)
            << kind.first << "" << false << "tank" << true;
        QTest::addRow("%s, a name shown and withdrawn, the stored name brought", kind.second)
            << kind.first << "level" << true << "tank" << false;
    }
}

void TestShownNames::shownNameInPlaceOfStored()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QFETCH(bool, withdrawn);
    QFETCH(QString, brought);
    QFETCH(bool, kept);
    using ImportedObject::VariableNames;

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QString holder;
    std::function<QString()> copy;
    if (kind == SubIndex) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Level");
        object.objecttype = 7;
        object.datatype = 5;
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Level");
        sub.datatype = 5;
        sub.accesstype = QStringLiteral("rw");
        sub.implementation = 2;
        sub.varname = QStringLiteral("tank");
        QVERIFY(db.addIndex(0, 0x2F10, object));
        QVERIFY(db.addSubIndex(0, 0x2F10, 0, sub));
        holder = VariableNames::subIndexHolder(0, 0x2F10, 0);
        sub.varname = brought;
        QVERIFY(db.addIndex(0, 0x2F11, object));
        QVERIFY(db.addSubIndex(0, 0x2F11, 0, sub));
        copy = [&db] {
            VariableNames names;
            names.takeDevice(db, 0, {VariableNames::objectHolderOf(0, 0x2F11)});
            ImportedObject::nameCopiedVariables(db, 0, 0x2F11, names);
            ObjectDataBase::SUBINDEX_DATA_T record;
            db.getSubIndexData(0, 0x2F11, 0, record);
            return record.varname;
        };
    } else if (kind == Spn) {
        ObjectDataBase::PGN group;
        group.direction = Tx;
        QVERIFY(db.addPGN(0, 0xF004, group));
        QVERIFY(db.addPGN(0, 0xFEF1, group));
        ObjectDataBase::SPN spn;
        spn.datatype = 6;
        spn.implementation = 2;
        spn.varname = QStringLiteral("tank");
        QVERIFY(db.addSPN(0, 0xF004, Tx, 190, spn));
        holder = VariableNames::spnHolder(0, 0xF004, Tx, 190);
        spn.varname = brought;
        QVERIFY(db.addSPN(0, 0xFEF1, Tx, 84, spn));
        copy = [&db] {
            ImportedObject::makeCopiedSpnNamesUnique(db, 0, Tx, {0xFEF1});
            ObjectDataBase::SPN record;
            db.getSPNData(0, 0xFEF1, Tx, 84, record);
            return record.varname;
        };
    } else {
        ObjectDataBase::CANID message;
        message.direction = Tx;
        QVERIFY(db.addCANID(0, 0x181, message));
        QVERIFY(db.addCANID(0, 0x182, message));
        ObjectDataBase::DataElement element;
        element.datatype = 6;
        element.implementation = 2;
        element.varname = QStringLiteral("tank");
        QVERIFY(db.addDataElement(0, 0x181, Tx, 0, element));
        holder = VariableNames::elementHolder(0, 0x181, Tx, 0);
        element.varname = brought;
        QVERIFY(db.addDataElement(0, 0x182, Tx, 0, element));
        copy = [&db] {
            ImportedObject::makeCopiedSignalNamesUnique(db, 0, Tx, {0x182});
            ObjectDataBase::DataElement record;
            db.getDataElementData(0, 0x182, Tx, 0, record);
            return record.varname;
        };
    }

    if (!shown.isNull())
        db.setShownVariableName(holder, shown);
    if (withdrawn)
        db.withdrawShownVariableName(holder);
    const QString name = copy();
    QVERIFY2((name == brought) == kept, qPrintable(name));
    QVERIFY(!name.isEmpty());
    QVERIFY(name != (shown.isNull() || withdrawn ? QStringLiteral("tank") : shown));
}

QTEST_MAIN(TestShownNames)
#include "tst_shownnames.moc"
