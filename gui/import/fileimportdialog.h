#ifndef FILEIMPORTDIALOG_H
#define FILEIMPORTDIALOG_H

// The desktop program's window for bringing CANopen objects from a file
// into the current line of the project, in two steps. Read: one file or
// built-in source is read by its importer, on the importer's worker
// thread, into the staging line 255 of the additional database, and the
// list shows every staged object, those the current line already has in
// red. Import: the selected objects are copied into the current line,
// moved by the index offset, given the chosen implementation kind, cut to
// the highest sub-index, with sub-index 0 brought up to date and the
// assistant's attributes removed; then the copy and delete lines of a CSV
// source and, on request, the file and device information of an EDS or
// DCF file are applied. The result names each variable whose derived name
// is not the one its texts give, with old and new name, and what the model
// check will refuse of the imported objects.
//
// The dialog is modeless and deletes itself when closed.

#include "importedobject.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class BaseDataImporter;
class ObjectDataBase;
class QCloseEvent;
class QProgressDialog;

namespace Ui {
class FileImportDialog;
}

class FileImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FileImportDialog(QWidget *parent = nullptr);
    ~FileImportDialog() override;

    // Both false for a null database (the stored one stays).
    bool setProjectDatabase(ObjectDataBase *database);
    bool setAdditionalDatabase(ObjectDataBase *database);
    bool setCurrentLine(quint8 line);

    // The implementation kinds of an imported object: the "Managed
    // Variables" and the "Application Variables" choice.
    void convertImplementationToManagedVar(quint8 line, quint16 index);
    void convertImplementationToApplicationVar(quint8 line, quint16 index);
    // The "keep as in source" choice: the kinds stay; a variable name stays
    // where the model check takes it and no other variable of the project
    // holds it, else it is derived as the other choices derive it. The
    // renames of these two choices are said with the Import's result.
    void keepImplementation(quint8 line, quint16 index);
    void updateSub0Values(quint8 line, quint16 index);
    // Clears what the EnergyBus assistant leaves on an object of the
    // current line: device class, firmware flag and, on every sub-index,
    // the changed-by-user flag and the assistant source.
    void removeWizardAttributes(quint16 index);
    bool isSub0Changeable(quint16 index) const;

protected:
    void closeEvent(QCloseEvent *event) override;

public slots:
    void setExpertMode(bool expertModeActive);

private slots:
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(quint8 progress);
    void on_edtFilePath_textChanged(const QString &arg1);
    void checkProgressNeeded();
    void importErrorString(QString errorString);
    void on_cbQVXP_currentIndexChanged(int index);

private:
    // Option box and source-line widgets for the kind of source at path.
    void configureSourceOptions(const QString &path);
    // The implementation choice is offered only where Import applies it:
    // not for a project source whose own kinds are taken.
    void updateImplementationChoice();
    // What Import says of the object it copied from source to target: the
    // names the derivations changed (those of the Read and of the Import)
    // and what the model check will refuse of it.
    void noteImported(quint16 source, quint16 target, int fallbacksBefore);
    // Carries out the copy and delete lines of the last Read's CSV file in
    // the current line, on the objects as moved by the index offset.
    void applyCsvLists(quint16 offset);
    // Waits for the importer's thread to end and releases the importer.
    void releaseImporter();
    // The variable names of a line of the project, read when first asked
    // for that line after an Import began; derived names are added.
    ImportedObject::VariableNames &variableNames(quint8 line);

    Ui::FileImportDialog *ui;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    quint8 mCurrentLine = 0;
    bool mExpertMode = false;
    ImportedObject::VariableNames mVariableNames;
    int mVariableNamesLine = -1;
    // The objects an Import is copying (holders of VariableNames): the
    // names they bring are checked as they are taken, not held beforehand.
    QSet<QString> mImportedObjects;
    // The variables the naming of the copied objects renamed, said with
    // the Import's result, and what the model check will refuse of them.
    QList<ImportedObject::Renamed> mRenamed;
    QStringList mRefusals;
    // The names the last Read's importer derived in the staging line that
    // are not the ones meant.
    QList<ImportedObject::VariableNames::Fallback> mStagedFallbacks;
    // The index range of the last Read: only staged objects inside it are
    // listed.
    quint32 mReadStart = 0x1000;
    quint32 mReadEnd = 0xFFFF;
    // The importer of the last Read, owned by the dialog.
    BaseDataImporter *mImporter = nullptr;
    // A Read has started and its end has not arrived yet.
    bool mReading = false;
    QPointer<QProgressDialog> mProgressWindow;
};

#endif // FILEIMPORTDIALOG_H
