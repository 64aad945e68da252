#ifndef UDSSERVICESMODEL_H
#define UDSSERVICESMODEL_H

#include "objectdatabase.h"
#include "udssiddefinitions.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QPointer>

// The UDS services of one line: one row per service of the library's name
// table, nine columns (active, SID, name, the four standard sessions, the
// manufacturer sessions, the security levels). Nothing is cached: every
// cell is read from the project database when asked for, and every accepted
// edit is stored at once.
//
// A sessions text is a comma list of session codes; the model writes it in
// canonical form (ascending, ",0x%1" each, the leading comma removed)
// whenever it changes a service's sessions. Codes 1 to 4 have a check-box
// column, codes from 0x40 up are edited as text in one column, codes 5 to
// 0x3F are shown nowhere and kept.
class UDSServicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit UDSServicesModel(QObject *parent = nullptr);

    // Both reset the model, so that a view shows the new line's cells
    // at once.
    void setDatabase(ObjectDataBase *database);
    void setCurrentLine(unsigned char line);
    ObjectDataBase *database() const { return mDatabase; }
    unsigned char currentLine() const { return mCurrentLine; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text of a cell (display and edit role).
    QVariant displayRole(const QModelIndex &index) const;
    // Whether the service's sessions text holds the code (low 8 bits of
    // each item).
    bool isSpecificSession(UDS::SID sid, unsigned char session) const;
    // Adds or removes the code and stores the sessions in canonical form;
    // false when the database did not store it (write protection).
    bool setSpecificSession(UDS::SID sid, unsigned char session, bool on);

private:
    bool validCell(const QModelIndex &index) const;
    bool setManufacturerSessions(UDS::SID sid, const QString &entered);
    bool storeSessions(UDS::SID sid, QList<quint8> codes);

    QPointer<ObjectDataBase> mDatabase;
    QMap<UDS::SID, QString> mNames;
    QList<UDS::SID> mServices;
    int mRowCount = 0;
    quint8 mCurrentLine = 0;
};

#endif // UDSSERVICESMODEL_H
