#ifndef DRIVERSETTINGSFORM_H
#define DRIVERSETTINGSFORM_H

#include <QWidget>

namespace Ui {
class DriverSettingsForm;
}

// An empty form kept for the driver settings; it has no widgets, slots or
// signals of its own, and nothing in the program shows it.
class DriverSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit DriverSettingsForm(QWidget *parent = nullptr);
    ~DriverSettingsForm() override;

private:
    Ui::DriverSettingsForm *ui;
};

#endif // DRIVERSETTINGSFORM_H
