#ifndef INDEXDESTINATIONDIALOG_H
#define INDEXDESTINATIONDIALOG_H

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// Asks where a copied object is pasted and under which name. The index is
// 0 when nothing was chosen (Cancel, Escape, no number).
class IndexDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    IndexDestinationDialog(QString name, quint16 index, QWidget *parent = nullptr);
    ~IndexDestinationDialog() override;

    quint16 getIndex() const;
    QString getName() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *edtName = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *edtObject = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QString mName;
    quint16 mIndex = 0;
};

#endif // INDEXDESTINATIONDIALOG_H
