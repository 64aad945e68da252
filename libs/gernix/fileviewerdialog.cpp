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
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <memory>

namespace {

QString viewerTitle(const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        const QString name = path.split(QLatin1Char('/')).last();
        return QStringLiteral("File Viewer - ") + name.split(QLatin1Char('.')).first();
    }
    return QStringLiteral("File Viewer - ") + path;
}

// The characters at which the text view starts a new line (a block of its
// document): the line feed, a carriage return that is not part of \r\n
// (those are made line feeds before), the paragraph separator and the two
// frame marks.
bool isLineEnd(QChar c)
{
    const ushort u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

// The text the viewer shows for the file at path, or the error text when
// it cannot be read. Touches no widget, so that it can run on any thread.
// The name is opened once through the reading layer: only a regular file is
// shown (a link, a FIFO or a device at the name is refused, never followed
// or waited on), and only its first kMaxShownBytes bytes are read, whatever
// size it reports or however long it goes on. Of these, at most
// kMaxShownLines lines are shown, and lines are cut at kMaxLineLength
// characters, so that neither many lines nor a single one can overwhelm
// the text layout. What is left out is said in the first line of the text.
QString shownText(const QString &filePath)
{
    QFile file;
    QString reason;
    QByteArray bytes;
    bool more = false;
    if (!RegularFile::open(filePath, std::numeric_limits<qint64>::max(), file, reason, RegularFile::RefuseLinks)
        || !RegularFile::readPart(file, FileViewerDialog::kMaxShownBytes, bytes, more, reason)) {
        // Where something stands at the name, the reason says what.
        QString text = FileViewerDialog::tr("Error %1 is not readable.").arg(filePath);
        const QFileInfo info(filePath);
        if (info.exists() || info.isSymLink())
            text += QLatin1Char('\n') + reason;
        return text;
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
    bytes.squeeze();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    // The first kMaxShownLines lines, each with its line end.
    bool manyLines = false;
    int lines = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (isLineEnd(text.at(i)) && ++lines == FileViewerDialog::kMaxShownLines) {
            if (i + 1 < text.size() || more) {
                manyLines = true;
                text.truncate(i + 1);
                text.squeeze();
            }
            break;
        }
    }

    bool cut = false;
    QString shown;
    for (int start = 0; start < text.size();) {
        int end = start;
        while (end < text.size() && !isLineEnd(text.at(end)))
            ++end;
        if (end - start > FileViewerDialog::kMaxLineLength) {
            if (!cut)
                shown = text.left(start);
            cut = true;
            shown += text.midRef(start, FileViewerDialog::kMaxLineLength);
            shown += QStringLiteral(" ...");
        } else if (cut) {
            shown += text.midRef(start, end - start);
        }
        if (cut && end < text.size())
            shown += text.at(end);
        start = end + 1;
    }
    if (cut)
        text = shown;
    shown.clear();

    QStringList notes;
    if (manyLines)
        notes << FileViewerDialog::tr("[%1 goes on past %2 lines: only its first %2 lines are shown.]")
                     .arg(filePath)
                     .arg(FileViewerDialog::kMaxShownLines);
    else if (more)
        notes << FileViewerDialog::tr("[%1 goes on past %2 bytes: only the lines within its first %2 bytes are shown.]")
                     .arg(filePath)
                     .arg(FileViewerDialog::kMaxShownBytes);
    if (cut)
        notes << FileViewerDialog::tr("[Lines longer than %1 characters are shown cut off, ending in \" ...\".]")
                     .arg(FileViewerDialog::kMaxLineLength);
    if (!notes.isEmpty())
        text.prepend(notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    return text;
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

    // The view only ever holds the file's text: no edit history to keep.
    ui->txtViewer->setUndoRedoEnabled(false);
    partTimer = new QTimer(this);
    partTimer->setSingleShot(true);
    partTimer->setInterval(0);
    connect(partTimer, &QTimer::timeout, this, &FileViewerDialog::showNextPart);
    // The first load is read as the window opens; its first part is shown
    // at once, the rest as the event loop turns.
    showText(shownText(filePath));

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

    quietTimer = new QTimer(this);
    quietTimer->setSingleShot(true);
    quietTimer->setInterval(kQuietMs);
    connect(quietTimer, &QTimer::timeout, this, &FileViewerDialog::timerElapsed);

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
    // A read in progress is bounded; its text is no longer wanted.
    if (reader) {
        disconnect(reader, nullptr, this, nullptr);
        reader->wait();
        delete reader;
    }
    delete ui;
}

// Replaces the viewer's text by that of a load, which the view takes in
// parts; the highlighter stays attached and colours the new text. A part
// still to be shown of an earlier load is dropped.
void FileViewerDialog::showText(const QString &text)
{
    reloadedText = text;
    shownUpTo = 0;
    showNextPart();
}

// The first part replaces the text (the cursor goes to its start, as after
// any load); each further one is appended in the character format that the
// view gives loaded text, so the parts end as one load of the whole text.
void FileViewerDialog::showNextPart()
{
    const int size = reloadedText.size();
    int end = shownUpTo;
    for (int lines = 0; end < size && lines < kPartLines && end - shownUpTo < kPartChars; ++lines) {
        while (end < size && !isLineEnd(reloadedText.at(end)))
            ++end;
        if (end < size)
            ++end;
    }
    const QString part = reloadedText.mid(shownUpTo, end - shownUpTo);
    if (shownUpTo == 0) {
        ui->txtViewer->setPlainText(part);
    } else {
        QTextCursor cursor(ui->txtViewer->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(part, ui->txtViewer->currentCharFormat());
    }
    shownUpTo = end;
    if (shownUpTo < size) {
        partTimer->start();
        return;
    }
    reloadedText.clear();
    reloadedText.squeeze();
    shownUpTo = 0;
    emit fileShown();
}

// Sets the size for every later load and gives it to the text shown now.
void FileViewerDialog::setTextSize(double pointSize)
{
    ui->txtViewer->setFontPointSize(pointSize);
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    QTextCursor all(ui->txtViewer->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
}

bool FileViewerDialog::isLoading() const
{
    return reader || shownUpTo > 0;
}

void FileViewerDialog::fileModified(const QString &)
{
    quietTimer->start();
}

void FileViewerDialog::timerElapsed()
{
    // A file replaced by rename (the usual way of saving safely) is a new
    // file to the watcher, which has dropped the old one: watch it again.
    if (fileWatcher && !filePath.startsWith(QLatin1Char(':')) && !fileWatcher->files().contains(filePath)
        && QFileInfo::exists(filePath))
        fileWatcher->addPath(filePath);
    if (reader) {
        readAgain = true;
        return;
    }
    auto text = std::make_shared<QString>();
    const QString path = filePath;
    reader = QThread::create([path, text]() { *text = shownText(path); });
    connect(reader, &QThread::finished, this, [this, text]() {
        reader->deleteLater();
        reader = nullptr;
        showText(*text);
        if (readAgain) {
            readAgain = false;
            timerElapsed();
        }
    });
    reader->start();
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
