#ifndef SELECTSUBINDEXDIALOG_H
#define SELECTSUBINDEXDIALOG_H

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// Asks for the number of a new sub-index: the caller lists the candidates,
// the user picks one or types another (read as a decimal number).
class SelectSubindexDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectSubindexDialog(QWidget *parent = nullptr);

    void fillSubs(QList<quint8> subs);
    // The chosen number; 0 when the text is no decimal number.
    int getSubValue();

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QComboBox *cbSubs = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

#endif // SELECTSUBINDEXDIALOG_H
