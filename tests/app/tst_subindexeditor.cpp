// The sub-index editor in the main window: a real click on a sub-index
// item opens it, real typing into its cells and boxes edits it, and the
// project database and the tree follow; a value typed and confirmed with
// Return counts as a change of the project for whatever replaces or ends
// it, without leaving the editor first.

#include "appfixture.h"
#include "../gui/objectdictionary/odfixture.h"

#include "objectdictionaryform.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

struct Editor
{
    ObjectDictionaryForm *page;
    TavrinTreeWidget *tree() const { return page->findChild<TavrinTreeWidget *>("treeWidget"); }
    SubIndexForm *form() const
    {
        return qobject_cast<SubIndexForm *>(page->findChild<QSplitter *>("splitter")->widget(1));
    }
    QTableWidget *attributes() const { return form()->findChild<QTableWidget *>("tblAttributes"); }
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits = tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    QTreeWidgetItem *subItem(const QString &object, int sub) const
    {
        QTreeWidgetItem *parent = item(object);
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0).startsWith(QStringLiteral("%1 - ").arg(sub)))
                return parent->child(i);
        }
        return nullptr;
    }
    void click(QTreeWidgetItem *target) const
    {
        QVERIFY(target);
        for (QTreeWidgetItem *parent = target->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree()->scrollToItem(target);
        QCoreApplication::processEvents();
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(target).center());
    }
    // Double-clicks the cell of the attribute table and types text with
    // Enter; false when no editor opened.
    bool type(int row, const QString &text) const
    {
        QTableWidget *table = attributes();
        const QRect cell = table->visualItemRect(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QWidget *editor = QApplication::focusWidget();
        if (!editor || editor == table || !table->isAncestorOf(editor))
            return false;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits from the event loop.
        Desktop::settle();
        return true;
    }
};

} // namespace

class TestSubIndexEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editingInTheWindow();
    void typedValueIsAskedAbout_data();
    void typedValueIsAskedAbout();

private:
    // The window with the fixture objects on the object dictionary page.
    ObjectDictionaryForm *showPage(Desktop &desktop);
};

void TestSubIndexEditor::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

ObjectDictionaryForm *TestSubIndexEditor::showPage(Desktop &desktop)
{
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    if (!page)
        return nullptr;
    desktop.toolBox()->setCurrentWidget(page);
    desktop.window()->resize(1200, 900);
    desktop.window()->activateWindow();
    odfixture::addObjects(*desktop.db());
    Desktop::settle();
    return page;
}

void TestSubIndexEditor::editingInTheWindow()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    ObjectDictionaryForm *page = showPage(desktop);
    QVERIFY(page);
    desktop.action("actionEnable_Expert_Mode")->setChecked(false);
    Editor e{page};

    // A manufacturer sub-index: the name saves as soon as it is typed.
    e.click(e.subItem("0x2001", 1));
    QVERIFY(e.form() && e.form()->isEnabled());
    QVERIFY(e.type(0, QStringLiteral("Typed name")));
    ObjectDataBase::SUBINDEX_DATA_T stored;
    QVERIFY(desktop.db()->getSubIndexData(0, 0x2001, 1, stored));
    QCOMPARE(stored.name, QStringLiteral("Typed name"));
    QVERIFY(stored.changedbyuser);
    Desktop::settle();
    QVERIFY(e.subItem("0x2001", 1));
    QCOMPARE(e.subItem("0x2001", 1)->text(0), QStringLiteral("1 - Typed name"));

    // The data type box from the keyboard: UNSIGNED32 to the next type
    // brings that type's limits.
    auto *types = qobject_cast<QComboBox *>(e.attributes()->cellWidget(1, 0));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentText(), QStringLiteral("REAL32"));
    QCOMPARE(e.attributes()->item(4, 0)->text(), QStringLiteral("3.4028234e+38"));
    saveScreenshot(desktop.window(), QStringLiteral("subindexform-mainwindow"));
    e.click(e.subItem("0x2001", 2));
    QVERIFY(desktop.db()->getSubIndexData(0, 0x2001, 1, stored));
    QCOMPARE(stored.datatype, quint16(8));

    // A communication object without expert mode: only the value takes typing.
    e.click(e.subItem("0x1018", 1));
    QVERIFY(!e.type(0, QStringLiteral("Not taken")));
    QVERIFY(e.type(5, QStringLiteral("0x1234")));
    e.click(e.item("0x1018"));
    QVERIFY(desktop.db()->getSubIndexData(0, 0x1018, 1, stored));
    QCOMPARE(stored.name, QStringLiteral("Vendor-ID"));
    QCOMPARE(stored.defaultvalue, QStringLiteral("0x1234"));
    QCOMPARE(prompt.pending(), 0);
}

void TestSubIndexEditor::typedValueIsAskedAbout_data()
{
    QTest::addColumn<QString>("step");
    for (const char *step : {"Quit", "closing the window", "New", "Open", "recent project", "drop"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

// The value typed into the cell is still in the editor only: each step
// that replaces or ends the project takes it into the project first, asks
// about it, and the answer Save writes it into the file.
void TestSubIndexEditor::typedValueIsAskedAbout()
{
    QFETCH(QString, step);
    ScriptedPrompt prompt;
    Desktop desktop;
    ObjectDictionaryForm *page = showPage(desktop);
    QVERIFY(page);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.qvxp"));
    prompt.file(QStringLiteral("Save Project"), path);
    desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
    QVERIFY(!desktop.modified());

    Editor e{page};
    e.click(e.subItem("0x2001", 1));
    QVERIFY(e.type(5, QStringLiteral("42")));
    ObjectDataBase::SUBINDEX_DATA_T stored;
    QVERIFY(desktop.db()->getSubIndexData(0, 0x2001, 1, stored));
    QVERIFY(stored.defaultvalue != QLatin1String("42"));

    const QMessageBox::StandardButtons buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    // The object and its sub-index differ from the saved file; Quit asks
    // as New and Open do.
    prompt.message(ScriptedPrompt::box(QMessageBox::Question,
                                       QStringLiteral("The current project contains 2 unsaved modifications."),
                                       QStringLiteral("Do you want to save your changes?"), buttons,
                                       QMessageBox::Save, {QStringLiteral("Show Details")}),
                   QMessageBox::Save);
    if (step == QLatin1String("Quit")) {
        desktop.action("actionQuit")->trigger();
    } else if (step == QLatin1String("closing the window")) {
        desktop.window()->close();
    } else if (step == QLatin1String("New")) {
        desktop.action("actionNew_Project")->trigger();
    } else if (step == QLatin1String("Open")) {
        prompt.file(QStringLiteral("Open Project"), QString());
        desktop.action("actionOpen_Project")->trigger();
    } else if (step == QLatin1String("recent project")) {
        desktop.action("actionEum")->menu()->actions().constFirst()->trigger();
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(desktop.window())->event(&drop);
    }
    QCOMPARE(prompt.pending(), 0);

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QVERIFY(saved.getSubIndexData(0, 0x2001, 1, stored));
    QCOMPARE(stored.defaultvalue, QStringLiteral("42"));
}

QTEST_MAIN(TestSubIndexEditor)
#include "tst_subindexeditor.moc"
