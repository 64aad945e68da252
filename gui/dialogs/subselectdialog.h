#ifndef SUBSELECTDIALOG_H
#define SUBSELECTDIALOG_H

#include <QDialog>
#include <QPointer>

#include "objectdatabase.h"

class Ui_SubSelectDialog;

// Where a sub-index is to be moved: a line of the project, an object of
// that line that can take the sub-index (every RECORD, and the ARRAYs of
// the given data type) and a position in it, an existing sub-index (then
// overwritten) or a free one. The dialog only reads the project; the
// result is read from the current entries of its three lists.
class SubSelectDialog : public QDialog
{
    Q_OBJECT

public:
    SubSelectDialog(ObjectDataBase *database, quint16 dataType, QWidget *parent = nullptr);
    ~SubSelectDialog() override;

    quint32 getLine() const;
    quint32 getIndex() const;
    quint32 getSub() const;

    void fillIndices(quint8 line);
    void fillSubs(quint8 line, quint16 index);

private slots:
    void on_cbLine_currentIndexChanged(int row);
    void on_cbIndex_activated(int row);
    void on_cbSub_activated(int row);

private:
    void updateHint();

    Ui_SubSelectDialog *ui;
    QPointer<ObjectDataBase> mDatabase;
    quint16 mDataType = 0;
};

#endif // SUBSELECTDIALOG_H
