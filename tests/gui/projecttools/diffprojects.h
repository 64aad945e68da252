#ifndef DIFFPROJECTS_H
#define DIFFPROJECTS_H

// Two small projects for the comparison tests, built through the project's
// own API. On line 0:
//   0x1000  the same in both
//   0x1018  a RECORD in both; sub-index 1 differs in its data type only,
//           sub-index 2 in its default value (changed by the user in B),
//           sub-index 3 in its lower limit written once in hexadecimal and
//           once in decimal ("0x10" and "16")
//   0x2000  only in A, two sub-indices
//   0x2100  only in B, one sub-index
// A also has line 40 with object 0x2200, which B lacks.

#include "objectdatabase.h"

#include <QString>
#include <QtTest>

namespace DiffProjects {

inline ObjectDataBase::SUBINDEX_DATA_T entry(const QString &name, quint16 datatype, const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = datatype;
    sub.defaultvalue = value;
    return sub;
}

inline void addObject(ObjectDataBase *db, quint8 line, quint16 index, const QString &name, qint32 objectType,
                      const QList<ObjectDataBase::SUBINDEX_DATA_T> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = objectType;
    object.datatype = objectType == 9 ? 0 : subs.value(0).datatype;
    QVERIFY(db->addIndex(line, index, object));
    for (int s = 0; s < subs.size(); ++s)
        QVERIFY(db->addSubIndex(line, index, quint8(s), subs.at(s)));
}

// A new project with line 0 (and line 40 for A), filled as listed above.
inline void build(ObjectDataBase *db, bool isA)
{
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(0, ObjectDataBase::NODE_DATA_T()));
    addObject(db, 0, 0x1000, QStringLiteral("Device type"), 7,
              {entry(QStringLiteral("Device type"), 7, QStringLiteral("0x191"))});

    ObjectDataBase::SUBINDEX_DATA_T vendor = entry(QStringLiteral("Vendor-ID"), isA ? 7 : 4, QStringLiteral("0x100"));
    ObjectDataBase::SUBINDEX_DATA_T product = entry(QStringLiteral("Product code"), 7, isA ? QStringLiteral("1") : QStringLiteral("2"));
    product.changedbyuser = !isA;
    ObjectDataBase::SUBINDEX_DATA_T revision = entry(QStringLiteral("Revision number"), 7, QStringLiteral("3"));
    revision.lowlimit = isA ? QStringLiteral("0x10") : QStringLiteral("16");
    addObject(db, 0, 0x1018, QStringLiteral("Identity object"), 9,
              {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("3")), vendor, product, revision});

    if (isA) {
        addObject(db, 0, 0x2000, QStringLiteral("Motor"), 9,
                  {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1")),
                   entry(QStringLiteral("Speed"), 6, QStringLiteral("0"))});
        QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
        addObject(db, 40, 0x2200, QStringLiteral("Valve"), 7, {entry(QStringLiteral("Valve"), 5, QStringLiteral("0"))});
    } else {
        addObject(db, 0, 0x2100, QStringLiteral("Gear ratio"), 7,
                  {entry(QStringLiteral("Gear ratio"), 6, QStringLiteral("4"))});
    }
}

// Saves A or B as a project file at path.
inline void save(const QString &path, bool isA)
{
    ObjectDataBase db;
    build(&db, isA);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(db.saveDataBase(path));
}

// The texts of the CANopen tree for A against B on line 0, objects with
// their sub-indices below them, ascending.
inline QStringList expectedTree()
{
    return {QStringLiteral("0x1000 - Device type"),
            QStringLiteral("  0 - Device type"),
            QStringLiteral("0x1018 - Identity object - different"),
            QStringLiteral("  0 - Highest sub-index supported"),
            QStringLiteral("  1 - Vendor-ID - different"),
            QStringLiteral("  2 - Product code - different"),
            QStringLiteral("  3 - Revision number - different"),
            QStringLiteral("0x2000 - Motor - current"),
            QStringLiteral("  0 - Highest sub-index supported - current"),
            QStringLiteral("  1 - Speed - current"),
            QStringLiteral("0x2100 - Gear ratio - other"),
            QStringLiteral("  0 - Gear ratio - other")};
}

// 0x1018 with three sub-indices, 0x2000 with two, 0x2100 with one.
constexpr int ExpectedDifferences = 1 + 3 + 1 + 2 + 1 + 1;

inline QStringList treeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *object = tree->topLevelItem(i);
        texts << object->text(0);
        for (int c = 0; c < object->childCount(); ++c)
            texts << QStringLiteral("  ") + object->child(c)->text(0);
    }
    return texts;
}

} // namespace DiffProjects

#endif // DIFFPROJECTS_H
