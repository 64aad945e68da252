#include "indexdestinationdialog.h"

#include "cnumber.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

IndexDestinationDialog::IndexDestinationDialog(QString name, quint16 index, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IndexDestinationDialog"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(200, 90);
    setMaximumSize(800, 300);
    resize(300, 100);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(edtName);
    verticalLayout->addLayout(horizontalLayout);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtObject = new QLineEdit(this);
    edtObject->setObjectName(QStringLiteral("edtObject"));
    horizontalLayout_2->addWidget(label_2);
    horizontalLayout_2->addWidget(edtObject);
    verticalLayout->addLayout(horizontalLayout_2);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    setWindowTitle(tr("Select Paste destination ..."));
    label->setText(tr("Object to paste:"));
    label_2->setText(tr(" Destination Index:"));
    QMetaObject::connectSlotsByName(this);

    edtName->setText(name);
    edtObject->setText(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')));
}

IndexDestinationDialog::~IndexDestinationDialog() = default;

quint16 IndexDestinationDialog::getIndex() const
{
    return mIndex;
}

QString IndexDestinationDialog::getName() const
{
    return mName;
}

void IndexDestinationDialog::on_buttonBox_accepted()
{
    mName = edtName->text();
    bool ok = false;
    const qulonglong number = readCNumber(edtObject->text(), &ok);
    // A number that is no 16-bit object index is no choice.
    mIndex = ok && number <= 0xFFFF ? quint16(number) : 0;
    hide();
}

void IndexDestinationDialog::on_buttonBox_rejected()
{
    mIndex = 0;
    hide();
}
