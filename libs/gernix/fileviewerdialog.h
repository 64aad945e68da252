#ifndef FILEVIEWERDIALOG_H
#define FILEVIEWERDIALOG_H

#include "gernix_global.h"

#include <QDialog>
#include <QPointer>

class QFileSystemWatcher;
class Ui_FileViewerDialog;

// Read-only viewer for one text file: colours it by its suffix, reloads it
// when it changes on disk, and offers font steps, a search bar and the
// file's folder. The dialog deletes itself when it is closed.
class GERNIX_EXPORT FileViewerDialog : public QDialog
{
    Q_OBJECT

public:
    // The most of a file that is read and shown, and the longest line
    // shown whole; what lies beyond is left out with a word at the top.
    static constexpr qint64 kMaxShownBytes = qint64(8) << 20;
    static constexpr int kMaxLineLength = 10000;

    FileViewerDialog(const QString &filePath, QWidget *parent = nullptr);
    ~FileViewerDialog() override;

    void setTextSize(double pointSize);

public slots:
    void fileModified(const QString &filePath);
    void timerElapsed();

private slots:
    void on_actionIncreaseFontSize_triggered();
    void on_actionDescreaseFontSize_triggered();
    void on_actionOpenSearchDialog_triggered();
    void on_edtSearchLine_textChanged(const QString &arg1);
    void on_edtSearchLine_returnPressed();
    void findNext();
    void findBackwards();
    void on_pushButton_clicked();

private:
    void loadFile();
    void changeFontSize(int step);

    Ui_FileViewerDialog *ui;
    QPointer<QFileSystemWatcher> fileWatcher;
    QString filePath;
    QString searchText;
};

#endif // FILEVIEWERDIALOG_H
