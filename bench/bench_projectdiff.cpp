// Two projects with two lines of 1,000 manufacturer objects with 10
// sub-indices each, 50 objects of each line differing in one sub-index:
// prints how long the comparison dialog takes to compare each line and to
// build its tree (a comparison run), the mean of a few runs. Then two
// projects with two lines of 2,000 parameter groups (half transmit, half
// receive) with 5 SPNs each, 50 groups of each line differing in one SPN:
// prints how long the parameter group comparison of each line takes.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTreeWidget>

#include "objectdatabase.h"
#include "projectdiffdialog.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kSubs = 10;
constexpr int kDiffering = 50;
constexpr int kRuns = 5;
constexpr quint8 kLines[] = {0, 1};

bool fill(ObjectDataBase &db, bool other)
{
    if (!db.createNewDataBase())
        return false;
    for (const quint8 line : kLines) {
        db.addNode(line, ObjectDataBase::NODE_DATA_T());
        for (int i = 0; i < kObjects; ++i) {
            const quint16 index = quint16(0x2000 + i);
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Object %1").arg(i);
            object.objecttype = 9;
            db.addIndex(line, index, object);
            for (int s = 0; s < kSubs; ++s) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                sub.name = QStringLiteral("Entry %1").arg(s);
                sub.defaultvalue = QString::number(s);
                // Every 20th object differs in its last sub-index.
                if (other && s == kSubs - 1 && i % (kObjects / kDiffering) == 0)
                    sub.defaultvalue = QStringLiteral("changed");
                db.addSubIndex(line, index, quint8(s), sub);
            }
        }
    }
    return true;
}

constexpr int kGroups = 2000;
constexpr int kSPNs = 5;
// One run per line: a run takes seconds.
constexpr int kGroupRuns = 1;

bool fillGroups(ObjectDataBase &db, bool other)
{
    if (!db.createNewDataBase())
        return false;
    for (const quint8 line : kLines) {
        db.addNode(line, ObjectDataBase::NODE_DATA_T());
        QList<ObjectDataBase::PGNWithSPNs> groups;
        for (int i = 0; i < kGroups; ++i) {
            ObjectDataBase::PGNWithSPNs group;
            group.number = quint32(0x10000 + i);
            group.data.name = QStringLiteral("Group %1").arg(i);
            group.data.direction = i % 2 ? 0x77 : 0x55;
            for (int s = 0; s < kSPNs; ++s) {
                ObjectDataBase::SPN spn;
                spn.spnnumber = quint32(100000 + i * kSPNs + s);
                spn.name = QStringLiteral("Signal %1").arg(s);
                spn.pos = quint8(s * 8);
                spn.bitsize = 8;
                spn.pgnnumber = group.number;
                spn.direction = group.data.direction;
                if (other && s == kSPNs - 1 && i % (kGroups / kDiffering) == 0)
                    spn.bitsize = 4;
                group.spns.append(spn);
            }
            groups.append(group);
        }
        if (!db.addPGNsWithSPNs(line, groups))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    ObjectDataBase open;
    ObjectDataBase other;
    if (!fill(open, false) || !fill(other, true))
        return 1;

    ProjectDiffDialog dialog;
    dialog.setAdditionalDatabase(&other);
    dialog.setMultiFlag(true);
    auto *selector = dialog.findChild<QComboBox *>(QStringLiteral("comboBox"));
    QElapsedTimer timer;
    dialog.setProjectDatabase(&open);
    for (const quint8 line : kLines) {
        qint64 total = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Choosing the line in the selector runs the comparison.
            selector->setCurrentIndex(selector->findData(line == 0 ? 1 : 0));
            timer.start();
            selector->setCurrentIndex(selector->findData(line));
            total += timer.elapsed();
        }
        if (dialog.currentLine() != line || dialog.differenceCount() != 2 * kDiffering)
            return 2;
        out << "comparison run, line " << line << ", " << kObjects << " objects x " << kSubs << " sub-indices, "
            << kDiffering << " differing: " << total / kRuns << " ms (mean of " << kRuns << ")\n";
    }

    ObjectDataBase openGroups;
    ObjectDataBase otherGroups;
    if (!fillGroups(openGroups, false) || !fillGroups(otherGroups, true))
        return 1;
    ProjectDiffDialog groupDialog;
    groupDialog.setAdditionalDatabase(&otherGroups);
    groupDialog.setMultiFlag(true);
    groupDialog.setProjectDatabase(&openGroups);
    auto *groupSelector = groupDialog.findChild<QComboBox *>(QStringLiteral("comboBox"));
    auto *pgnTree = groupDialog.findChild<QTreeWidget *>(QStringLiteral("treePGN"));
    for (const quint8 line : kLines) {
        groupSelector->setCurrentIndex(groupSelector->findData(line));
        qint64 total = 0;
        for (int run = 0; run < kGroupRuns; ++run) {
            timer.start();
            groupDialog.checkForJ1939Differences();
            total += timer.elapsed();
        }
        if (groupDialog.currentLine() != line || pgnTree->topLevelItem(0)->childCount() + pgnTree->topLevelItem(1)->childCount() != kGroups)
            return 2;
        out << "J1939 comparison, line " << line << ", " << kGroups << " PGNs x " << kSPNs << " SPNs, " << kDiffering
            << " differing: " << total / kGroupRuns << " ms (mean of " << kGroupRuns << ")\n";
    }
    return 0;
}
