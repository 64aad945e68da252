#ifndef DEBUGCONSOLEDIALOG_H
#define DEBUGCONSOLEDIALOG_H

#include <QDialog>
#include <QPointer>

class ObjectDataBase;
class QFrame;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// A console for diagnosing the program: runs SQL statements typed by hand
// against the open project and keeps a log, which is carried from run to
// run in a file of the per-user data folder.
class DebugConsoleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DebugConsoleDialog(QWidget *parent = nullptr);
    ~DebugConsoleDialog() override;

    void setDatabase(ObjectDataBase *database);
    void addText(QString text);
    // Where the log is kept.
    static QString logFilePath();

private slots:
    void on_pushButton_clicked();

private:
    void loadLog();
    void saveLog();

    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnA = nullptr;
    QPushButton *btnB = nullptr;
    QFrame *line = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPlainTextEdit *plainTextEdit_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPointer<ObjectDataBase> mDatabase;
};

#endif // DEBUGCONSOLEDIALOG_H
