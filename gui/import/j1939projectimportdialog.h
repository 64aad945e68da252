#ifndef J1939PROJECTIMPORTDIALOG_H
#define J1939PROJECTIMPORTDIALOG_H

// The desktop program's window for taking J1939 parameter groups, each with
// its SPNs, from another file into the current line of the project, in two
// steps. Read: the file (another project's line, a Digital Annex table as
// CSV or XLSX, an XML PGN database, a DBC file or a PGN/SPN text
// documentation file) is read by its importer, on the importer's worker
// thread, into line 255 of the dialog's own staging database, and the list
// shows the staged groups of the read direction, those the current line
// already has in that direction in red. Import: the selected groups are
// copied into the current line under the chosen direction and SPN
// implementation kind.
//
// The dialog is modeless and deletes itself when closed.

#include <QDialog>
#include <QPointer>

class ObjectDataBase;
class QCloseEvent;
class QProgressDialog;
class StagingImport;

namespace Ui {
class J1939ProjectImportDialog;
}

class J1939ProjectImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit J1939ProjectImportDialog(QWidget *parent = nullptr);
    ~J1939ProjectImportDialog() override;

    // Both false for a null database (the stored one stays).
    bool setProjectDatabase(ObjectDataBase *database);
    bool setAdditionalDatabase(ObjectDataBase *database);
    bool setCurrentLine(quint8 line);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(quint8 progress);
    void on_cbTypes_activated(int index);
    void on_leFilter_textChanged(const QString &text);
    void importErrorHandler(QString errorString);

private:
    // Source line and type choice for the kind of file at path.
    void configureSourceOptions(const QString &path);

    Ui::J1939ProjectImportDialog *ui;
    QPointer<QProgressDialog> mProgressWindow;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mAdditionalDatabase;
    quint8 mCurrentLine = 0;
    quint8 mReadDirection = 0;
    StagingImport *mStaging = nullptr;
};

#endif // J1939PROJECTIMPORTDIALOG_H
