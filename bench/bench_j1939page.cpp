// Builds a J1939 line of 1,000 transmit PGNs with 10 SPNs each and prints
// how long the J1939 signal editor page takes to rebuild its tree for it
// (the line switch), and how long leaving a PGN of 64 SPNs takes when every
// row was edited (the save writes each SPN), each the mean of a few runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTextStream>
#include <QTreeWidget>

#include "j1939signalform.h"
#include "objectdatabase.h"

// Fills a new database with the regular groups and one wide group, hands it to the editor page,
// then drives the page through its public calls and its widgets, found by object name. The first
// loop times lineHandle. The second selects the wide group, edits its rows and times only
// savePGNData. A failed setup step ends the program with exit code 1.
int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which loads the platform plugin. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    constexpr int kPGNs = 1000;
    constexpr int kSPNs = 10;
    constexpr int kWideSPNs = 64;
    constexpr quint32 kWidePGN = 0x1FF00;
    constexpr int kRuns = 5;
    constexpr quint8 TX = 0x55;

    ObjectDataBase db;
    if (!db.createNewDataBase())
        return 1;
    QList<ObjectDataBase::PGNWithSPNs> groups;
    auto group = [](quint32 number, int spns) {
        ObjectDataBase::PGNWithSPNs g;
        g.number = number;
        g.data.number = number;
        g.data.name = QStringLiteral("PGN %1").arg(number);
        g.data.direction = TX;
        g.data.mappingcount = quint16(spns);
        for (int s = 0; s < spns; ++s) {
            ObjectDataBase::SPN spn;
            // Numbers stay unique across groups as long as a group has at most 100 SPNs: PGN 65280
            // gets 6528000 to 6528009, PGN 65279 gets 6527900 to 6527909.
            spn.spnnumber = number * 100 + quint32(s);
            spn.pgnnumber = number;
            spn.direction = TX;
            spn.pos = quint8(s);
            spn.name = QStringLiteral("SPN %1").arg(s);
            spn.datatype = 5;
            g.spns.append(spn);
        }
        return g;
    };
    for (int i = 0; i < kPGNs; ++i)
        groups.append(group(0xFF00 - quint32(i), kSPNs));
    // The regular groups count down from 0xFF00 (65280) to 64281, so 0x1FF00 (130816) cannot
    // collide with one of them.
    groups.append(group(kWidePGN, kWideSPNs));
    if (!db.addPGNsWithSPNs(0, groups))
        return 1;

    J1939SignalForm page;
    page.setProjectDatabase(&db);
    QElapsedTimer timer;
    qint64 total = 0;
    for (int run = 0; run < kRuns; ++run) {
        timer.start();
        page.lineHandle(0);
        total += timer.elapsed();
    }
    out << "tree rebuild (line switch), " << kPGNs + 1 << " PGNs x " << kSPNs << " SPNs: " << total / kRuns
        << " ms (mean of " << kRuns << ")\n";

    auto *tree = page.findChild<QTreeWidget *>("treeWidget");
    auto *table = page.findChild<QTableWidget *>("tableSPN");
    QTreeWidgetItem *transmit = tree->topLevelItem(0);
    QTreeWidgetItem *wide = nullptr;
    for (int i = 0; i < transmit->childCount() && !wide; ++i)
        if (transmit->child(i)->data(0, Qt::UserRole).toUInt() == kWidePGN)
            wide = transmit->child(i);
    if (!wide)
        return 1;
    total = 0;
    for (int run = 0; run < kRuns; ++run) {
        tree->setCurrentItem(wide);
        // Setting the current item in code emits no itemClicked, so the slot that the click would
        // reach is invoked by name.
        QMetaObject::invokeMethod(&page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, wide),
                                  Q_ARG(int, 0));
        if (table->rowCount() != kWideSPNs)
            return 1;
        // The run number is part of the text, so each run writes names that differ from those of
        // the run before, such as "Edited 1 7" after "Edited 0 7". The edits stay outside the
        // timed span.
        for (int r = 0; r < kWideSPNs; ++r)
            table->item(r, 5)->setText(QStringLiteral("Edited %1 %2").arg(run).arg(r));
        timer.start();
        page.savePGNData();
        total += timer.elapsed();
    }
    out << "save of a PGN of " << kWideSPNs << " edited SPNs: " << total / kRuns << " ms (mean of " << kRuns
        << ")\n";
    return 0;
}
