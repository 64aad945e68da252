#ifndef PGNFILTERMODEL_H
#define PGNFILTERMODEL_H

#include <QSortFilterProxyModel>
#include <QString>

// Keeps the rows whose text in column 0 contains the filter text, both
// compared in lower case; an empty filter keeps every row. Rows stay in the
// order of the source model.
class PgnFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PgnFilterModel(QObject *parent = nullptr);

    // Resets the model around taking the new text.
    void setFilter(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString mFilter; // lower case
};

#endif // PGNFILTERMODEL_H
