// The object masks on large lines: one refresh of the PDO mapping mask on
// a line of 5,000 mappable sub-indices (500 objects x 10), and one request
// of the "PDO" service for 512 transmit PDOs, each with the number of
// statements the project database ran for it.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>

#include "objectdatabase.h"
#include "pdomappingmaskform.h"
#include "pdoservicemaskform.h"

// Runs two separate measurements, each on its own database: first a single updateData of the
// mapping mask, then a single saveData of the service mask. Both read the database's statement
// counter before and after the timed call and print the difference, so statements spent on setup
// are left out. The exit code reports whether the service was created.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QTextStream out(stdout);

    constexpr int kObjects = 500;
    constexpr int kSubs = 10;
    constexpr int kPdos = 512;

    ObjectDataBase db;
    if (!db.createNewDataBase())
        return 1;
    QList<ObjectDataBase::IndexEntry> objects;
    QList<ObjectDataBase::SubEntry> subs;
    for (int i = 0; i < kObjects; ++i) {
        ObjectDataBase::IndexEntry object;
        object.line = 0;
        // Gives 0x2000 to 0x21F3 for the 500 objects, clear of the mapping object at 0x1A00.
        object.index = quint16(0x2000 + i);
        object.data.name = QStringLiteral("Object %1").arg(i);
        object.data.objecttype = 9;
        objects.append(object);
        for (int s = 1; s <= kSubs; ++s) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = object.index;
            entry.subIndex = quint8(s);
            entry.data.name = QStringLiteral("Value %1").arg(s);
            entry.data.datatype = 7;
            entry.data.accesstype = QStringLiteral("rw");
            entry.data.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
            subs.append(entry);
        }
    }
    db.addIndicesAndSubIndices(objects, subs);
    ObjectDataBase::INDEX_DATA_T mapping;
    mapping.name = QStringLiteral("TPDO mapping parameter");
    mapping.objecttype = 9;
    db.addIndex(0, 0x1A00, mapping);
    ObjectDataBase::SUBINDEX_DATA_T zero;
    // Sub-index 0 of a mapping object holds the number of mapped entries, so it has to match the
    // two entries added below.
    zero.defaultvalue = QStringLiteral("2");
    db.addSubIndex(0, 0x1A00, 0, zero);
    for (quint8 s = 1; s <= 2; ++s) {
        ObjectDataBase::SUBINDEX_DATA_T entry;
        entry.datatype = 7;
        // A mapping entry packs index, sub-index and bit length into 32 bits. For s = 1 the text
        // is 0x20000120: object 0x2000, sub-index 1, 0x20 = 32 bits. The sub-index is padded to
        // two hex digits, as a shorter one would shift the index. Both entries refer to
        // sub-indices created above.
        entry.defaultvalue = QStringLiteral("0x2000%1").arg(s, 2, 16, QLatin1Char('0')) + QStringLiteral("20");
        db.addSubIndex(0, 0x1A00, s, entry);
    }

    PdoMappingMaskForm mask(PdoMappingMaskForm::TPDO);
    mask.setObjectIndex(0x1A00);
    mask.setNode(0);
    mask.setProjectDatabase(&db);
    QElapsedTimer timer;
    // Read after the mask has been set up, so the difference covers updateData alone.
    quint64 statements = db.objectStatementCount();
    timer.start();
    mask.updateData();
    const qint64 refreshMs = timer.elapsed();
    statements = db.objectStatementCount() - statements;
    out << "mapping mask refresh, " << kObjects * kSubs << " mappable sub-indices ("
        << mask.findChild<QTableWidget *>("tblMappableObjects")->rowCount() << " offered): " << refreshMs << " ms, "
        << statements << " statements\n";

    // A fresh database, so the objects of the first measurement neither take up PDO indices nor
    // add to the object count printed below.
    ObjectDataBase project;
    if (!project.createNewDataBase())
        return 1;
    PDOServiceMaskForm service;
    service.setProjectDatabase(&project);
    service.setNode(0);
    service.setExpertFlag(true);
    service.setCreateServiceFlag(true);
    service.updateData();
    service.findChild<QComboBox *>("cbType")->setCurrentIndex(1);
    service.findChild<QLineEdit *>("edtNumber")->setText(QStringLiteral("1"));
    // A spin box clamps to its range, so the object count in the output is the check that all 512
    // were made.
    service.findChild<QSpinBox *>("spCount")->setValue(kPdos);
    statements = project.objectStatementCount();
    timer.start();
    const bool created = service.saveData();
    const qint64 serviceMs = timer.elapsed();
    statements = project.objectStatementCount() - statements;
    // The range spans the communication parameters (0x1800 to 0x19FF) and the mapping parameters
    // (0x1A00 to 0x1BFF) of 512 transmit PDOs. One object of each kind per PDO gives 1024.
    out << "PDO service, " << kPdos << " transmit PDOs (" << (created ? "created" : "FAILED") << ", "
        << project.getIndices(0, 0x1800, 0x1BFF).size() << " objects): " << serviceMs << " ms, " << statements
        << " statements in the project\n";
    return created ? 0 : 1;
}
