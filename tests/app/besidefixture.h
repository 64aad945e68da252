// The windows that write the project beside the object dictionary page
// while one of its editors shows an item: Project Diff (import, delete) and
// the object import window, driven as the user does; and the objects of
// line 0 as the project holds them, field by field, for comparing.
#pragma once

#include "appfixture.h"
#include "../gui/objectdictionary/odfixture.h"
#include "../gui/objectdictionary/odmenus.h"
#include "maskwindow.h"

#include "fileimportdialog.h"
#include "generatoroutputform.h"
#include "projectdiffdialog.h"

#include <QContextMenuEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace besidefixture {

using odfixture::Index;
using odfixture::Sub;
using odfixture::object;
using odfixture::sub;

// The named child, which the test cannot go on without.
template <class T> inline T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The object as a project the test builds holds it, with these
// sub-indices only (an earlier object of the index goes first). This makes
// the projects the windows read; what a window writes beside the page, the
// window writes itself (OtherWindow).
inline void putObject(ObjectDataBase &db, quint16 index, const Index &record, const QList<Sub> &subs)
{
    db.delIndex(0, index, false);
    odfixture::add(db, index, record, subs);
}

// A sub-index of a managed constant (implementation 1).
inline Sub entry(const QString &name, quint16 type, const QString &value, const QString &access,
                 const QString &description = QString())
{
    Sub record = sub(name, type, value);
    record.accesstype = access;
    record.description = description;
    record.implementation = 1;
    return record;
}

// The fields in which two dumps differ, for a failure's message.
inline QString difference(const QMap<QString, QString> &actual, const QMap<QString, QString> &expected)
{
    QStringList lines;
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &key : keys) {
        if (actual.value(key, QStringLiteral("<none>")) != expected.value(key, QStringLiteral("<none>")))
            lines << QStringLiteral("%1: %2 (expected %3)").arg(key, actual.value(key, QStringLiteral("<none>")),
                                                                  expected.value(key, QStringLiteral("<none>")));
    }
    return lines.join(QStringLiteral("; "));
}

// The object as the project holds it, field by field: "object name",
// "1 defaultvalue" and so on; "absent" alone when the line lacks it.
inline QMap<QString, QString> dump(ObjectDataBase &db, quint16 index)
{
    QMap<QString, QString> fields;
    Index o;
    if (!db.getIndexData(0, index, o))
        return {{QStringLiteral("absent"), QString()}};
    fields[QStringLiteral("object name")] = o.name;
    fields[QStringLiteral("object type")] = QString::number(o.objecttype);
    fields[QStringLiteral("object datatype")] = QString::number(o.datatype);
    fields[QStringLiteral("object description")] = o.description;
    fields[QStringLiteral("object class")] = o.device_class;
    fields[QStringLiteral("object category")] = QString::number(o.category);
    for (quint8 n : db.getSubIndices(0, index, 0)) {
        Sub s;
        db.getSubIndexData(0, index, n, s);
        const QString k = QString::number(n) + QLatin1Char(' ');
        fields[k + "name"] = s.name;
        fields[k + "datatype"] = QString::number(s.datatype);
        fields[k + "accesstype"] = s.accesstype;
        fields[k + "defaultvalue"] = s.defaultvalue;
        fields[k + "limits"] = s.lowlimit + QLatin1String("..") + s.uplimit;
        fields[k + "pdomapping"] = QString::number(s.pdomapping.toUInt());
        fields[k + "implementation"] = QString::number(s.implementation);
        fields[k + "description"] = s.description;
        fields[k + "varname"] = s.varname;
        fields[k + "changedbyuser"] = QString::number(s.changedbyuser);
        fields[k + "flags"] = QStringLiteral("%1%2%3").arg(s.defaultineds).arg(s.limitineds).arg(s.writedefaulttoeds);
    }
    return fields;
}

// The value of the sub-index of line 0 as the saved project file holds it,
// read from the file with SQLite itself; null when the file lacks it.
inline QVariant savedValue(const QString &path, quint16 index, quint8 sub)
{
    const QString connection = QStringLiteral("saved-project");
    QVariant value;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (file.open()) {
            QSqlQuery q(file);
            q.prepare(QStringLiteral("SELECT defaultvalue FROM SubObjects0 WHERE objectindex = ? AND subindex = ?"));
            q.addBindValue(int(index));
            q.addBindValue(int(sub));
            if (q.exec() && q.next())
                value = q.value(0);
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return value;
}

inline QString outputLog(Window &win)
{
    return child<GeneratorOutputForm>(win.desktop.window(), "GeneratorOutputForm")->getLogging();
}

inline void saveAs(Window &win, const QString &path)
{
    win.prompt.file(QStringLiteral("Save Project"), path);
    win.desktop.action("actionSave_Project_as")->trigger();
    Desktop::settle();
}

inline QTreeWidgetItem *diffItem(QTreeWidget *tree, quint16 index, int sub)
{
    const QString prefix = QStringLiteral("0x%1 ").arg(index, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (!item->text(0).startsWith(prefix))
            continue;
        if (sub < 0)
            return item;
        for (int j = 0; j < item->childCount(); ++j) {
            if (item->child(j)->text(0).startsWith(QStringLiteral("%1 - ").arg(sub)))
                return item->child(j);
        }
    }
    return nullptr;
}

// Project Diff with the other project, beside the page.
inline ProjectDiffDialog *openDiff(Window &win, const QString &other)
{
    win.desktop.action("action_Project_Diff")->trigger();
    auto *dialog = win.desktop.window()->findChild<ProjectDiffDialog *>();
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    win.prompt.file(QStringLiteral("Select project file"), other);
    QTest::mouseClick(child<QPushButton>(dialog, "btnFileSelection"), Qt::LeftButton);
    child<QTreeWidget>(dialog, "treeWidget")->expandAll();
    return dialog;
}

// The entry of the comparison tree's menu over the item (sub -1: the
// object item); then scripts the questions the entry asks.
inline void diffAction(Window &win, ProjectDiffDialog *dialog, quint16 index, int sub, const QString &entry,
                       const std::function<void()> &then = {})
{
    auto *tree = child<QTreeWidget>(dialog, "treeWidget");
    QTreeWidgetItem *item = diffItem(tree, index, sub);
    QVERIFY2(item, qPrintable(QStringLiteral("0x%1 %2").arg(index, 0, 16).arg(sub)));
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    win.prompt.menu(odfixture::chooseEntry(entry));
    if (then)
        then();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &menu);
    QCOMPARE(win.prompt.pending(), 0);
}

// The object import window, beside the page, with the other project read.
inline FileImportDialog *openImport(Window &win, const QString &other)
{
    win.desktop.action("action_Import_File")->trigger();
    auto *dialog = win.desktop.window()->findChild<FileImportDialog *>();
    if (!dialog)
        return nullptr;
    win.prompt.file(QStringLiteral("Select file"), other);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSelectFile"), Qt::LeftButton);
    child<QLineEdit>(dialog, "edtLow")->setText(QStringLiteral("0x1000"));
    child<QLineEdit>(dialog, "edtHigh")->setText(QStringLiteral("0xFFFF"));
    QTest::mouseClick(child<QPushButton>(dialog, "btnRead"), Qt::LeftButton);
    auto *list = child<QListWidget>(dialog, "lbObjects");
    if (!QTest::qWaitFor([list] { return list->count() > 0; }))
        return nullptr;
    return dialog;
}

inline void importObject(FileImportDialog *dialog, quint16 index)
{
    auto *list = child<QListWidget>(dialog, "lbObjects");
    list->clearSelection();
    const QString prefix = QStringLiteral("0x%1 ").arg(index, 4, 16, QLatin1Char('0'));
    bool found = false;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(prefix)) {
            list->item(i)->setSelected(true);
            found = true;
        }
    }
    QVERIFY(found);
    QTest::mouseClick(child<QPushButton>(dialog, "btnImport"), Qt::LeftButton);
}

// Double-clicks the cell of the table and types text with Enter (or
// leaves its editor open).
inline void typeCell(QTableWidget *table, int row, const QString &text, int column = 0, bool enter = true)
{
    // The other window was the active one: the keys go to the main window.
    table->window()->activateWindow();
    QApplication::setActiveWindow(table->window());
    QVERIFY(QTest::qWaitForWindowActive(table->window()));
    table->scrollToItem(table->item(row, column));
    const QRect cell = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != table && table->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    if (!enter)
        return;
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop.
    Desktop::settle();
}

// The window that writes the project beside the page, open on the other
// project: Project Diff (its import or its delete) or the import window.
enum Writer { DiffImport, DiffDelete, ImportWindow };

struct OtherWindow
{
    int writer = DiffImport;
    ProjectDiffDialog *diff = nullptr;
    FileImportDialog *import = nullptr;

    bool open(Window &win, int kind, const QString &other)
    {
        writer = kind;
        if (writer == ImportWindow)
            import = openImport(win, other);
        else
            diff = openDiff(win, other);
        return diff || import;
    }
    // The window's write of the object; sub: the comparison item of that
    // sub-index, -1 the object's item; then: scripts the questions the
    // write asks.
    void write(Window &win, quint16 index, int sub, const std::function<void()> &then = {})
    {
        if (writer == ImportWindow) {
            // Once the user worked in the main window the import window
            // lies behind it: File > Import brings it to the front with
            // what it read, as the user does.
            win.desktop.action("action_Import_File")->trigger();
            QCOMPARE(win.desktop.window()->findChild<FileImportDialog *>(), import);
            QVERIFY(import->isVisible());
            if (then)
                then();
            importObject(import, index);
        } else
            diffAction(win, diff, index, sub,
                       writer == DiffImport ? QStringLiteral("Import from other project")
                                            : QStringLiteral("Delete from local project"),
                       then);
    }
    // Closes the window; no question is left unanswered.
    void close(Window &win)
    {
        if (diff)
            diff->close();
        if (import)
            import->close();
        Desktop::settle();
        QCOMPARE(win.prompt.pending(), 0);
    }
};

} // namespace besidefixture
