// The metadata of objects and sub-indices as the user edits it on the
// object dictionary page: the "Meta data" tab of both editors, new keys
// through the entry dialog, predefined keys, copy in one editor and paste
// in another, and the saved maps as the indices header reads them.

#include "indicesgenerator.h"
#include "indexform.h"
#include "metadataform.h"
#include "objectdictionaryform.h"
#include "odfixture.h"
#include "odmenus.h"
#include "screenshot.h"
#include "scriptedprompt.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace odfixture;

namespace {

using Map = QMap<QString, QString>;

struct Page
{
    ObjectDataBase db;
    ObjectDictionaryForm page;

    Page()
    {
        build(db);
        Index outputs;
        QVERIFY(db.getIndexData(0, 0x2000, outputs));
        outputs.metadata = Map{{"objectdefine", "old outputs"}};
        QVERIFY(db.addIndex(0, 0x2000, outputs));
        page.setProjectDatabase(&db);
        page.handleExpertMode(false);
        page.resize(1000, 760);
        page.lineHandle(0);
        settle();
    }
    TavrinTreeWidget *tree() const { return page.findChild<TavrinTreeWidget *>("treeWidget"); }
    QWidget *shown() const { return page.findChild<QSplitter *>("splitter")->widget(1); }
    // "0x2000" the object, "0x2000/1" its sub-index 1: clicked as the user
    // does, which saves the editor shown before.
    void open(const QString &path)
    {
        const QString object = path.section(QLatin1Char('/'), 0, 0);
        const auto hits = tree()->findItems(object + QStringLiteral(" - "), Qt::MatchStartsWith | Qt::MatchRecursive);
        QVERIFY(!hits.isEmpty());
        QTreeWidgetItem *target = hits.first();
        if (path.contains(QLatin1Char('/'))) {
            const QString prefix = path.section(QLatin1Char('/'), 1) + QStringLiteral(" - ");
            target = nullptr;
            for (int i = 0; i < hits.first()->childCount(); ++i) {
                if (hits.first()->child(i)->text(0).startsWith(prefix))
                    target = hits.first()->child(i);
            }
            QVERIFY(target);
        }
        tree()->setCurrentItem(target);
        emit tree()->itemClicked(target, 0);
    }
    MetaDataForm *metaData() const { return shown()->findChild<MetaDataForm *>(); }
    QTableWidget *table() const
    {
        return metaData() ? metaData()->findChild<QTableWidget *>("tblMetaData") : nullptr;
    }
    void menu(ScriptedPrompt &prompt, const QString &entry, const QString &screenshot = QString())
    {
        prompt.menu(chooseEntry(entry, screenshot));
        emit table()->customContextMenuRequested(QPoint(5, 5));
    }
    int row(const QString &key) const
    {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->item(r, 0)->text() == key)
                return r;
        }
        return -1;
    }
};

// One run of the entry dialog: the key typed (each in turn), the verdict
// after each, and Ok or Cancel at the end.
struct EntryRun
{
    QStringList keys;
    QString value;
    bool accept = false;
    QStringList verdicts;   // "<lblInfo>|ok" or "<lblInfo>|-"
    QString shownKey;       // the key field when the dialog came up
    QString shownValue;
};

void scriptEntry(ScriptedPrompt &prompt, EntryRun &run)
{
    prompt.dialog(QStringLiteral("MetaDataInputDialog"), QStringLiteral("Dialog"), [&run](QDialog *dialog) {
        auto *key = dialog->findChild<QLineEdit *>("edtKey");
        auto *value = dialog->findChild<QLineEdit *>("edtValue");
        auto *info = dialog->findChild<QLabel *>("lblInfo");
        auto *ok = dialog->findChild<QPushButton *>("btnOk");
        run.shownKey = key->text();
        run.shownValue = value->text();
        for (const QString &typed : qAsConst(run.keys)) {
            key->setText(typed);
            run.verdicts << info->text() + (ok->isEnabled() ? QStringLiteral("|ok") : QStringLiteral("|-"));
        }
        if (!run.value.isNull())
            value->setText(run.value);
        dialog->findChild<QPushButton *>(run.accept ? "btnOk" : "btnCancel")->click();
        return dialog->result();
    });
}

QString generateIndices(ObjectDataBase &db, const QString &folder)
{
    IndicesGenerator generator;
    generator.setLines({0});
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("Flow"));
    if (!generator.checkWritability() || generator.startGeneration() != 0)
        return QString();
    generator.wait();
    if (generator.getWasError())
        return QString();
    QFile file(folder + QStringLiteral("/gen_indices.h"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestMetaDataFlow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        useEdition();
        clearSettings();
    }
    void editAndGenerate();
    void switchedOff();
};

void TestMetaDataFlow::editAndGenerate()
{
    setGeneral(QStringLiteral("metadata"), true);
    Page p;
    ScriptedPrompt prompt;

    // The object's editor: the tab shows the stored map.
    p.open(QStringLiteral("0x2000"));
    QVERIFY(qobject_cast<IndexForm *>(p.shown()));
    auto *tabs = p.shown()->findChild<QTabWidget *>("tabWidget");
    QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Meta data"));
    QVERIFY(p.table());
    QCOMPARE(p.metaData()->getAllIndexMetaData(), (Map{{"objectdefine", "old outputs"}}));

    // "+": a key the table holds is refused, the same in another case is
    // free; Cancel keeps the typed texts for the next time.
    EntryRun cancelled;
    cancelled.keys = QStringList{"objectdefine", "ObjectDefine"};
    cancelled.value = QStringLiteral("kept");
    scriptEntry(prompt, cancelled);
    p.shown()->findChild<QPushButton *>("btnAddNewMetaData")->click();
    QCOMPARE(cancelled.verdicts, QStringList({"Key exists already|-", "|ok"}));
    QCOMPARE(p.table()->rowCount(), 1);
    EntryRun accepted;
    accepted.keys = QStringList{"Group_obj"};
    accepted.value = QStringLiteral("drives");
    accepted.accept = true;
    prompt.menu(chooseEntry(QStringLiteral("Add new entry")));
    scriptEntry(prompt, accepted);
    emit p.table()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(accepted.shownKey, QStringLiteral("ObjectDefine"));
    QCOMPARE(accepted.shownValue, QStringLiteral("kept"));
    QCOMPARE(accepted.verdicts, QStringList({"|ok"}));

    // A predefined key twice: two rows, one key in the map.
    p.menu(prompt, QStringLiteral("Add eds_define"));
    p.menu(prompt, QStringLiteral("Add eds_define"));
    QCOMPARE(p.table()->rowCount(), 4);
    p.table()->item(p.row(QStringLiteral("objectdefine")), 1)->setText(QStringLiteral("my outputs"));

    // Copy in the object's table ...
    const int group = p.row(QStringLiteral("Group_obj"));
    p.table()->setCurrentCell(group, 0);
    prompt.menu([&p](QMenu *menu) -> QAction * {
        // The editor on its metadata tab, with the menu drawn where it opens.
        p.shown()->findChild<QTabWidget *>("tabWidget")->setCurrentWidget(p.metaData());
        p.page.show();
        for (QSplitter *splitter : p.page.findChildren<QSplitter *>())
            splitter->setSizes({320, 680});
        QCoreApplication::processEvents();
        menu->popup(QPoint(0, 0));
        QWidget *editor = p.page.findChild<IndexForm *>();
        QPixmap picture = editor->grab();
        const QPoint at = p.table()->viewport()->mapTo(editor, QPoint(5, 5));
        QPainter(&picture).drawPixmap(at, menu->grab());
        menu->hide();
        p.page.hide();
        const QString folder = qEnvironmentVariable("ZVX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            if (!picture.save(folder + QStringLiteral("/objectdictionary-metadata-menu.png")))
                qWarning("screenshot not saved: %dx%d", picture.width(), picture.height());
        return chooseEntry(QStringLiteral("Copy entry"))(menu);
    });
    emit p.table()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(p.db.getTempMetadata(), qMakePair(QStringLiteral("Group_obj"), QStringLiteral("drives")));

    // ... paste in the sub-index's, which saves the object on the way.
    p.open(QStringLiteral("0x2000/1"));
    QVERIFY(qobject_cast<SubIndexForm *>(p.shown()));
    QVERIFY(p.table());
    QCOMPARE(p.table()->rowCount(), 0);
    p.menu(prompt, QStringLiteral("Paste entry"));
    p.menu(prompt, QStringLiteral("Add subdefine"));
    p.table()->item(p.row(QStringLiteral("subdefine")), 1)->setText(QStringLiteral("first out"));
    p.open(QStringLiteral("0x2000/2"));
    settle();
    QCOMPARE(prompt.pending(), 0);

    Index object;
    QVERIFY(p.db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.metadata, (Map{{"objectdefine", "my outputs"}, {"Group_obj", "drives"}, {"eds_define", ""}}));
    Sub first;
    QVERIFY(p.db.getSubIndexData(0, 0x2000, 1, first));
    QCOMPARE(first.metadata, (Map{{"Group_obj", "drives"}, {"subdefine", "first out"}}));

    // The indices header takes the new defines.
    QTemporaryDir folder;
    const QString header = generateIndices(p.db, folder.path());
    QVERIFY(!header.isEmpty());
    QVERIFY2(header.contains(QStringLiteral("MY_OUTPUTS")), qPrintable(header));
    QVERIFY(!header.contains(QStringLiteral("OLD_OUTPUTS")));
    QVERIFY2(header.contains(QStringLiteral("S_FIRST_OUT")), qPrintable(header));
}

void TestMetaDataFlow::switchedOff()
{
    setGeneral(QStringLiteral("metadata"), false);
    Page p;
    p.open(QStringLiteral("0x2000"));
    QVERIFY(qobject_cast<IndexForm *>(p.shown()));
    QVERIFY(!p.metaData());
    // A save without the tab keeps the stored metadata.
    p.shown()->findChild<QTableWidget *>("tblAttributes_2")->item(0, 0)->setText(QStringLiteral("Renamed"));
    p.open(QStringLiteral("0x2000/1"));
    QVERIFY(!p.metaData());
    settle();
    Index object;
    QVERIFY(p.db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.name, QStringLiteral("Renamed"));
    QCOMPARE(object.metadata, (Map{{"objectdefine", "old outputs"}}));
}

QTEST_MAIN(TestMetaDataFlow)
#include "tst_metadataflow.moc"
