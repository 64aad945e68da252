#ifndef DYNAMICHWSETTINGSFORM_H
#define DYNAMICHWSETTINGSFORM_H

#include <QPointer>
#include <QWidget>

class DynamicHWTableModel;
class ObjectDataBase;

namespace Ui {
class DynamicHWSettingsForm;
}

// A viewer of the hardware settings that a definition file describes (see
// DynamicHWTableModel). A file is loaded only through the debug line below
// the table: "setpath <file>" loads it, "getpath" shows the path loaded.
// Values typed into the table are not stored anywhere; the database
// pointer, saveData and updateData only log their call.
class DynamicHWSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit DynamicHWSettingsForm(QWidget *parent = nullptr);
    ~DynamicHWSettingsForm() override;

    void setDatabase(ObjectDataBase *database);
    void setUIDefinitionFile(QString path);
    void saveData();
    void updateData();

    // The definition file shipped beside the program, which the debug line
    // names at start.
    static QString exampleDefinitionFile();

private slots:
    void on_pushButton_clicked();

private:
    Ui::DynamicHWSettingsForm *ui;
    QPointer<ObjectDataBase> mDatabase;
    QString mDefinitionFile;
    QPointer<DynamicHWTableModel> mModel;
};

#endif // DYNAMICHWSETTINGSFORM_H
