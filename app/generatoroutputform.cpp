#include "generatoroutputform.h"

#include "prompt.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QRegExp>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString CheckStarted = QStringLiteral("Check of model consistency started");
const QString CheckFinished = QStringLiteral("Check of model consistency finished");
constexpr quint8 CheckIndentation = 20;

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
    tbLogging->setOpenLinks(false);
    tbLogging->setProperty("tabStopWidth", 40);
    tbLogging->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalLayout->addWidget(tbLogging);

    QMetaObject::connectSlotsByName(this);
    fillStringLinkMap();
}

GeneratorOutputForm::~GeneratorOutputForm() = default;

void GeneratorOutputForm::fillStringLinkMap()
{
    mStringLinkMap.insert(QStringLiteral("Limit Check"), QStringLiteral("Limit Check"));
    mStringLinkMap.insert(QStringLiteral("Node-Id"), QStringLiteral("Node-Id"));
    mStringLinkMap.insert(QStringLiteral("The manufacturer ID"), QStringLiteral("Manufacturer Code"));
    mStringLinkMap.insert(QStringLiteral("bitwise mapping"), QStringLiteral("bitwise mapping"));
}

void GeneratorOutputForm::clearLogging()
{
    tbLogging->clear();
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

void GeneratorOutputForm::setBlockIndenation(quint8 indentation)
{
    QTextCursor cursor = tbLogging->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    format.setTextIndent(indentation);
    cursor.setBlockFormat(format);
}

void GeneratorOutputForm::addLinksToLoggingString(QString &text)
{
    if (text.contains(QLatin1String("Object 0x"))) {
        if (mCurrentLine > 0) {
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
        if (dash >= 0 && dash < end)
            end = dash;
        const QString numberText = text.mid(start, end - start);
        bool ok = false;
        numberText.toUInt(&ok, 16);
        if (ok) {
            const int sub = text.indexOf(QLatin1String("-0x"), end);
            if (sub <= 0) {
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
    for (auto it = mStringLinkMap.constBegin(); it != mStringLinkMap.constEnd(); ++it) {
        if (text.contains(it.key()))
            text.replace(it.key(), QStringLiteral("<a href=\"%1\">%2</a>").arg(it.value(), it.key()));
    }
}

void GeneratorOutputForm::appendLogging(QString loggingString)
{
    const quint8 indentation = getTextIndentation(loggingString);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(": ");
    if (loggingString.startsWith(QLatin1Char('\n'))) {
        tbLogging->append(QString());
        loggingString.remove(0, 1);
    }
    addLinksToLoggingString(loggingString);
    tbLogging->moveCursor(QTextCursor::Start);
    tbLogging->append(stamp + loggingString);
    tbLogging->moveCursor(QTextCursor::End);
    setBlockIndenation(indentation);
}

void GeneratorOutputForm::appendLoggingPassTime(QString text)
{
    const quint8 indentation = getTextIndentation(text);
    tbLogging->append(text);
    setBlockIndenation(indentation);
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
        if (number >= paragraph)
            lines << block.text();
    }
    if (tbLogging->document()->isEmpty())
        return QString();
    return lines.join(QLatin1Char('\n'));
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
    delete menu;
}

void GeneratorOutputForm::handleGotoRequest()
{
    if (auto *entry = qobject_cast<QAction *>(sender()))
        emit gotoObject(0, quint16(entry->data().toUInt()));
}

bool GeneratorOutputForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbLogging && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::ControlModifier) {
        tbLogging->copy();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
