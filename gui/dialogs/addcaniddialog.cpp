/*
 * Builds a dialog for one CAN identifier and keeps the confirmed number until the caller asks for
 * it. Ui_AddCANIDDialog creates the widgets and connects the on_... slots by object name. The spin
 * box and the hex field then update each other through two of these slots, and the third stores
 * the number in mCanId when OK is pressed. The name and the direction are not stored but read from
 * their widgets on request, so the dialog must still exist when the getters are called.
 */
#include "addcaniddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Holds plain pointers that are unset until setupUi has run. The widgets belong to their Qt
// parents, not to this class.
class Ui_AddCANIDDialog
{
public:
    QVBoxLayout *verticalLayout;
    QGroupBox *groupBox;
    QGridLayout *gridLayout;
    QLabel *label;
    QSpinBox *spCANID;
    QLabel *label_2;
    QLineEdit *leSPN;
    QCheckBox *cbExtended;
    QLabel *label_3;
    QLineEdit *edtName;
    QRadioButton *rbTx;
    QRadioButton *rbRx;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("AddCANIDDialog"));
        dialog->resize(346, 248);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label = new QLabel(groupBox);
        label->setObjectName(QStringLiteral("label"));
        spCANID = new QSpinBox(groupBox);
        // The object names of spCANID, leSPN and buttonBox are part of the slot names
        // on_spCANID_valueChanged, on_leSPN_textChanged and on_buttonBox_accepted. Renaming one
        // side alone still compiles but leaves the slot unconnected.
        spCANID->setObjectName(QStringLiteral("spCANID"));
        // The upper limit is the largest 29-bit number, 536870911, which still fits the int that a
        // spin box works with.
        spCANID->setRange(0, 0x1FFFFFFF);
        spCANID->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
        spCANID->setMinimumWidth(90);
        label_2 = new QLabel(groupBox);
        label_2->setObjectName(QStringLiteral("label_2"));
        leSPN = new QLineEdit(groupBox);
        leSPN->setObjectName(QStringLiteral("leSPN"));
        cbExtended = new QCheckBox(groupBox);
        cbExtended->setObjectName(QStringLiteral("cbExtended"));
        gridLayout->addWidget(label, 0, 0);
        gridLayout->addWidget(spCANID, 0, 1);
        gridLayout->addWidget(label_2, 1, 0);
        gridLayout->addWidget(leSPN, 1, 1);
        gridLayout->addWidget(cbExtended, 2, 0, 1, 2);
        verticalLayout->addWidget(groupBox);

        // Created without a parent; addLayout below hands it to verticalLayout.
        auto *nameRow = new QHBoxLayout;
        nameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
        label_3 = new QLabel(dialog);
        label_3->setObjectName(QStringLiteral("label_3"));
        edtName = new QLineEdit(dialog);
        edtName->setObjectName(QStringLiteral("edtName"));
        nameRow->addWidget(label_3);
        nameRow->addWidget(edtName);
        verticalLayout->addLayout(nameRow);

        auto *directionRow = new QHBoxLayout;
        directionRow->setObjectName(QStringLiteral("horizontalLayout"));
        rbTx = new QRadioButton(dialog);
        rbTx->setObjectName(QStringLiteral("rbTx"));
        rbTx->setChecked(true);
        rbRx = new QRadioButton(dialog);
        rbRx->setObjectName(QStringLiteral("rbRx"));
        directionRow->addWidget(rbTx);
        directionRow->addWidget(rbRx);
        verticalLayout->addLayout(directionRow);

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);
        // on_buttonBox_accepted is connected later, by name, and so runs after accept(). exec()
        // returns only when both have finished, so its caller finds mCanId already stored.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        // This class is no QObject and has no tr() of its own; the lambda looks the texts up under
        // the dialog's context.
        auto tr = [](const char *text) { return QCoreApplication::translate("AddCANIDDialog", text); };
        dialog->setWindowTitle(tr("Add CANID"));
        groupBox->setTitle(tr("Add CAN-ID"));
        label->setText(tr("decimal:"));
        label_2->setText(tr("hex:"));
        cbExtended->setText(tr("extended CAN-ID (29-bit)"));
        label_3->setText(tr("Name:"));
        rbTx->setText(tr("Transmit CAN-ID"));
        rbRx->setText(tr("Receive CAN-ID"));
        // Stays last, because it connects only children that already exist and carry their names.
        QMetaObject::connectSlotsByName(dialog);
    }
};

AddCANIDDialog::AddCANIDDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_AddCANIDDialog)
{
    ui->setupUi(this);
}

AddCANIDDialog::~AddCANIDDialog()
{
    // Frees only the struct of pointers; the base class destructor deletes the child widgets.
    delete ui;
}

// Radio buttons with the same parent exclude each other, so checking one unchecks the other.
void AddCANIDDialog::setDirection(bool transmit)
{
    if (transmit)
        ui->rbTx->setChecked(true);
    else
        ui->rbRx->setChecked(true);
}

// The direction comes from the radio buttons at the time of the call, while the identifier stays
// as OK last stored it.
quint32 AddCANIDDialog::getPgn(quint8 &direction)
{
    direction = ui->rbTx->isChecked() ? 0x55 : 0x77;
    // Only an identifier confirmed with OK is marked extended; after Cancel
    // nothing was chosen.
    return mCanId;
}

QString AddCANIDDialog::getName() const
{
    return ui->edtName->text();
}

// Rewrites the hex text in lower case without prefix or padding: 256 becomes "100". The resulting
// textChanged parses to the same number, which ends the exchange.
void AddCANIDDialog::on_spCANID_valueChanged(int value)
{
    ui->leSPN->setText(QString::number(value, 16));
}

void AddCANIDDialog::on_leSPN_textChanged(const QString &text)
{
    bool ok = false;
    // An empty or unparsable text leaves ok false and counts as 0. A prefix is accepted, so "0x1F"
    // gives 31 and is then rewritten as "1f".
    const qulonglong value = text.toULongLong(&ok, 16);
    // Beyond 29 bits the number is no identifier: it reads as 0 like any
    // other text that is no identifier.
    const int number = ok && value <= 0x1FFFFFFF ? int(value) : 0;
    // Without this test, text that already stands for the current number would be sent round
    // again. It also leaves unfinished input alone: "0x" reads as 0, and while the spin box is at
    // 0 the text stays for further typing.
    if (ui->spCANID->value() != number)
        ui->spCANID->setValue(number);
}

void AddCANIDDialog::on_buttonBox_accepted()
{
    // The number fills bits 0 to 28 and the flag is bit 29, so they cannot collide: 0x100 with the
    // box checked is stored as 0x20000100.
    mCanId = quint32(ui->spCANID->value());
    if (ui->cbExtended->isChecked())
        mCanId |= ExtendedFlag;
}
