// The metadata table of an object or sub-object: how rows become a map
// and back, its context menu, the predefined keys, copy and paste through
// the database's clipboard and the pairs the objects of line 0 carry.

#include "metadataform.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QtTest>

namespace {

using Map = QMap<QString, QString>;

QTableWidget *table(MetaDataForm &form)
{
    return form.findChild<QTableWidget *>("tblMetaData");
}

QStringList rows(MetaDataForm &form)
{
    QStringList list;
    QTableWidget *t = table(form);
    for (int r = 0; r < t->rowCount(); ++r)
        list << t->item(r, 0)->text() + QLatin1Char('=') + t->item(r, 1)->text();
    return list;
}

// Opens the context menu; the texts of its entries ("-" for a separator)
// go to shown, and the entry named choose (if any) is triggered.
QStringList openMenu(MetaDataForm &form, const QString &choose = QString())
{
    ScriptedPrompt prompt;
    QStringList shown;
    prompt.menu([&shown, choose](QMenu *menu) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!chosen && !choose.isEmpty() && action->text() == choose)
                chosen = action;
        }
        if (chosen)
            chosen->trigger();
        return chosen;
    });
    emit table(form)->customContextMenuRequested(QPoint(2, 2));
    return shown;
}

void addObject(ObjectDataBase &db, quint8 line, quint16 index, const Map &metadata)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Object");
    object.objecttype = 7;
    object.datatype = 7;
    object.metadata = metadata;
    QVERIFY(db.addIndex(line, index, object));
}

const QStringList FixedEntries{"Add new entry", "-", "Add eds_define", "Add objectdefine",
                               "Add subdefine", "Add eds_datatype", "-", "Paste entry", "-"};

} // namespace

class TestMetaDataForm : public QObject
{
    Q_OBJECT

private slots:
    void mapAndRows();
    void menuEntries();
    void selectionAndCurrentRow();
    void predefinedKeys();
    void copyAndPaste_data();
    void copyAndPaste();
    void existingPairs();
    void manyRows();
};

void TestMetaDataForm::mapAndRows()
{
    MetaDataForm form;
    QCOMPARE(form.objectName(), QStringLiteral("MetaDataForm"));
    QCOMPARE(table(form)->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
    QCOMPARE(table(form)->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QVERIFY(form.getAllIndexMetaData().isEmpty());

    form.setMetaData(Map{{"b", "2"}, {"A", "1"}, {"a", ""}});
    QCOMPARE(rows(form), QStringList({"A=1", "a=", "b=2"}));
    // The map keeps empty values.
    QCOMPARE(form.getAllIndexMetaData(), (Map{{"b", "2"}, {"A", "1"}, {"a", ""}}));

    // Of two rows with one key the lower one wins.
    form.setMetaData(Map{{"x", "1"}, {"y", "0"}});
    table(form)->item(1, 0)->setText(QStringLiteral("x"));
    table(form)->item(1, 1)->setText(QStringLiteral("2"));
    QCOMPARE(form.getAllIndexMetaData(), (Map{{"x", "2"}}));

    form.setMetaData(Map());
    QCOMPARE(table(form)->rowCount(), 0);
}

void TestMetaDataForm::menuEntries()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    MetaDataForm form;
    form.setObjectDatabase(&db);
    form.setMetaData(Map{{"k", "v"}});

    // Without a selected cell there is nothing to delete or copy.
    table(form)->clearSelection();
    QCOMPARE(openMenu(form), FixedEntries);

    table(form)->item(0, 1)->setSelected(true);
    QCOMPARE(openMenu(form), QStringList({"Add new entry", "Delete entry", "-", "Add eds_define", "Add objectdefine",
                                          "Add subdefine", "Add eds_datatype", "-", "Copy entry", "Paste entry",
                                          "-"}));
}

void TestMetaDataForm::selectionAndCurrentRow()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    MetaDataForm form;
    form.setObjectDatabase(&db);
    Map map;
    for (int i = 0; i < 6; ++i)
        map.insert(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i));
    form.setMetaData(map);
    QTableWidget *t = table(form);

    // A current row without a selected cell offers no copy.
    t->setCurrentCell(5, 0, QItemSelectionModel::NoUpdate);
    t->clearSelection();
    QVERIFY(!openMenu(form).contains(QStringLiteral("Copy entry")));

    // Copy takes the current row, delete the first selected cell's row.
    t->setCurrentCell(5, 0, QItemSelectionModel::NoUpdate);
    t->item(2, 0)->setSelected(true);
    openMenu(form, QStringLiteral("Copy entry"));
    QCOMPARE(db.getTempMetadata(), qMakePair(QStringLiteral("k5"), QStringLiteral("v5")));
    openMenu(form, QStringLiteral("Delete entry"));
    QCOMPARE(rows(form), QStringList({"k0=v0", "k1=v1", "k3=v3", "k4=v4", "k5=v5"}));

    // One row per call, whatever the selection covers.
    t->clearSelection();
    t->item(0, 0)->setSelected(true);
    t->item(1, 1)->setSelected(true);
    form.removeMetaDataRow();
    QCOMPARE(t->rowCount(), 4);
    t->clearSelection();
    form.removeMetaDataRow();
    QCOMPARE(t->rowCount(), 4);
}

void TestMetaDataForm::predefinedKeys()
{
    MetaDataForm form;
    openMenu(form, QStringLiteral("Add eds_define"));
    openMenu(form, QStringLiteral("Add eds_define"));
    openMenu(form, QStringLiteral("Add objectdefine"));
    openMenu(form, QStringLiteral("Add subdefine"));
    openMenu(form, QStringLiteral("Add eds_datatype"));
    QCOMPARE(rows(form), QStringList({"eds_define=", "eds_define=", "objectdefine=", "subdefine=", "eds_datatype="}));
    QCOMPARE(form.getAllIndexMetaData(),
             (Map{{"eds_define", ""}, {"objectdefine", ""}, {"subdefine", ""}, {"eds_datatype", ""}}));
}

void TestMetaDataForm::copyAndPaste_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("key and value") << "eds_define" << "A" << true;
    QTest::newRow("empty value") << "eds_define" << "" << false;
    QTest::newRow("empty key") << "" << "A" << false;
}

void TestMetaDataForm::copyAndPaste()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, pasted);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    MetaDataForm source;
    MetaDataForm target;
    source.setObjectDatabase(&db);
    target.setObjectDatabase(&db);

    // Nothing copied yet: paste adds nothing.
    target.pasteEntry();
    QCOMPARE(table(target)->rowCount(), 0);

    source.setMetaData(Map{{key, value}});
    table(source)->setCurrentCell(0, 1);
    source.copyEntry();
    QCOMPARE(db.getTempMetadata(), qMakePair(key, value));
    // A paste appends even a key the table holds.
    target.setMetaData(Map{{"eds_define", "B"}});
    openMenu(target, QStringLiteral("Paste entry"));
    QStringList expected{QStringLiteral("eds_define=B")};
    if (pasted)
        expected << key + QLatin1Char('=') + value;
    QCOMPARE(rows(target), expected);

    // Without a database copy and paste do nothing.
    MetaDataForm alone;
    alone.setMetaData(Map{{"k", "v"}});
    table(alone)->setCurrentCell(0, 0);
    alone.copyEntry();
    alone.pasteEntry();
    QCOMPARE(rows(alone), QStringList({"k=v"}));
    QCOMPARE(db.getTempMetadata(), qMakePair(key, value));
}

void TestMetaDataForm::existingPairs()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    addObject(db, 0, 0x0FFF, Map{{"low", "1"}});
    addObject(db, 0, 0x1000, Map{{"eds_define", "A"}});
    addObject(db, 0, 0x2000, Map{{"eds_define", "A"}, {"Group_obj", "g"}});
    addObject(db, 0, 0x2001, Map());
    addObject(db, 0, 0x2002, Map{{"eds_define", "A"}});
    addObject(db, 1, 0x2000, Map{{"line1", "x"}});

    MetaDataForm form;
    // Without a database no pairs are offered.
    QCOMPARE(openMenu(form), FixedEntries);

    form.setObjectDatabase(&db);
    // Line 0 only, one entry per object that carries a pair, by object
    // and then by key; the editor's own line does not matter.
    QCOMPARE(openMenu(form), FixedEntries + QStringList({"eds_define : A", "Group_obj : g", "eds_define : A",
                                                         "eds_define : A"}));
    QCOMPARE(form.getAllMetaData().size(), 3);
    openMenu(form, QStringLiteral("Group_obj : g"));
    openMenu(form, QStringLiteral("eds_define : A"));
    openMenu(form, QStringLiteral("eds_define : A"));
    QCOMPARE(rows(form), QStringList({"Group_obj=g", "eds_define=A", "eds_define=A"}));

    // A pair added later shows at the next opening.
    addObject(db, 0, 0x2003, Map{{"Name_sub", "n"}});
    QVERIFY(openMenu(form).contains(QStringLiteral("Name_sub : n")));
}

void TestMetaDataForm::manyRows()
{
    MetaDataForm form;
    Map map;
    for (int i = 0; i < 300; ++i)
        map.insert(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i));
    form.setMetaData(map);
    QTableWidget *t = table(form);
    QCOMPARE(t->rowCount(), 300);

    form.addSubDefine();
    QCOMPARE(t->rowCount(), 301);
    QCOMPARE(t->item(300, 0)->text(), QStringLiteral("subdefine"));

    t->clearSelection();
    t->item(299, 1)->setSelected(true);
    form.removeMetaDataRow();
    QCOMPARE(t->rowCount(), 300);
    QCOMPARE(t->item(298, 0)->text(), QStringLiteral("k298"));
    QCOMPARE(t->item(299, 0)->text(), QStringLiteral("subdefine"));
    QCOMPARE(form.getAllIndexMetaData().size(), 300);
}

QTEST_MAIN(TestMetaDataForm)
#include "tst_metadataform.moc"
