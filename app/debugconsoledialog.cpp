/*
 * Keeps a log in the upper text box and runs the SQL typed into the lower one against the current
 * database, adding the statement, its outcome and its result lines to the log. The constructor
 * reads the kept log into the view and the destructor writes the view back, so in between new
 * lines exist only in the text box. setDatabase has to come before a statement can run; without a
 * database the button does nothing.
 */
#include "debugconsoledialog.h"

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTextStream>
#include <QVBoxLayout>

DebugConsoleDialog::DebugConsoleDialog(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DebugConsoleDialog"));
    resize(842, 555);
    setWindowTitle(tr("Debug Window"));

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btnA = new QPushButton(tr("A"), this);
    btnA->setObjectName(QStringLiteral("btnA"));
    btnB = new QPushButton(tr("B"), this);
    btnB->setObjectName(QStringLiteral("btnB"));
    horizontalLayout->addWidget(btnA);
    horizontalLayout->addWidget(btnB);
    verticalLayout_2->addLayout(horizontalLayout);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout_2->addWidget(line);

    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    verticalLayout_2->addWidget(plainTextEdit);

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    plainTextEdit_2 = new QPlainTextEdit(this);
    plainTextEdit_2->setObjectName(QStringLiteral("plainTextEdit_2"));
    horizontalLayout_2->addWidget(plainTextEdit_2);
    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    pushButton = new QPushButton(tr("SQL command"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_2 = new QPushButton(tr("Script cmd"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    verticalLayout->addWidget(pushButton);
    verticalLayout->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout->addWidget(pushButton_2);
    horizontalLayout_2->addLayout(verticalLayout);
    verticalLayout_2->addLayout(horizontalLayout_2);

    // Binds on_pushButton_clicked to the button whose object name is pushButton. The names must be
    // set by now, and a renamed one loses its slot without a compile error.
    QMetaObject::connectSlotsByName(this);
    loadLog();
}

DebugConsoleDialog::~DebugConsoleDialog()
{
    // The base class deletes the child widgets only after this body, so the text can still be read
    // here.
    saveLog();
}

QString DebugConsoleDialog::logFilePath()
{
    // The folder depends on the organization and application names; if these changed while a
    // dialog is open, load and save would use different files.
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/qvxdebug.txt");
}

void DebugConsoleDialog::loadLog()
{
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray content = file.readAll();
    // Only the part before the first zero byte is shown: of ab, zero, cd the view gets ab, and the
    // next successful save keeps just that.
    const int zero = content.indexOf('\0');
    if (zero >= 0)
        content.truncate(zero);
    plainTextEdit->setPlainText(QString::fromUtf8(content));
    // New lines follow the kept log.
    plainTextEdit->moveCursor(QTextCursor::End);
}

void DebugConsoleDialog::saveLog()
{
    // The log is written in UTF-8, the encoding it is read back in; the
    // folder may not exist before the first run.
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text goes to a temporary file that replaces the old log in commit, so a failed write
    // leaves the old log in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(plainTextEdit->toPlainText().toUtf8());
    file.commit();
}

void DebugConsoleDialog::setDatabase(ObjectDataBase *database)
{
    // Not owned: the guarded pointer turns null once the database is destroyed, which the click
    // handler checks.
    mDatabase = database;
    addText(QStringLiteral("new DB set"));
}

void DebugConsoleDialog::addText(QString text)
{
    plainTextEdit->insertPlainText(text + QLatin1Char('\n'));
}

void DebugConsoleDialog::on_pushButton_clicked()
{
    const QString statement = plainTextEdit_2->toPlainText();
    if (!mDatabase)
        return;
    bool readOnly = false;
    const bool ok = mDatabase->executeSql(statement, QVariantList(), &readOnly);
    // arg works on the short literal alone, so a %1 inside the statement stays as typed. A
    // successful DELETE FROM t is logged as DELETE FROM t 1.
    addText(statement + QStringLiteral(" %1").arg(ok ? 1 : 0));
    for (const QString &resultLine : mDatabase->mSqlResult)
        addText(resultLine);
    // Only a statement that SQLite judges read-only leaves the project as it
    // was. Any other may have changed it, also where no row count shows it
    // (a schema statement) or where it failed half way (the working copy
    // keeps no journal to undo it).
    if (!ok || !readOnly)
        mDatabase->noteUncountedChange();
}
