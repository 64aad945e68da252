#ifndef STAGINGIMPORT_H
#define STAGINGIMPORT_H

// What the parameter-group and CAN identifier import dialogs share: the
// staging database of the dialog, whose line 255 each Read fills, the
// importer of the last Read, and the rules for telling the kinds of file
// apart.
//
// The staging database belongs to the dialog, not to the program: the
// additional database's line 255 holds the reference objects that new
// CANopen lines and the sub-index editor take, and a Read empties the line
// it stages into. The database is made on the first Read and goes with the
// dialog, after the importer, which may still be writing into it.

#include "basedataimporter.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;
class QDialog;
class QProgressDialog;

class StagingImport : public QObject
{
    Q_OBJECT

public:
    static constexpr quint8 StagingLine = 255;

    explicit StagingImport(QObject *parent);
    ~StagingImport() override;

    // The staging database with line 255 deleted and added again (made on
    // the first call); null when it cannot be made.
    ObjectDataBase *resetStagingLine();
    // Null before the first Read.
    ObjectDataBase *database() const { return mDatabase; }

    // Keeps the importer of a Read (owned from now on).
    void keep(BaseDataImporter *importer);
    BaseDataImporter *importer() const { return mImporter; }
    // Waits for the kept importer's thread to end and releases the importer.
    void releaseImporter();
    // Releases the importer, then the staging database.
    void release();

    // A project file or its backup: the name ends in ".qvxp" or ".qvxp.bak",
    // in any letter case.
    static bool isProjectFile(const QString &path);
    // A PGN/SPN text documentation file: the last suffix is "txt" in any
    // letter case and the name up to its first dot holds "doc".
    static bool isDocumentationFile(const QString &path);
    // The file's last suffix in lower case.
    static QString lastSuffix(const QString &path);
    // A number with C base prefixes ("0x", leading 0); 0 for no number.
    static quint32 cNumber(const QString &text);

    // The busy indicator shown while a workbook is read, with text on its
    // bar: a child of the dialog, hidden until shown.
    static QProgressDialog *createProgressWindow(QDialog *dialog, const QString &text);

private:
    ObjectDataBase *mDatabase = nullptr;
    QPointer<BaseDataImporter> mImporter;
};

#endif // STAGINGIMPORT_H
