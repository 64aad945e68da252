#ifndef DIFFCONFIGURATIONDIALOG_H
#define DIFFCONFIGURATIONDIALOG_H

#include <QDialog>

namespace Ui {
class DiffConfigurationDialog;
}

// The options of the project comparison: sub-index properties to leave out
// when merging. Nothing reads the boxes; the dialog keeps no state beyond
// its form.
class DiffConfigurationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DiffConfigurationDialog(QWidget *parent = nullptr);
    ~DiffConfigurationDialog() override;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::DiffConfigurationDialog *ui;
};

#endif // DIFFCONFIGURATIONDIALOG_H
