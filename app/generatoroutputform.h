#ifndef GENERATOROUTPUTFORM_H
#define GENERATOROUTPUTFORM_H

#include <QMap>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QTextBrowser;
class QTextBlock;
class QTextCursor;
class QUrl;
class QVBoxLayout;

// One message for the page: its text and, for a message with a time
// stamp, when it was printed (ms since the epoch; -1 for a line shown
// unchanged).
struct OutputLine
{
    QString text;
    qint64 printedMs = -1;
};

// The "Generator Output" page: the messages of generation runs, each with
// its date and time, the messages of the model check indented, references
// to objects and sub-objects linked to the object dictionary and a few
// setting names linked to the settings search.
class QIODevice;

class GeneratorOutputForm : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratorOutputForm(QWidget *parent = nullptr);
    ~GeneratorOutputForm() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // One message unchanged, without time stamp and links.
    void appendLoggingPassTime(QString text);
    // Several messages in one edit of the view, each as appendLogging (with
    // the time it was printed) or appendLoggingPassTime would show it.
    void appendLines(const QVector<OutputLine> &lines);
    // The plain text of the paragraphs from the given one on; the number of
    // paragraphs tells where the next message will start.
    QString getLoggingFrom(int paragraph) const;
    // Writes what getLoggingFrom gives, in UTF-8, a part at a time, so the
    // page's text is not copied whole; false when a part was not written.
    bool writeLoggingFrom(int paragraph, QIODevice &device) const;
    int paragraphCount() const;

signals:
    void gotoObject(quint8 line, quint16 index);
    void goToSubobj(quint8 line, quint16 index, quint8 subindex);
    void searchRequest(QString searchString);

public slots:
    void clearLogging();
    void appendLogging(QString loggingString);
    QString getLogging();

private slots:
    void handleGotoRequest();
    // Shows the last line as the latest batch asks (see appendLines).
    void followLastLine();
    void on_tbLogging_customContextMenuRequested(const QPoint &pos);
    void on_tbLogging_anchorClicked(const QUrl &url);

private:
    void fillStringLinkMap();
    int checkForLineChange(QString text, bool &changed);
    quint8 getTextIndentation(QString text);
    // The paragraph of the cursor: its line spacing and first-line indent.
    void setBlockIndenation(QTextCursor &cursor, quint8 indentation);
    void addLinksToLoggingString(QString &text);
    // One new paragraph at the end, as QTextEdit::append makes it: the
    // paragraph and character format of the view's cursor, rich text when
    // the text looks like it. A stamped message is appended with the view's
    // cursor at the start of the text, anything else with it at the end
    // (where the cursor keeps its character format over a sequence of such
    // paragraphs). plainWithLinks: the text is a plain message with the
    // page's links, which are then set without the rich-text reader. The
    // paragraph gets the indentation (setBlockIndenation) unless it is -1.
    void appendParagraph(QTextCursor &end, const QString &text, bool stamped, bool plainWithLinks,
                         int indentation);
    static bool isPlainText(const QString &text);
    bool insertLinkedText(QTextCursor &end, const QString &text);
    void learnLinkFormats(const QTextBlock &block, int from);

    QVBoxLayout *verticalLayout = nullptr;
    QTextBrowser *tbLogging = nullptr;
    QMap<QString, QString> mStringLinkMap;
    // The line whose model check the latest messages belong to; -1 after a
    // banner without a readable number. Lines go up to 239.
    int mCurrentLine = 0;
    bool mInModelCheck = false;
    // The character format the view's cursor keeps over a sequence of
    // unchanged lines (a stamped message moves the cursor and drops it).
    QTextCharFormat mPassTimeFormat;
    bool mPassTimeFormatKept = false;
    // The formats at the start of the text, for the batch going in.
    QTextBlockFormat mStartBlockFormat;
    QTextCharFormat mStartCharFormat;
    bool mStartFormatsKnown = false;
    QTextCharFormat mLinkTextFormat;
    QTextCharFormat mLinkFormat;
    bool mLinkFormatsKnown = false;
    enum Follow { FollowNone, FollowBottom, FollowCursor } mFollow = FollowNone;
    QTimer mFollowTimer;
};

#endif // GENERATOROUTPUTFORM_H
