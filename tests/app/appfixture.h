#ifndef APPFIXTURE_H
#define APPFIXTURE_H

// One desktop session for a test: the edition, fresh user settings, the
// session itself and the widgets of its window by name.

#include "desktopsession.h"
#include "objectdatabase.h"
#include "qvxmainwindow.h"
#include "screenshot.h"
#include "scriptedprompt.h"

#include <QComboBox>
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
    // Lets queued notifications, the marker timer and the lines box refill run.
    static void settle() { QTest::qWait(250); }
};

#endif // APPFIXTURE_H
