#ifndef DYNAMICHWTABLEMODEL_H
#define DYNAMICHWTABLEMODEL_H

#include <QAbstractTableModel>
#include <QList>

// The rows of a hardware settings definition file: an INI file written by
// hand, one group per setting, read only. A group gives a row when its key
// "type" is "checkbox", "list" or "entry" (exactly so); the groups
// "generalinfo" and "<name>_values" are no rows. Keys of a row: type,
// visualname (column Item), dbkey, define, description (column
// Description), required. A list row takes its choices from the array group
// named after its visualname followed by "_values" (keys n\dbvalue,
// n\define, n\description). Typed values of entry rows live only in the
// model; nothing reads them back.
class DynamicHWTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct ListData
    {
        QString dbvalue;
        QString define;
        QString description;
    };
    enum Kind : qint32 { CheckBox = 0, List = 1, Entry = 2 };
    struct ItemData
    {
        qint32 kind = CheckBox;
        QString visualName;
        QString dbKey;
        QString define;
        QString description;
        QString required;
        QVariant value;
        QList<ListData> choices;
    };

    explicit DynamicHWTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QVariant dataDisplayRole(const QModelIndex &index) const;
    QVariant dataEditRole(const QModelIndex &index) const;
    QVariant fontRole(const QModelIndex &index) const;
    QVariant checkStateRole(const QModelIndex &index) const;

    // Replaces all rows by those of the definition file; true in every
    // case (a missing or unreadable file gives no rows).
    bool setUIFile(QString path);

    const QList<ItemData> &items() const { return mItems; }

private:
    QList<ItemData> mItems;
};

#endif // DYNAMICHWTABLEMODEL_H
