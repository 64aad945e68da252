/*
 * Asks for a name, a number and a direction, starting from the values handed to the constructor.
 * The button box is connected to nothing but the two slots found by name; they store the result
 * and hide the dialog. The getters return these stored copies and not the live fields, so they are
 * meaningful after the dialog has closed. The number decides whether the other two count, as
 * cancelling resets it alone.
 */
#include "pgndestinationdialog.h"

#include "cnumber.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

class Ui_PgnDestinationDialog
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QLineEdit *edtName;
    QLabel *label_2;
    QLineEdit *edtObject;
    QRadioButton *rbTX;
    QRadioButton *rbRX;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("PgnDestinationDialog"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumSize(200, 90);
        dialog->setMaximumSize(800, 300);
        dialog->resize(329, 157);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // Adds a new row to the vertical layout at once, so the order of the calls is the order on
        // screen.
        auto row = [&](const char *layoutName) {
            auto *layout = new QHBoxLayout;
            layout->setObjectName(QLatin1String(layoutName));
            verticalLayout->addLayout(layout);
            return layout;
        };
        QHBoxLayout *first = row("horizontalLayout");
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edtName = new QLineEdit(dialog);
        edtName->setObjectName(QStringLiteral("edtName"));
        first->addWidget(label);
        first->addWidget(edtName);
        QHBoxLayout *second = row("horizontalLayout_2");
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edtObject = new QLineEdit(dialog);
        edtObject->setObjectName(QStringLiteral("edtObject"));
        second->addWidget(label_2);
        second->addWidget(edtObject);
        QHBoxLayout *third = row("horizontalLayout_3");
        rbTX = new QRadioButton(dialog);
        rbTX->setObjectName(QStringLiteral("rbTX"));
        rbRX = new QRadioButton(dialog);
        rbRX->setObjectName(QStringLiteral("rbRX"));
        third->addWidget(rbTX);
        third->addWidget(rbRX);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        verticalLayout->addWidget(buttonBox);

        auto tr = [](const char *text) { return QCoreApplication::translate("PgnDestinationDialog", text); };
        dialog->setWindowTitle(tr("Select Paste destination ..."));
        label->setText(tr("PGN name"));
        label_2->setText(tr(" Destination PGN:"));
        rbTX->setText(tr("Transmit"));
        rbRX->setText(tr("Receive"));
        QMetaObject::connectSlotsByName(dialog);
    }
};

PgnDestinationDialog::PgnDestinationDialog(QString name, quint32 pgn, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_PgnDestinationDialog)
{
    ui->setupUi(this);
    // One exclusive pair with neither chosen: a group that may start empty.
    auto *group = new QButtonGroup(this);
    group->addButton(ui->rbTX);
    group->addButton(ui->rbRX);
    ui->edtName->setText(name);
    // The number is shown in decimal: 0xFF00 appears as 65280.
    ui->edtObject->setText(QStringLiteral("%1").arg(pgn));
}

PgnDestinationDialog::~PgnDestinationDialog()
{
    delete ui;
}

quint32 PgnDestinationDialog::getPgn() const
{
    return mPgn;
}

QString PgnDestinationDialog::getName() const
{
    return mName;
}

bool PgnDestinationDialog::isTransmit() const
{
    return mTransmit;
}

void PgnDestinationDialog::on_buttonBox_accepted()
{
    mName = ui->edtName->text();
    bool ok = false;
    // The range is tested on the wide value, before narrowing. A parsed 4294967297 becomes 0,
    // where a plain cast would turn it into 1. Unreadable text ends as 0 too, and so does a typed
    // 0.
    const qulonglong number = readCNumber(ui->edtObject->text(), &ok);
    // Negative numbers and numbers beyond 32 bits are no choice.
    mPgn = ok && number <= 0xFFFFFFFFull ? quint32(number) : 0;
    // With neither button chosen this is false, the same as for Receive.
    mTransmit = ui->rbTX->isChecked();
    // hide() ends exec() without setting an accepted result, so exec() returns QDialog::Rejected
    // even after OK. Callers have to test getPgn() instead.
    hide();
}

void PgnDestinationDialog::on_buttonBox_rejected()
{
    // The name and the direction keep their last values; the 0 tells the caller to ignore them. A
    // fresh dialog closed in another way also reports 0, the field's initial value.
    mPgn = 0;
    hide();
}
