#ifndef FILEVIEWERDIALOG_H
#define FILEVIEWERDIALOG_H

#include "gernix_global.h"

#include <QDialog>
#include <QPointer>

class QFileSystemWatcher;
class QThread;
class QTimer;
class Ui_FileViewerDialog;

// Read-only viewer for one text file: colours it by its suffix, reloads it
// when it changes on disk, and offers font steps, a search bar and the
// file's folder. The dialog deletes itself when it is closed.
//
// A load hands the text to the view in parts, one per turn of the event
// loop, so that the window keeps answering while a large file is laid out
// and coloured. A reload waits until the file has been quiet for a moment
// (a burst of changes, as another program writing the file in parts gives,
// is one reload) and reads the file on a thread of its own.
class GERNIX_EXPORT FileViewerDialog : public QDialog
{
    Q_OBJECT

public:
    // The most of a file that is read and shown, the most lines shown, and
    // the longest line shown whole; what lies beyond is left out with a
    // word at the top.
    static constexpr qint64 kMaxShownBytes = qint64(8) << 20;
    static constexpr int kMaxShownLines = 100000;
    static constexpr int kMaxLineLength = 10000;
    // How long the file must stay unchanged before it is reloaded.
    static constexpr int kQuietMs = 700;
    // The most lines and (but for the last line) characters that a load
    // gives the view in one turn of the event loop.
    static constexpr int kPartLines = 2000;
    static constexpr int kPartChars = 1 << 16;

    FileViewerDialog(const QString &filePath, QWidget *parent = nullptr);
    ~FileViewerDialog() override;

    void setTextSize(double pointSize);
    // Whether a load is still being read or handed to the view.
    bool isLoading() const;

signals:
    // The viewer's text has been replaced whole by a load of the file.
    void fileShown();

public slots:
    // (Re)starts the wait for the file to become quiet.
    void fileModified(const QString &filePath);
    // Reloads the file now: reads it off the GUI thread, then replaces the
    // text shown in parts.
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
    void showText(const QString &text);
    void showNextPart();
    void changeFontSize(int step);

    Ui_FileViewerDialog *ui;
    QPointer<QFileSystemWatcher> fileWatcher;
    QString filePath;
    QString searchText;
    QTimer *quietTimer = nullptr;
    QThread *reader = nullptr; // the reload being read, if any
    bool readAgain = false;    // a reload was asked for while one was read
    QTimer *partTimer = nullptr;
    QString reloadedText; // the text of the last reload, while it is handed on
    int shownUpTo = 0;    // how much of it the view holds
};

#endif // FILEVIEWERDIALOG_H
