#ifndef STATEKEEPINGDELEGATE_H
#define STATEKEEPINGDELEGATE_H

#include <QStyledItemDelegate>

// Draws the comparison trees' entries ("0x2000 - Name - different") so that
// the state word at the end stays whole however narrow the tree is: a text
// too long for its cell loses characters of its name, never of its state.
class StateKeepingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as drawn for index in the cell that option describes.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The text shortened to width pixels, its state suffix kept.
    static QString fitted(const QString &text, const QFontMetrics &metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

#endif // STATEKEEPINGDELEGATE_H
