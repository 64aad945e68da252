#include "fileviewerdialog.h"
#include "ui_fileviewerdialog.h"

#include "highlighters.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QShortcut>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

const int reloadDelayMs = 700;

QString viewerTitle(const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        const QString name = path.split(QLatin1Char('/')).last();
        return QStringLiteral("File Viewer - ") + name.split(QLatin1Char('.')).first();
    }
    return QStringLiteral("File Viewer - ") + path;
}

} // namespace

FileViewerDialog::FileViewerDialog(const QString &path, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_FileViewerDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    filePath = path;
    searchText = QString();

    setWindowTitle(viewerTitle(filePath));
    loadFile();

    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    const QString suffix = QFileInfo(filePath).completeSuffix();
    QSyntaxHighlighter *highlighter = nullptr;
    QTextDocument *document = ui->txtViewer->document();
    if (suffix == QLatin1String("c") || suffix == QLatin1String("h"))
        highlighter = new AnsiCHighlighter(document);
    else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
        highlighter = new EdsHighlighter(document);
    else if (suffix == QLatin1String("txt"))
        highlighter = new PlcHighlighter(document);
    else if (suffix == QLatin1String("xml"))
        highlighter = new XMLHighlighter(document);
    else if (suffix == QLatin1String("dbc"))
        highlighter = new DBCHighlighter(document);
    if (highlighter)
        QCoreApplication::processEvents();

    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();

    fileWatcher = new QFileSystemWatcher(this);
    if (!filePath.startsWith(QLatin1Char(':')))
        fileWatcher->addPath(filePath);
    connect(fileWatcher.data(), &QFileSystemWatcher::fileChanged, this, &FileViewerDialog::fileModified);

    const struct
    {
        const char *key;
        const char *comment;
        void (FileViewerDialog::*slot)();
    } shortcuts[] = {
        {"Ctrl++", "Increase font size",
         &FileViewerDialog::on_actionIncreaseFontSize_triggered},
        {"Ctrl+-", "Decrease font size",
         &FileViewerDialog::on_actionDescreaseFontSize_triggered},
        {"/", "Find dialog",
         &FileViewerDialog::on_actionOpenSearchDialog_triggered},
        {"n", "Find next", &FileViewerDialog::findNext},
        {"b", "Find previous",
         &FileViewerDialog::findBackwards},
    };
    for (const auto &entry : shortcuts) {
        auto *shortcut = new QShortcut(QKeySequence(tr(entry.key, entry.comment), QKeySequence::NativeText),
                                       ui->txtViewer, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, entry.slot);
    }

    ui->frSearchAndButton->hide();
}

FileViewerDialog::~FileViewerDialog()
{
    delete ui;
}

// Shows the whole file as plain text, or the error text when it cannot be
// read; used for the first load and for every reload.
void FileViewerDialog::loadFile()
{
    QFile file(filePath);
    if (!QFileInfo(filePath).isReadable() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ui->txtViewer->setPlainText(tr("Error %1 is not readable.").arg(filePath));
        return;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    ui->txtViewer->setPlainText(stream.readAll());
    file.close();
}

void FileViewerDialog::setTextSize(double pointSize)
{
    ui->txtViewer->setFontPointSize(pointSize);
    timerElapsed();
}

void FileViewerDialog::fileModified(const QString &)
{
    QTimer::singleShot(reloadDelayMs, this, &FileViewerDialog::timerElapsed);
}

void FileViewerDialog::timerElapsed()
{
    // A file replaced by rename (the usual way of saving safely) is a new
    // file to the watcher, which has dropped the old one: watch it again.
    if (fileWatcher && !filePath.startsWith(QLatin1Char(':')) && !fileWatcher->files().contains(filePath)
        && QFileInfo::exists(filePath))
        fileWatcher->addPath(filePath);
    loadFile();
}

void FileViewerDialog::changeFontSize(int step)
{
    QFont font = ui->txtViewer->font();
    font.setPointSize(font.pointSize() + step);
    ui->txtViewer->setFont(font);
}

void FileViewerDialog::on_actionIncreaseFontSize_triggered()
{
    changeFontSize(2);
}

void FileViewerDialog::on_actionDescreaseFontSize_triggered()
{
    changeFontSize(-1);
}

void FileViewerDialog::on_actionOpenSearchDialog_triggered()
{
    ui->frSearchAndButton->show();
    ui->edtSearchLine->setFocus(Qt::OtherFocusReason);
}

void FileViewerDialog::on_edtSearchLine_textChanged(const QString &arg1)
{
    searchText = arg1;
    findNext();
}

void FileViewerDialog::on_edtSearchLine_returnPressed()
{
    ui->frSearchAndButton->hide();
}

void FileViewerDialog::findNext()
{
    ui->txtViewer->find(searchText);
}

void FileViewerDialog::findBackwards()
{
    ui->txtViewer->find(searchText, QTextDocument::FindBackward);
}

void FileViewerDialog::on_pushButton_clicked()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).path()));
}
