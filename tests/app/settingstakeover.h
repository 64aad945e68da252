#ifndef SETTINGSTAKEOVER_H
#define SETTINGSTAKEOVER_H

// Project Diff beside the settings pages: general settings taken over from
// another project through the menu of its "General Settings" table, as the
// user does.

#include "settingsfixture.h"
#include "../gui/objectdictionary/odmenus.h"

#include "projectdiffdialog.h"

#include <QContextMenuEvent>
#include <QTabWidget>
#include <QTableWidget>

// Takes the general settings of those keys over from the other project, one
// after the other, in the Project Diff window through the settings table's
// menu, and closes the window.
inline void takeOverSettings(SettingsDesktop &d, const QString &other, const QStringList &keys)
{
    d.desktop->action("action_Project_Diff")->trigger();
    auto *dialog = d.window()->findChild<ProjectDiffDialog *>();
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    d.prompt.file(QStringLiteral("Select project file"), other);
    auto *select = dialog->findChild<QPushButton *>(QStringLiteral("btnFileSelection"));
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tblGeneralSettings"));
    QVERIFY(select && tabs && table);
    QTest::mouseClick(select, Qt::LeftButton);
    tabs->setCurrentWidget(dialog->findChild<QWidget *>(QStringLiteral("tab_2")));
    for (const QString &key : keys) {
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole).toString() == key)
                row = r;
        }
        QVERIFY2(row >= 0 && !table->isRowHidden(row), qPrintable(key));
        d.prompt.menu(odfixture::chooseEntry(QStringLiteral("Take setting from other project")));
        const QPoint at = table->visualItemRect(table->item(row, 1)).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(table->viewport(), &menu);
        QCOMPARE(d.prompt.pending(), 0);
    }
    dialog->close();
}

#endif // SETTINGSTAKEOVER_H
