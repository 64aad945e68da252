#ifndef PGNDESTINATIONDIALOG_H
#define PGNDESTINATIONDIALOG_H

#include <QDialog>
#include <QString>

class Ui_PgnDestinationDialog;

// Asks where a copied parameter group is pasted: its PGN, name and
// direction. The PGN is 0 when nothing was chosen.
class PgnDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    PgnDestinationDialog(QString name, quint32 pgn, QWidget *parent = nullptr);
    ~PgnDestinationDialog() override;

    quint32 getPgn() const;
    QString getName() const;
    bool isTransmit() const;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui_PgnDestinationDialog *ui;
    QString mName;
    quint32 mPgn = 0;
    bool mTransmit = false;
};

#endif // PGNDESTINATIONDIALOG_H
