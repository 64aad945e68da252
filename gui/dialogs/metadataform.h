#ifndef METADATAFORM_H
#define METADATAFORM_H

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "objectdatabase.h"

class MetaDataInputDialog;
class QPoint;
class Ui_MetaDataForm;

// The metadata of one object or sub-object as a table of key and value
// rows, with the entry dialog for new keys, four predefined keys, copy and
// paste through the project database's one-pair clipboard, and the pairs
// that the objects of line 0 already carry. The form only edits its table;
// the embedding editor stores the result when it saves.
class MetaDataForm : public QWidget
{
    Q_OBJECT

public:
    explicit MetaDataForm(QWidget *parent = nullptr);
    ~MetaDataForm() override;

    void setObjectDatabase(ObjectDataBase *database);
    // Replaces the rows by the map's entries, in key order.
    void setMetaData(QMap<QString, QString> metaData);
    // The rows as a map; of rows with the same key the lower one wins.
    QMap<QString, QString> getAllIndexMetaData() const;
    // The non-empty metadata maps of the objects of line 0, one per object.
    QList<QMap<QString, QString>> getAllMetaData() const;

public slots:
    void on_btnAddNewMetaData_clicked();
    void inputTextChanged(QString key);
    void tblMetaDataContextMenuRequest(QPoint position);
    void removeMetaDataRow();
    void insertExistingMetaData();
    void pasteEntry();
    void copyEntry();
    void addEDSDefine();
    void addObjDefine();
    void addSubDefine();
    void addEdsData();

protected:
    void changeEvent(QEvent *event) override;

private:
    void insertNewMetaData(const QString &key, const QString &value);

    Ui_MetaDataForm *ui;
    QPointer<MetaDataInputDialog> mInputDialog;
    QPointer<ObjectDataBase> mDatabase;
};

#endif // METADATAFORM_H
