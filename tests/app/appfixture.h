#ifndef APPFIXTURE_H
#define APPFIXTURE_H

// One desktop session for a test: the edition, fresh user settings, the
// session itself and the widgets of its window by name.

#include "desktopsession.h"
#include "objectdatabase.h"
#include "qvxmainwindow.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSettings>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

inline void useEdition(const QString &edition)
{
    QCoreApplication::setApplicationName(edition);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}

inline QSettings userSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

inline void clearUserSettings()
{
    userSettings().clear();
}

class Desktop
{
public:
    explicit Desktop(const QStringList &arguments = {QStringLiteral("zvx")})
        : session(arguments)
    {
    }

    DesktopSession session;

    QvxMainWindow *window() const { return session.window(); }
    ObjectDataBase *db() const { return session.projectDatabase(); }
    QAction *action(const char *name) const { return window()->findChild<QAction *>(name); }
    QComboBox *lines() const { return window()->findChild<QComboBox *>("linesCombo"); }
    QToolBox *toolBox() const { return window()->findChild<QToolBox *>("tbMain"); }
    QLabel *status() const { return window()->findChild<QLabel *>("statusLabel"); }
    QToolButton *lineType() const { return window()->findChild<QToolButton *>("lineTypeButton"); }

    QStringList pages() const
    {
        QStringList titles;
        for (int i = 0; i < toolBox()->count(); ++i)
            titles << toolBox()->itemText(i);
        return titles;
    }
    QStringList lineEntries() const
    {
        QStringList texts;
        for (int i = 0; i < lines()->count(); ++i)
            texts << lines()->itemText(i);
        return texts;
    }
    // Chooses the entry of the lines box with that item data, as a click.
    void choose(int data) const { lines()->setCurrentIndex(lines()->findData(data)); }
    int shownLine() const { return lines()->currentData().toInt(); }
    bool modified() const { return status()->font().italic(); }
    // Lets the windows' put-off work run: the notices queued for the pages
    // and their refreshes, the lines box refill, the end of an open, the
    // command-line jobs, printed lines and the marker. Returns once every
    // main window reports none left.
    static void settle()
    {
        QDeadlineTimer deadline(SettleTimeoutMs);
        for (;;) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (pendingWork() == 0)
                return;
            if (deadline.hasExpired())
                QFAIL(qPrintable(QStringLiteral("the window still has %1 put-off work items").arg(pendingWork())));
            QTest::qWait(5);
        }
    }
    static int pendingWork()
    {
        int work = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<QvxMainWindow *>(widget))
                work += window->pendingWork();
        }
        return work;
    }

private:
    static constexpr int SettleTimeoutMs = 60000;
};

#endif // APPFIXTURE_H
