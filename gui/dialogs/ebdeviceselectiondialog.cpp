/*
 * Offers a fixed list of device kinds in a drop-down box and keeps the text of the chosen entry
 * for the caller. The form class creates the widgets, fills the list and wires the buttons; the
 * dialog owns the form and copies the current text when OK is pressed. A cancelled dialog leaves
 * the stored text as it was, so a fresh one still returns an empty string.
 */
#include "ebdeviceselectiondialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

class Ui_EBDeviceSelectionDialog
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QComboBox *comboBox;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("EBDeviceSelectionDialog"));
        dialog->resize(433, 66);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        auto *row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        comboBox = new QComboBox(dialog);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setEditable(false);
        row->addWidget(label);
        row->addWidget(comboBox, 1);
        verticalLayout->addLayout(row);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);
        // Connected before connectSlotsByName(), so on OK accept() runs first and
        // on_buttonBox_accepted() stores the text after it. The text is in place once exec() has
        // returned, but not yet in a slot on the dialog's own accepted() signal.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        auto tr = [](const char *text) { return QCoreApplication::translate("EBDeviceSelectionDialog", text); };
        dialog->setWindowTitle(tr("Select EnergyBus device"));
        label->setText(tr("EnergyBus device:"));
        const struct { const char *text; const char *icon; } entries[] = {
            {"Battery", ":/icon/icon/battery32.png"},
            {"Display", ":/icon/icon/display32.png"},
            {"Voltage Converter", ":/icon/icon/charger32.png"},
            {"Motor Controller Unit", ":/icon/icon/motor32.png"},
            {"EnergyBus Controller", ":/icon/icon/ebc32.png"},
            {"Load Monitoring Device", ":/icon/icon/lmd_32.png"},
            {"Security Device/Extension", ":/icon/icon/lock_32.png"},
            {"Manufacturer specific device (passive)", nullptr},
            {"Manufacturer specific device (active)", nullptr}};
        // Entries without an icon path get an empty QIcon. The first entry added to an empty combo
        // box becomes current, so OK without touching the list yields the Battery entry.
        for (const auto &entry : entries)
            comboBox->addItem(entry.icon ? QIcon(QLatin1String(entry.icon)) : QIcon(), tr(entry.text));
        QMetaObject::connectSlotsByName(dialog);
    }
};

EBDeviceSelectionDialog::EBDeviceSelectionDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_EBDeviceSelectionDialog)
{
    ui->setupUi(this);
}

EBDeviceSelectionDialog::~EBDeviceSelectionDialog()
{
    delete ui;
}

QString EBDeviceSelectionDialog::getSelection() const
{
    return mSelection;
}

void EBDeviceSelectionDialog::on_buttonBox_accepted()
{
    // This is the translated text, so what a caller compares it with depends on the language in
    // use.
    mSelection = ui->comboBox->currentText();
}
