#ifndef UDSSERVICESFORM_H
#define UDSSERVICESFORM_H

#include <QPointer>
#include <QWidget>

class ObjectDataBase;
class QLabel;
class QTableView;
class QVBoxLayout;
class UDSServicesModel;

// The table of UDS services of the line shown, as a tab of the common
// settings page. Edits are stored at once; there is no save step.
class UDSServicesForm : public QWidget
{
    Q_OBJECT

public:
    explicit UDSServicesForm(QWidget *parent = nullptr);

    // Hands the model the database and puts it on line 0.
    void setObjectDatabase(ObjectDataBase *database);
    void setActiveLine(unsigned char line);
    // Shows the services of that database and line. A table that shows
    // them already is only drawn anew from the project: a reset of the
    // model would close the cell editor the user is typing in, and drop
    // its text.
    void showServices(ObjectDataBase *database, unsigned char line);

private:
    QVBoxLayout *verticalLayout = nullptr;
    QTableView *tvUDSServices = nullptr;
    QLabel *lblBttom = nullptr;
    QPointer<UDSServicesModel> mModel;
};

#endif // UDSSERVICESFORM_H
