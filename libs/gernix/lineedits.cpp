/*
 * Provides a line edit that turns a left press and release into a clicked signal with its stored
 * link, and another that fills itself from a dropped file. In the latter, acceptsFile is the
 * shared test for drag enter, drag move and drop, so the feedback while dragging agrees with the
 * drop.
 */
#include "lineedits.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

ClickableLineEdit::ClickableLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void ClickableLineEdit::setLinkText(const QString &toolTip, const QString &newLink)
{
    setToolTip(toolTip);
    if (!newLink.isEmpty())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    link = newLink;
}

// QLineEdit::clear is not virtual: a direct call through a QLineEdit pointer empties the text but
// keeps link and cursor.
void ClickableLineEdit::clear()
{
    link = QString();
    unsetCursor();
    QLineEdit::clear();
}

void ClickableLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed = true;
    QLineEdit::mousePressEvent(event);
}

void ClickableLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && leftPressed) {
        leftPressed = false;
        // Passes a copy, so a slot that changes or clears the link does not alter its argument.
        emit clicked(QString(link));
    }
    QLineEdit::mouseReleaseEvent(event);
}

CustomLineEdit::CustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setText(QStringLiteral("Ladida"));
}

void CustomLineEdit::addAcceptedSuffix(const QString &suffix)
{
    acceptedSuffixes.append(suffix);
}

bool CustomLineEdit::acceptsFile(const QMimeData *data) const
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return false;
    // suffix() is the part after the last dot, without the dot, so entries are written like "eds";
    // "EDS" would need its own entry.
    return acceptedSuffixes.contains(QFileInfo(url.toLocalFile()).suffix(), Qt::CaseSensitive);
}

void CustomLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsFile(event->mimeData()))
        event->acceptProposedAction();
}

void CustomLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsFile(event->mimeData()))
        event->acceptProposedAction();
}

void CustomLineEdit::dropEvent(QDropEvent *event)
{
    // The base handler is not called, so dropped plain text is not inserted.
    if (!acceptsFile(event->mimeData()))
        return;
    event->acceptProposedAction();
    setText(QFileInfo(event->mimeData()->urls().first().toLocalFile()).absoluteFilePath());
    emit returnPressed();
}
