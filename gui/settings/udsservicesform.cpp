#include "udsservicesform.h"

#include "udsservicesmodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

UDSServicesForm::UDSServicesForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UDSServicesForm"));
    resize(956, 579);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tvUDSServices = new QTableView(this);
    tvUDSServices->setObjectName(QStringLiteral("tvUDSServices"));
    tvUDSServices->verticalHeader()->setVisible(false);
    verticalLayout->addWidget(tvUDSServices);
    lblBttom = new QLabel(this);
    lblBttom->setObjectName(QStringLiteral("lblBttom"));
    verticalLayout->addWidget(lblBttom);
    setWindowTitle(tr("Form"));

    mModel = new UDSServicesModel(this);
    mModel->setCurrentLine(0);
    tvUDSServices->setModel(mModel);
    // The check-box columns are narrower than the header's default
    // minimum; let the widths below take effect. No column is narrower
    // than its header's text, so that every label reads in full (the tool
    // tips name the sessions in full).
    QHeaderView *header = tvUDSServices->horizontalHeader();
    header->setMinimumSectionSize(20);
    const int widths[] = {25, 70, 230, 23, 23, 23, 23, 150, 150};
    for (int column = 0; column < 9; ++column)
        tvUDSServices->setColumnWidth(column, qMax(widths[column], header->sectionSizeHint(column)));
}

void UDSServicesForm::setObjectDatabase(ObjectDataBase *database)
{
    if (!mModel)
        return;
    mModel->setDatabase(database);
    mModel->setCurrentLine(0);
}

void UDSServicesForm::setActiveLine(unsigned char line)
{
    if (mModel)
        mModel->setCurrentLine(line);
}

void UDSServicesForm::showServices(ObjectDataBase *database, unsigned char line)
{
    if (!mModel)
        return;
    if (mModel->database() != database) {
        setObjectDatabase(database);
        setActiveLine(line);
    } else if (mModel->currentLine() != line) {
        setActiveLine(line);
    } else {
        tvUDSServices->viewport()->update();
    }
}
