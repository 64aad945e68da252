#ifndef METADATAINPUTDIALOG_H
#define METADATAINPUTDIALOG_H

#include <QDialog>

class Ui_MetaDataInputDialog;

// Key and value of a new metadata entry. Every change of the key is
// announced; the owner answers whether the key is taken, which shows a
// warning and keeps OK disabled.
class MetaDataInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataInputDialog(QWidget *parent = nullptr);
    ~MetaDataInputDialog() override;

    void setKeyExistsAlready(bool exists);
    // The typed key and value; both fields are emptied afterwards.
    void getValues(QString &key, QString &value);

signals:
    void keyChanged(QString key);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_edtKey_textChanged(const QString &text);
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui_MetaDataInputDialog *ui;
};

#endif // METADATAINPUTDIALOG_H
