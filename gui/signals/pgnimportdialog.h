#ifndef PGNIMPORTDIALOG_H
#define PGNIMPORTDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>

class ObjectDataBase;
class PgnFilterModel;
class Ui_PGNImportDialog;

// Copies one predefined parameter group with all its SPNs from the
// reference sets into a line of the project, as a transmit or a receive
// PGN. setDatabase merges the J1939 and the NMEA 2000 set into a reference
// database of the dialog's own and lists its groups, one text row each:
// number, "0x" and hexadecimal number, name and SPN count, separated by
// tabs. The filter field narrows the list; OK copies the current row's
// group into the target line. Filter and selection stay between uses.
class PGNImportDialog : public QDialog
{
    Q_OBJECT

public:
    // Item data of a row: the direction of the listed version (0x55, 0x77).
    static constexpr int DirectionRole = Qt::UserRole + 1;
    static const QString DefaultJ1939Source;
    static const QString DefaultNmea2000Source;

    explicit PGNImportDialog(QWidget *parent = nullptr);
    ~PGNImportDialog() override;

    // The two project files that setDatabase merges; the compiled-in sets
    // unless changed here before.
    void setSourceFiles(const QString &j1939, const QString &nmea2000);
    // Keeps the project database and builds the reference database and the
    // list.
    void setDatabase(ObjectDataBase *database);
    // The project line that receives the import; 0 at start.
    void setTargetLine(quint8 line);
    quint8 targetLine() const;
    // Checks "Transmit PGN" when transmit, else "ReceivePGN".
    void setDirection(bool transmit);
    // 0x77 when "ReceivePGN" is checked, else 0x55.
    uchar getDirection() const;
    // The PGN number of the current row; 0 when there is none.
    uint getPgn() const;

private slots:
    void on_edtFilter_textChanged(const QString &text);
    void on_edtFilter_textEdited(const QString &text);
    void on_buttonBox_accepted();

private:
    QStandardItem *currentItem() const;
    void buildList();

    Ui_PGNImportDialog *ui;
    QPointer<ObjectDataBase> mProjectDatabase;
    QPointer<ObjectDataBase> mReferenceDatabase;
    QString mFilterText;
    QStandardItemModel mListModel;
    QPointer<PgnFilterModel> mFilterModel;
    quint8 mTargetLine = 0;
    QString mJ1939Source;
    QString mNmea2000Source;
};

#endif // PGNIMPORTDIALOG_H
