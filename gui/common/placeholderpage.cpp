#include "placeholderpage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &name, QWidget *parent)
    : BaseMainForm(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("The page \"%1\" is not available yet.").arg(name), this);
    label->setObjectName(QStringLiteral("placeholderText"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void PlaceholderPage::updateData(ObjectDataBase::ChangeSet) {}

void PlaceholderPage::saveData() {}

void PlaceholderPage::handleExpertMode(bool) {}

void PlaceholderPage::lineHandle(quint8) {}
