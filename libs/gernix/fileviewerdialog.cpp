#include "fileviewerdialog.h"
#include "ui_fileviewerdialog.h"

#include "highlighters.h"
#include "regularfile.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QShortcut>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

#include <limits>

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

// Shows the file as plain text, or the error text when it cannot be read;
// used for the first load and for every reload. The name is opened once
// through the reading layer: only a regular file is shown (a link, a FIFO or
// a device at the name is refused, never followed or waited on), and only
// its first kMaxShownBytes bytes are read, whatever size it reports or
// however long it goes on. Lines are cut at kMaxLineLength characters, so
// that no single line can overwhelm the text layout. What is left out is
// said in the first line of the text.
void FileViewerDialog::loadFile()
{
    QFile file;
    QString reason;
    QByteArray bytes;
    bool more = false;
    if (!RegularFile::open(filePath, std::numeric_limits<qint64>::max(), file, reason, RegularFile::RefuseLinks)
        || !RegularFile::readPart(file, kMaxShownBytes, bytes, more, reason)) {
        // Where something stands at the name, the reason says what.
        QString text = tr("Error %1 is not readable.").arg(filePath);
        const QFileInfo info(filePath);
        if (info.exists() || info.isSymLink())
            text += QLatin1Char('\n') + reason;
        ui->txtViewer->setPlainText(text);
        return;
    }
    file.close();
    // A part ends with its last whole line.
    if (more) {
        const int lastLineEnd = bytes.lastIndexOf('\n');
        if (lastLineEnd >= 0)
            bytes.truncate(lastLineEnd + 1);
    }
    // UTF-8 (a byte-order mark is dropped), line ends as text mode reads them.
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes);
    bytes.clear();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    bool cut = false;
    QString shown;
    for (int start = 0; start < text.size();) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > kMaxLineLength) {
            if (!cut)
                shown = text.left(start);
            cut = true;
            shown += text.midRef(start, kMaxLineLength);
            shown += QStringLiteral(" ...");
        } else if (cut) {
            shown += text.midRef(start, end - start);
        }
        if (cut && end < text.size())
            shown += QLatin1Char('\n');
        start = end + 1;
    }
    if (cut)
        text = shown;
    shown.clear();

    QStringList notes;
    if (more)
        notes << tr("[%1 goes on past %2 bytes: only the lines within its first %2 bytes are shown.]")
                     .arg(filePath)
                     .arg(kMaxShownBytes);
    if (cut)
        notes << tr("[Lines longer than %1 characters are shown cut off, ending in \" ...\".]").arg(kMaxLineLength);
    if (!notes.isEmpty())
        text.prepend(notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    ui->txtViewer->setPlainText(text);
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
