#ifndef ODFIXTURE_H
#define ODFIXTURE_H

// The object dictionary of line 0 that the editor tests work on, built
// through the project database.

#include "basemainform.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QtTest>

namespace odfixture {

using Index = ObjectDataBase::INDEX_DATA_T;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

inline Index object(const QString &name, qint32 code, quint16 dataType = 7, const QString &deviceClass = QString())
{
    Index record;
    record.name = name;
    record.objecttype = code;
    record.datatype = dataType;
    record.device_class = deviceClass;
    return record;
}

inline Sub sub(const QString &name, quint16 dataType = 7, const QString &value = QString())
{
    Sub record;
    record.name = name;
    record.datatype = dataType;
    record.defaultvalue = value;
    return record;
}

inline void add(ObjectDataBase &db, quint16 index, const Index &record, const QList<Sub> &subs,
                const QList<quint8> &numbers = {})
{
    QVERIFY(db.addIndex(0, index, record));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(db.addSubIndex(0, index, numbers.isEmpty() ? quint8(i) : numbers.at(i), subs.at(i)));
}

// Line 0:
//   0x0FFF, 0xC000   outside every segment
//   0x1000 VAR       device type
//   0x1008 VAR       named "Device 1a00" (holds the digits of 0x1A00)
//   0x1018 RECORD    subs 0-4, class "man"
//   0x1800 RECORD    subs 0, 1, 7, class "man"
//   0x1A00 RECORD    sub 0 and sub 1 mapping 0x2000 sub 1 (8 bits)
//   0x2000 ARRAY     UNSIGNED8, subs 0-3 "Output 1".."Output 3"
//   0x2001 RECORD    subs 0, 1, 2, 5
//   0x6000 ARRAY     subs 0, 1, 10, 11, class "man"
//   0xA000 VAR       named "$NODEID obj"
inline void addObjects(ObjectDataBase &db)
{
    add(db, 0x0FFF, object(QStringLiteral("below"), 7), {sub(QStringLiteral("below"))});
    add(db, 0xC000, object(QStringLiteral("above"), 7), {sub(QStringLiteral("above"))});
    add(db, 0x1000, object(QStringLiteral("Device type"), 7), {sub(QStringLiteral("Device type"), 7, "0x00000000")});
    add(db, 0x1008, object(QStringLiteral("Device 1a00"), 7, 9), {sub(QStringLiteral("Device 1a00"), 9)});
    add(db, 0x1018, object(QStringLiteral("Identity Object"), 9, 7, QStringLiteral("man")),
        {sub(QStringLiteral("Number of entries"), 5, "4"), sub(QStringLiteral("Vendor-ID")),
         sub(QStringLiteral("Product code")), sub(QStringLiteral("Revision number")),
         sub(QStringLiteral("Serial number"))});
    add(db, 0x1800, object(QStringLiteral("TPDO communication parameter"), 9, 7, QStringLiteral("man")),
        {sub(QStringLiteral("Highest sub-index supported"), 5, "7"), sub(QStringLiteral("COB-ID")),
         sub(QStringLiteral("SYNC start value"), 5)},
        {0, 1, 7});
    add(db, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9),
        {sub(QStringLiteral("Number of mapped objects"), 5, "1"), sub(QStringLiteral("Mapping 1"), 7, "0x20000108")});
    Sub output0 = sub(QStringLiteral("Number of entries"), 5, "3");
    QList<Sub> outputs{output0};
    for (int i = 1; i <= 3; ++i) {
        Sub output = sub(QStringLiteral("Output %1").arg(i), 5);
        output.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
        outputs.append(output);
    }
    add(db, 0x2000, object(QStringLiteral("Outputs"), 8, 5), outputs);
    add(db, 0x2001, object(QStringLiteral("Record"), 9, 7),
        {sub(QStringLiteral("Highest sub-index"), 5, "5"), sub(QStringLiteral("First")),
         sub(QStringLiteral("Second")), sub(QStringLiteral("Fifth"))},
        {0, 1, 2, 5});
    add(db, 0x6000, object(QStringLiteral("Read inputs"), 8, 5, QStringLiteral("man")),
        {sub(QStringLiteral("Number of entries"), 5, "11"), sub(QStringLiteral("Input 1"), 5),
         sub(QStringLiteral("Input 10"), 5), sub(QStringLiteral("Input 11"), 5)},
        {0, 1, 10, 11});
    add(db, 0xA000, object(QStringLiteral("$NODEID obj"), 7), {sub(QStringLiteral("$NODEID+0x10 value"))});
}

inline void build(ObjectDataBase &db)
{
    QVERIFY(db.createNewDataBase());
    addObjects(db);
}

inline void useEdition(const QString &edition = QStringLiteral("CANopen Corvane"))
{
    QCoreApplication::setApplicationName(edition);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}

inline void setGeneral(const QString &key, const QVariant &value)
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(QStringLiteral("General"));
    settings.setValue(key, value);
}

inline void clearSettings()
{
    QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).clear();
}

// Lets the queued and folded change notifications reach the pages and the
// pages run what they put off (their refresh, a rebuild of the tree):
// returns once no page has any left.
inline void settle()
{
    const auto pending = [] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *page = qobject_cast<BaseMainForm *>(widget);
            if (page && page->hasPendingWork())
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(60000);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!pending())
            return;
        if (deadline.hasExpired())
            QFAIL("a page still has put-off work");
        QTest::qWait(5);
    }
}

// The question every creator of objects asks before it writes over an
// object the line holds.
inline Prompt::Message overwriteBox(quint16 index)
{
    Prompt::Message box = ScriptedPrompt::box(
        QMessageBox::Warning,
        QStringLiteral("The existing index 0x%1 must be overwritten. Proceed?").arg(index, 4, 16, QLatin1Char('0')),
        QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    box.title = QCoreApplication::applicationName();
    return box;
}

} // namespace odfixture

#endif // ODFIXTURE_H
