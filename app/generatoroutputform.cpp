/*
 * Shows messages in a read-only browser and turns object references and setting names into links,
 * whose clicks leave as signals. Single messages go through the browser's own append; batches go
 * through appendLines, which writes with a separate cursor in one edit block and has to give the
 * same look. Both ways first pass each message to getTextIndentation, which tracks the current
 * line and whether a model check is running, so messages must arrive in the order they were
 * printed. The link text is built from that current line. Scrolling after batches is held back by
 * a timer that appendLines and followLastLine share.
 */
#include "generatoroutputform.h"

#include <QIODevice>

#include "prompt.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QRegExp>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both banners are searched for as substrings by getTextIndentation, so their wording must match
// the printed text exactly or the indentation does not switch.
const QString CheckStarted = QStringLiteral("Check of model consistency started");
const QString CheckFinished = QStringLiteral("Check of model consistency finished");
constexpr quint8 CheckIndentation = 20;
constexpr int FollowIntervalMs = 50;

} // namespace

GeneratorOutputForm::GeneratorOutputForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GeneratorOutputForm"));
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("GeneratorOutputForm", "Form"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tbLogging = new QTextBrowser(this);
    tbLogging->setObjectName(QStringLiteral("tbLogging"));
    tbLogging->setReadOnly(true);
    tbLogging->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
    // Otherwise the browser would try to load a clicked link as a new page in place of the log;
    // anchorClicked is emitted either way.
    tbLogging->setOpenLinks(false);
    tbLogging->setProperty("tabStopWidth", 40);
    tbLogging->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalLayout->addWidget(tbLogging);

    // Connects the two on_tbLogging slots through the object name set above.
    QMetaObject::connectSlotsByName(this);
    fillStringLinkMap();

    mFollowTimer.setSingleShot(true);
    mFollowTimer.setInterval(FollowIntervalMs);
    connect(&mFollowTimer, &QTimer::timeout, this, &GeneratorOutputForm::followLastLine);
}

GeneratorOutputForm::~GeneratorOutputForm() = default;

void GeneratorOutputForm::fillStringLinkMap()
{
    // The key is the wording looked for in a message, the value the search text its link carries.
    // The two differ where the message words a setting differently.
    mStringLinkMap.insert(QStringLiteral("Limit Check"), QStringLiteral("Limit Check"));
    mStringLinkMap.insert(QStringLiteral("Node-Id"), QStringLiteral("Node-Id"));
    mStringLinkMap.insert(QStringLiteral("The manufacturer ID"), QStringLiteral("Manufacturer Code"));
    mStringLinkMap.insert(QStringLiteral("bitwise mapping"), QStringLiteral("bitwise mapping"));
}

void GeneratorOutputForm::clearLogging()
{
    tbLogging->clear();
    // A timer still running then finds nothing to follow and stops.
    mFollow = FollowNone;
    mPassTimeFormatKept = false;
    // Installing the same filter again only moves it to the front, so repeated clearing does not
    // stack it up.
    tbLogging->installEventFilter(this);
    mCurrentLine = 0;
}

int GeneratorOutputForm::checkForLineChange(QString text, bool &changed)
{
    if (!text.contains(QLatin1String("Checking line")))
        return mCurrentLine;
    QRegExp number(QStringLiteral("(-?\\d+(?:[\\.,]\\d+(?:e\\d+)?)?)"));
    if (number.indexIn(text) >= 0) {
        bool ok = false;
        const uint value = number.cap(1).toUInt(&ok, 0);
        if (ok) {
            changed = true;
            return int(value & 0xFF);
        }
    }
    return -1;
}

quint8 GeneratorOutputForm::getTextIndentation(QString text)
{
    bool changed = false;
    mCurrentLine = checkForLineChange(text, changed);
    quint8 indentation = 0;
    if (mCurrentLine >= 0 && mInModelCheck)
        indentation = changed ? 0 : CheckIndentation;
    if (text.contains(CheckFinished))
        mInModelCheck = false;
    else if (text.contains(CheckStarted))
        mInModelCheck = true;
    return indentation;
}

void GeneratorOutputForm::setBlockIndenation(QTextCursor &cursor, quint8 indentation)
{
    // Starting from the paragraph's present format keeps its other properties.
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    format.setTextIndent(indentation);
    cursor.setBlockFormat(format);
}

void GeneratorOutputForm::addLinksToLoggingString(QString &text)
{
    if (text.contains(QLatin1String("Object 0x"))) {
        if (mCurrentLine > 0) {
            // A message that begins with the object gets no line text. The position of the number
            // is looked up only after this insertion, because it shifts the text.
            const int objectAt = text.indexOf(QLatin1String("Object 0x"));
            if (objectAt > 0)
                text.insert(objectAt - 1, QStringLiteral(" Line %1 - ").arg(mCurrentLine));
        }
        const int start = text.indexOf(QLatin1String("0x"));
        int end = text.size();
        const int blank = text.indexOf(QLatin1Char(' '), start);
        const int dash = text.indexOf(QLatin1Char('-'), start);
        if (blank >= 0)
            end = blank;
        // The number ends at the blank or the dash, whichever comes first: in 0x1018-0x01 missing
        // the dash wins and leaves 0x1018.
        if (dash >= 0 && dash < end)
            end = dash;
        const QString numberText = text.mid(start, end - start);
        bool ok = false;
        numberText.toUInt(&ok, 16);
        if (ok) {
            const int sub = text.indexOf(QLatin1String("-0x"), end);
            if (sub <= 0) {
                // The closing tag goes in first, as inserting at the later position leaves start
                // valid.
                text.insert(end, QLatin1String("</a>"));
                text.insert(start, QStringLiteral("<a href=\"%2 - %1\">").arg(numberText).arg(mCurrentLine));
            } else {
                const QString subText = text.mid(sub + 1, 4);
                text.insert(sub + 5, QLatin1String("</a>"));
                text.insert(start, QStringLiteral("<a href=\"%3 - %1-%2\">")
                                       .arg(numberText, subText)
                                       .arg(mCurrentLine));
            }
        }
    }
    // The passes run in key order over text that already holds links, so a new entry must not
    // contain a key that sorts after it, or a later pass would replace words inside the finished
    // link.
    for (auto it = mStringLinkMap.constBegin(); it != mStringLinkMap.constEnd(); ++it) {
        if (text.contains(it.key()))
            text.replace(it.key(), QStringLiteral("<a href=\"%1\">%2</a>").arg(it.value(), it.key()));
    }
}

void GeneratorOutputForm::appendLogging(QString loggingString)
{
    // Must come before the links are added, which use the line found here.
    const quint8 indentation = getTextIndentation(loggingString);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(": ");
    // A leading line break becomes an empty paragraph without a stamp, so the date stands next to
    // the message and not above the gap.
    if (loggingString.startsWith(QLatin1Char('\n'))) {
        tbLogging->append(QString());
        loggingString.remove(0, 1);
    }
    addLinksToLoggingString(loggingString);
    // append gives the new paragraph the formats found at the view's cursor. Taking them from the
    // start of the text keeps the formats at the end of the previous message, such as a link's,
    // from carrying over.
    tbLogging->moveCursor(QTextCursor::Start);
    tbLogging->append(stamp + loggingString);
    // Puts the cursor into the new paragraph, which the indentation below is meant for, and
    // scrolls to it.
    tbLogging->moveCursor(QTextCursor::End);
    QTextCursor cursor = tbLogging->textCursor();
    setBlockIndenation(cursor, indentation);
    mPassTimeFormatKept = false;
}

void GeneratorOutputForm::appendLoggingPassTime(QString text)
{
    const quint8 indentation = getTextIndentation(text);
    // Noted before the first of a run of unstamped lines, so that a batch following them goes on
    // with the same format in appendParagraph.
    if (!mPassTimeFormatKept) {
        mPassTimeFormat = tbLogging->textCursor().charFormat();
        mPassTimeFormatKept = true;
    }
    tbLogging->append(text);
    QTextCursor cursor = tbLogging->textCursor();
    setBlockIndenation(cursor, indentation);
}

void GeneratorOutputForm::appendLines(const QVector<OutputLine> &lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar *scroll = tbLogging->verticalScrollBar();
    // Has to be read before the text goes in, since the maximum grows with it.
    const bool atBottom = scroll->value() >= scroll->maximum();
    bool stamped = false;
    QString stamp;
    qint64 stampSecond = -1;
    // The start of the text may have changed since the last batch, so its formats are read afresh
    // for each one.
    mStartFormatsKnown = false;
    QTextCursor end(tbLogging->document());
    // Groups the whole batch into one edit, so the layout is updated once at the end instead of
    // after each paragraph.
    end.beginEditBlock();
    for (const OutputLine &line : lines) {
        QString text = line.text;
        const quint8 indentation = getTextIndentation(text);
        if (line.printedMs < 0) {
            appendParagraph(end, text, false, false, indentation);
            continue;
        }
        stamped = true;
        // Messages of the same second share their stamp text.
        if (line.printedMs / 1000 != stampSecond) {
            stampSecond = line.printedMs / 1000;
            stamp = QDateTime::fromMSecsSinceEpoch(line.printedMs).toString(Qt::TextDate) + QStringLiteral(": ");
        }
        if (text.startsWith(QLatin1Char('\n'))) {
            appendParagraph(end, QString(), false, false, -1);
            text.remove(0, 1);
        }
        // Judged before the links go in, as their markup would make every linked message count as
        // not plain.
        const bool plain = isPlainText(text);
        addLinksToLoggingString(text);
        appendParagraph(end, stamp + text, true, plain, indentation);
    }
    end.endEditBlock();
    // A stamped message leaves the view's cursor at the end, which shows
    // the last line; unchanged lines keep the view at the bottom when it
    // was there. While batches keep coming the view follows them at most
    // every 50 ms: each scroll repaints the whole view.
    if (stamped)
        mFollow = FollowCursor;
    else if (atBottom && mFollow == FollowNone)
        mFollow = FollowBottom;
    // With the timer running, its timeout does the scrolling for this batch and for others that
    // come before it.
    if (!mFollowTimer.isActive())
        followLastLine();
}

// Called by appendLines and by the timer. It restarts the timer only after it has scrolled, so the
// timer goes idle after one interval without news. Batches at 0, 20 and 40 ms give one scroll at 0
// and one at about 50 for the other two.
void GeneratorOutputForm::followLastLine()
{
    if (mFollow == FollowNone)
        return;
    if (mFollow == FollowCursor)
        tbLogging->moveCursor(QTextCursor::End);
    else
        tbLogging->verticalScrollBar()->setValue(tbLogging->verticalScrollBar()->maximum());
    mFollow = FollowNone;
    mFollowTimer.start();
}

void GeneratorOutputForm::appendParagraph(QTextCursor &end, const QString &text, bool stamped,
                                          bool plainWithLinks, int indentation)
{
    QTextDocument *document = tbLogging->document();
    QTextBlockFormat blockFormat;
    QTextCharFormat charFormat;
    if (stamped && mStartFormatsKnown) {
        // The start of the text does not change while a batch goes in.
        blockFormat = mStartBlockFormat;
        charFormat = mStartCharFormat;
    } else {
        // A cursor of its own stands where the view's cursor would be, so the view neither moves
        // nor scrolls while the batch goes in.
        QTextCursor shown(document);
        shown.movePosition(stamped ? QTextCursor::Start : QTextCursor::End);
        blockFormat = shown.blockFormat();
        charFormat = shown.charFormat();
        // In an empty document this very message becomes the start of the text and may change the
        // formats there, so they are not kept yet.
        if (stamped && !document->isEmpty()) {
            mStartBlockFormat = blockFormat;
            mStartCharFormat = charFormat;
            mStartFormatsKnown = true;
        }
    }
    // A stamped message ends a run of unstamped lines; the first unstamped one after it notes its
    // format, and the rest of the run reuses it.
    if (stamped) {
        mPassTimeFormatKept = false;
    } else if (mPassTimeFormatKept) {
        charFormat = mPassTimeFormat;
    } else {
        mPassTimeFormat = charFormat;
        mPassTimeFormatKept = true;
    }
    const bool rich = Qt::mightBeRichText(text);
    // Text set by this page takes the paragraph format it ends with at
    // once; the rich-text reader may change the paragraph's format, so
    // that text gets it afterwards.
    const bool formatFirst = indentation >= 0 && (!rich || (plainWithLinks && mLinkFormatsKnown));
    if (formatFirst) {
        blockFormat.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        blockFormat.setTextIndent(indentation);
    }
    end.movePosition(QTextCursor::End);
    // An empty document already has one empty paragraph. It is filled instead of adding another,
    // which would leave a blank line at the top.
    if (!document->isEmpty()) {
        end.insertBlock(blockFormat, charFormat);
    } else {
        end.setCharFormat(charFormat);
        if (formatFirst)
            end.setBlockFormat(blockFormat);
    }
    if (!rich) {
        end.insertText(text);
        return;
    }
    // On false nothing has been inserted yet, so the rich-text reader can still take the whole
    // message.
    if (plainWithLinks && insertLinkedText(end, text))
        return;
    const int start = end.position();
    end.insertHtml(text);
    // The message just read serves as the sample from which later ones are set directly.
    if (plainWithLinks)
        learnLinkFormats(end.block(), start);
    if (indentation >= 0)
        setBlockIndenation(end, quint8(indentation));
}

bool GeneratorOutputForm::isPlainText(const QString &text)
{
    // No markup, no entity and no white space but blanks: rendered as rich
    // text such a message differs from its text only by the blanks that
    // collapse and by the links this page adds.
    for (const QChar c : text) {
        // The double quote is refused too, because insertLinkedText finds the end of a link target
        // by it.
        if (c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('"')
            || (c.isSpace() && c != QLatin1Char(' ')))
            return false;
    }
    return true;
}

bool GeneratorOutputForm::insertLinkedText(QTextCursor &end, const QString &text)
{
    if (!mLinkFormatsKnown)
        return false;
    // The text holds no markup but the links of addLinksToLoggingString,
    // each <a href="...">...</a>. Runs of blanks collapse into one, also
    // across a link's edge, as the rich-text reader does it.
    static const QString open = QStringLiteral("<a href=\"");
    static const QString close = QStringLiteral("</a>");
    // The text is taken apart completely before anything is inserted, so each return of false
    // below leaves the document untouched.
    QVector<QPair<QString, QString>> parts; // text, href (empty: no link)
    int at = 0;
    while (at < text.size()) {
        const int link = text.indexOf(open, at);
        if (link < 0) {
            parts.append({text.mid(at), QString()});
            break;
        }
        if (link > at)
            parts.append({text.mid(at, link - at), QString()});
        const int hrefEnd = text.indexOf(QLatin1String("\">"), link + open.size());
        const int linkEnd = hrefEnd < 0 ? -1 : text.indexOf(close, hrefEnd + 2);
        if (linkEnd < 0)
            return false;
        const QString href = text.mid(link + open.size(), hrefEnd - link - open.size());
        // An empty target would pass for plain text in the list of parts.
        if (href.isEmpty())
            return false;
        parts.append({text.mid(hrefEnd + 2, linkEnd - hrefEnd - 2), href});
        at = linkEnd + close.size();
    }
    bool blankBefore = true; // blanks at the start of a paragraph go
    for (const auto &part : parts) {
        QString shown;
        shown.reserve(part.first.size());
        // blankBefore carries over from part to part: a double blank between two words shrinks to
        // one, and a link that starts with a blank loses it when the text before ended with one.
        for (const QChar c : part.first) {
            const bool blank = c == QLatin1Char(' ');
            if (!blank || !blankBefore)
                shown.append(c);
            blankBefore = blank;
        }
        if (shown.isEmpty())
            continue;
        if (part.second.isEmpty()) {
            end.insertText(shown, mLinkTextFormat);
        } else {
            QTextCharFormat format = mLinkFormat;
            format.setAnchorHref(part.second);
            end.insertText(shown, format);
        }
    }
    return true;
}

// Takes the first text fragment and the first link fragment at or after from. The formats count as
// known only when both were found; otherwise the next linked message goes through the rich-text
// reader and is tried again.
void GeneratorOutputForm::learnLinkFormats(const QTextBlock &block, int from)
{
    // The formats the rich-text reader gives the text and the links of such
    // a message; later ones are set with them directly.
    bool text = false;
    bool link = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() < from)
            continue;
        QTextCharFormat format = fragment.charFormat();
        if (format.isAnchor() && !link) {
            // The sample's own target is dropped; insertLinkedText sets one for each link.
            format.setAnchorHref(QString());
            mLinkFormat = format;
            link = true;
        } else if (!format.isAnchor() && !text) {
            mLinkTextFormat = format;
            text = true;
        }
    }
    mLinkFormatsKnown = text && link;
}

QString GeneratorOutputForm::getLogging()
{
    return tbLogging->toPlainText();
}

int GeneratorOutputForm::paragraphCount() const
{
    // An empty view still holds one empty block.
    return tbLogging->document()->isEmpty() ? 0 : tbLogging->document()->blockCount();
}

QString GeneratorOutputForm::getLoggingFrom(int paragraph) const
{
    QStringList lines;
    int number = 0;
    for (QTextBlock block = tbLogging->document()->begin(); block.isValid(); block = block.next(), ++number) {
        // Paragraphs count from 0, so a paragraphCount taken before a run is the index of its
        // first paragraph. A number past the end gives an empty string.
        if (number >= paragraph)
            lines << block.text();
    }
    if (tbLogging->document()->isEmpty())
        return QString();
    return lines.join(QLatin1Char('\n'));
}

bool GeneratorOutputForm::writeLoggingFrom(int paragraph, QIODevice &device) const
{
    constexpr int kPart = 1 << 16;
    QByteArray part;
    int number = 0;
    bool first = true;
    for (QTextBlock block = tbLogging->document()->begin(); block.isValid(); block = block.next(), ++number) {
        if (number < paragraph)
            continue;
        // The line break goes before each paragraph but the first, so none follows the last, as
        // with the join in getLoggingFrom.
        if (!first)
            part += '\n';
        first = false;
        part += block.text().toUtf8();
        // A part is written once it holds at least 65536 bytes and can be longer by the rest of
        // its last paragraph. After a failed write, earlier parts are already in the device.
        if (part.size() >= kPart) {
            if (device.write(part) != part.size())
                return false;
            part.clear();
        }
    }
    if (tbLogging->document()->isEmpty())
        return true;
    // The last part may be empty when the loop has just written one; writing 0 bytes to a working
    // device gives 0 and counts as success.
    return device.write(part) == part.size();
}

void GeneratorOutputForm::on_tbLogging_anchorClicked(const QUrl &url)
{
    const QString link = url.toString();
    const QStringList parts = link.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        emit searchRequest(link);
        return;
    }
    bool ok = false;
    const quint8 line = quint8(parts.first().trimmed().toUInt(&ok, 10));
    bool indexOk = false;
    if (parts.size() == 2) {
        const uint index = parts.last().trimmed().toUInt(&indexOk, 16);
        if (indexOk)
            emit gotoObject(line, quint16(index));
        else
            emit searchRequest(link);
        return;
    }
    const uint index = parts.at(1).trimmed().toUInt(&indexOk, 16);
    bool subOk = false;
    const uint sub = parts.at(2).trimmed().toUInt(&subOk, 16);
    qDebug() << Q_FUNC_INFO << line << parts.at(1) << parts.at(2);
    // An unreadable index turns the link into a search, an unreadable sub-index still leads to the
    // object.
    if (!indexOk)
        emit searchRequest(link);
    else if (!subOk)
        emit gotoObject(line, quint16(index));
    else
        emit goToSubobj(line, quint16(index), quint8(sub));
}

void GeneratorOutputForm::on_tbLogging_customContextMenuRequested(const QPoint &pos)
{
    QMenu *menu = tbLogging->createStandardContextMenu(pos);
    const QString selected = tbLogging->textCursor().selectedText();
    bool ok = false;
    uint value = 0;
    // Accepts 0x1018 as a whole, exactly four characters such as 1018, or the first four of a
    // selection of eight or more, as in 10180110. Any other selection, or one that is not
    // hexadecimal, adds no entry.
    if (selected.startsWith(QLatin1String("0x")))
        value = selected.toUInt(&ok, 16);
    else if (selected.size() == 4)
        value = selected.toUInt(&ok, 16);
    else if (selected.size() > 7)
        value = selected.left(4).toUInt(&ok, 16);
    if (ok) {
        QAction *entry = menu->addAction(
            tr("Go to object 0x%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')));
        entry->setData(quint16(value & 0xFFFF));
        connect(entry, &QAction::triggered, this, &GeneratorOutputForm::handleGotoRequest);
    }
    Prompt::current().exec(menu, tbLogging->mapToGlobal(pos));
    // The caller owns the standard menu. Deleting it also removes the added entry, so its data
    // must have been used by then.
    delete menu;
}

void GeneratorOutputForm::handleGotoRequest()
{
    // The index travels in the entry's data. sender() is set only while a signal calls this slot,
    // so a direct call does nothing; a selection names no line, hence the 0.
    if (auto *entry = qobject_cast<QAction *>(sender()))
        emit gotoObject(0, quint16(entry->data().toUInt()));
}

bool GeneratorOutputForm::eventFilter(QObject *watched, QEvent *event)
{
    // The modifiers are compared for equality, so Ctrl together with Shift or Alt goes on to the
    // browser as usual.
    if (watched == tbLogging && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::ControlModifier) {
        tbLogging->copy();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
