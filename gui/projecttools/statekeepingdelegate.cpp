/*
 * Shortens item texts to the width of their cell while sparing a trailing state suffix. Painting
 * and shownText() both go through initStyleOption(), which lets the base class fill in the text
 * and then replaces it with the result of fitted(). A suffix is recognised by comparing it with
 * the translated state words.
 */
#include "statekeepingdelegate.h"

#include "projectdiffdialog.h"

#include <QApplication>
#include <QStyle>

namespace {

// The state suffixes the trees append to an entry.
bool isStateSuffix(const QString &suffix)
{
    // A translation has to keep the leading " - " and contain no second one, because fitted() cuts
    // the text at its last " - ".
    for (const QString &state : {ProjectDiffDialog::tr(" - current"), ProjectDiffDialog::tr(" - other"),
                                 ProjectDiffDialog::tr(" - to be removed"), ProjectDiffDialog::tr(" - to be added"),
                                 ProjectDiffDialog::tr(" - different")}) {
        if (suffix == state)
            return true;
    }
    return false;
}

} // namespace

QString StateKeepingDelegate::fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QLatin1String separator(" - ");
    // "0x2000 - Name - different" is cut into "0x2000 - Name" and " - different". Without a state,
    // "0x2000 - Name" yields " - Name", which is no state suffix, so the whole text is elided.
    const int at = text.lastIndexOf(separator);
    const QString suffix = at > 0 ? text.mid(at) : QString();
    if (!isStateSuffix(suffix))
        return metrics.elidedText(text, Qt::ElideRight, width);
    // Where the suffix alone fills the cell, the name is dropped and the suffix is returned whole,
    // even if it is wider than width.
    const int room = width - metrics.horizontalAdvance(suffix);
    return (room > 0 ? metrics.elidedText(text.left(at), Qt::ElideRight, room) : QString()) + suffix;
}

QString StateKeepingDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem shown(option);
    initStyleOption(&shown, index);
    return shown.text;
}

void StateKeepingDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty())
        return;
    const QWidget *widget = option->widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The styles draw the text inside a margin of the text rectangle.
    const int margin = (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1) * 2;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - margin;
    option->text = fitted(option->text, option->fontMetrics, width);
}
