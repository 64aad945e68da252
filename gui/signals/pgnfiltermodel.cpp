/*
 * Setting a filter resets the proxy, which makes views ask again which source rows pass.
 */
#include "pgnfiltermodel.h"

PgnFilterModel::PgnFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void PgnFilterModel::setFilter(const QString &text)
{
    beginResetModel();
    mFilter = text.toLower();
    endResetModel();
}

bool PgnFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QString text = sourceModel()->index(sourceRow, 0, sourceParent).data().toString().toLower();
    // Filter "Eng" is held as "eng", so "ENGINE" passes.
    return text.contains(mFilter);
}
