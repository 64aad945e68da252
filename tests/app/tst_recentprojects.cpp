// Recent Projects: ten slots by time of use; Example Projects: the example
// folders below the protocol stack folder.

#include "appfixture.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Creates missing parent folders and an empty file, then hands the path back so that the call can
// be used inside an expression.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *entry : menu->actions())
        texts << entry->text();
    return texts;
}

} // namespace

// The tests share one folder, and the prefixes p and slot keep their files apart. The example tree
// gets a folder of its own.
class TestRecentProjects : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void elevenProjects();
    void firstFreeSlot();
    void exampleProjects();

private:
    QTemporaryDir mDir;
};

void TestRecentProjects::init()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    // Both slot tests need known contents: elevenProjects() counts on ten empty slots, and
    // firstFreeSlot() on slot 3 being empty.
    clearUserSettings();
}

void TestRecentProjects::elevenProjects()
{
    Desktop desktop;
    QStringList paths;
    // p0 to p9 fill slots 0 to 9. For p10 no slot is free, so it replaces the oldest entry, p0, in
    // slot 0.
    for (int i = 0; i < 11; ++i) {
        paths << touch(mDir.filePath(QStringLiteral("p%1.qvxp").arg(i)));
        desktop.window()->appendToRecent(paths.last());
        QTest::qWait(3); // distinct times of use
    }
    QSettings settings = userSettings();
    QCOMPARE(settings.value("RecentProjects/project0path").toString(), paths.at(10));
    QCOMPARE(settings.value("RecentProjects/project1path").toString(), paths.at(1));
    QStringList newestFirst;
    for (int i = 10; i >= 1; --i)
        newestFirst << paths.at(i);
    // The menu is sorted by time and not by slot: p10 from slot 0 comes first, then p9 down to p1.
    QCOMPARE(entryTexts(desktop.action("actionEum")->menu()), newestFirst);

    // Using a listed project again moves it to the top in its own slot.
    desktop.window()->appendToRecent(paths.at(4));
    QCOMPARE(userSettings().value("RecentProjects/project4path").toString(), paths.at(4));
    QCOMPARE(entryTexts(desktop.action("actionEum")->menu()).first(), paths.at(4));
    // Still ten entries, so the project was moved and not listed twice.
    QCOMPARE(entryTexts(desktop.action("actionEum")->menu()).size(), 10);

    // An unreadable file keeps its slot but is not listed.
    QFile::remove(paths.at(4));
    // The menu is rebuilt by hand here because deleting the file does not go through the window.
    desktop.window()->updateRecentProjects();
    QCOMPARE(entryTexts(desktop.action("actionEum")->menu()).size(), 9);
    QCOMPARE(userSettings().value("RecentProjects/project4path").toString(), paths.at(4));
}

void TestRecentProjects::firstFreeSlot()
{
    QStringList paths;
    {
        // The block ends the life of this settings object, which writes its values out before the
        // main window is built.
        QSettings settings = userSettings();
        for (int n = 0; n < 10; ++n) {
            if (n == 3)
                continue;
            paths << touch(mDir.filePath(QStringLiteral("slot%1.qvxp").arg(n)));
            settings.setValue(QStringLiteral("RecentProjects/project%1path").arg(n), paths.last());
            // The times are 1000 to 1009 without 1003, far below any current time, so whatever is
            // used next sorts to the top.
            settings.setValue(QStringLiteral("RecentProjects/project%1time").arg(n), qint64(1000 + n));
        }
    }
    Desktop desktop;
    const QString inSlot5 = mDir.filePath(QStringLiteral("slot5.qvxp"));
    // The project is already in slot 5, but the free slot 3 is taken first. Slot 5 keeps its path
    // and its old time 1005, unlike in the full list of elevenProjects(), where the project's own
    // slot is reused.
    desktop.window()->appendToRecent(inSlot5);
    QSettings settings = userSettings();
    QCOMPARE(settings.value("RecentProjects/project3path").toString(), inSlot5);
    QCOMPARE(settings.value("RecentProjects/project5path").toString(), inSlot5);
    QCOMPARE(settings.value("RecentProjects/project5time").toLongLong(), qint64(1005));
    QCOMPARE(entryTexts(desktop.action("actionEum")->menu()).first(), inSlot5);
}

void TestRecentProjects::exampleProjects()
{
    QTemporaryDir stack;
    touch(stack.filePath("example_ml/master/b.qvxp"));
    touch(stack.filePath("example_ml/slave1/a.qvxp"));
    // This file is expected to be absent from the menu. The p files lie just as deep and are
    // listed, so it is the extra dot in the name that excludes it, not the folder level.
    touch(stack.filePath("example_ml/demo.old.qvxp"));
    touch(stack.filePath("example_ml/notes.txt"));
    // Padding to three digits makes the order by name equal to the order by number, from p000 to
    // p099.
    for (int i = 0; i < 100; ++i)
        touch(stack.filePath(QStringLiteral("example_sl/p%1.qvxp").arg(i, 3, 10, QLatin1Char('0'))));
    QDir(stack.path()).mkpath("example_eb");
    touch(stack.filePath("elsewhere/c.qvxp"));
    userSettings().setValue("General/costackpath", stack.path());

    Desktop desktop;
    QAction *examples = desktop.action("actionexm");
    QVERIFY(examples->isEnabled());
    QCOMPARE(examples->text(), QStringLiteral("&Example Projects"));
    QMenu *menu = examples->menu();
    // The empty example_eb and the folder elsewhere get no submenu, and example_sl stands before
    // example_ml, so the folders are not in alphabetical order.
    QCOMPARE(entryTexts(menu), (QStringList{"example_sl", "example_ml"}));
    QMenu *sl = menu->actions().at(0)->menu();
    // Of the 100 files only 76 become entries, so a long folder is cut off.
    QCOMPARE(sl->actions().size(), 76);
    QCOMPARE(sl->actions().first()->text(), QStringLiteral("example_sl/p000.qvxp"));
    QCOMPARE(sl->actions().first()->data().toString(), stack.filePath("example_sl/p000.qvxp"));
    QMenu *ml = menu->actions().at(1)->menu();
    // a.qvxp comes before b.qvxp although slave1 sorts after master, so the folder part does not
    // decide the order here.
    QCOMPARE(entryTexts(ml), (QStringList{"example_ml/slave1/a.qvxp", "example_ml/master/b.qvxp"}));

    // Choosing an entry opens that file.
    ScriptedPrompt prompt;
    // The file is empty and cannot be opened as a project. The full path in the error message
    // shows that the entry passed on its data and not its shorter text.
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical,
                                       QStringLiteral("Cannot open project file %1.")
                                           .arg(stack.filePath("example_ml/slave1/a.qvxp")),
                                       ScriptedPrompt::AnyText, QMessageBox::Ok, QMessageBox::Ok),
                   QMessageBox::Ok);
    ml->actions().at(0)->trigger();
    QCOMPARE(prompt.pending(), 0);
}

QTEST_MAIN(TestRecentProjects)
#include "tst_recentprojects.moc"
