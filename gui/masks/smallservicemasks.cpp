#include "smallservicemasks.h"

#include "cnumber.h"
#include "maskwidgets.h"
#include "servicetemplate.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace maskwidgets;

namespace {

constexpr quint16 GuardTime = 0x100C;
constexpr quint16 LifeTimeFactor = 0x100D;
constexpr quint16 FirstClient = 0x1280;
constexpr quint16 LastClient = 0x12FF;
constexpr quint16 NmtInhibit = 0x102A;

// Rows of a label and its control, with a spacer below.
QGridLayout *rows(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("BaseObjectMask", "Form"));
    auto *layout = new QVBoxLayout(form);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch();
    grid->setColumnStretch(2, 1);
    return grid;
}

} // namespace

NodeGuardingServiceMaskForm::NodeGuardingServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    QGridLayout *grid = rows(this);
    mGuardTime = spinBox(this, "spGuardTime", 0, 65535, 100, QStringLiteral(" ms"), 0);
    mLifeTime = spinBox(this, "spLifeTime", 0, 255, 1, QString(), 0);
    grid->addWidget(named(new QLabel(tr("Guard Time:"), this), "label"), 0, 0);
    grid->addWidget(mGuardTime, 0, 1);
    grid->addWidget(named(new QLabel(tr("Life Time Factor:"), this), "label_2"), 1, 0);
    grid->addWidget(mLifeTime, 1, 1);
}

bool NodeGuardingServiceMaskForm::updateData()
{
    return true;
}

bool NodeGuardingServiceMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    const quint16 guardTime = quint16(mGuardTime->value());
    const quint8 lifeTime = quint8(mLifeTime->value());
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;
    if (!checkForExistingIndex(mLine, GuardTime) || !checkForExistingIndex(mLine, LifeTimeFactor))
        return false;
    ObjectDataBase *db = mProjectDatabase;
    db->copyLineFromDatabase(&templates, 0, mLine, GuardTime, GuardTime);
    db->copyLineFromDatabase(&templates, 0, mLine, LifeTimeFactor, LifeTimeFactor);
    db->setSubIndexValue(mLine, GuardTime, 0, tr("%1").arg(guardTime));
    db->setSubIndexValue(mLine, LifeTimeFactor, 0, tr("%1").arg(lifeTime));
    return true;
}

SDOClientMaskForm::SDOClientMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    QGridLayout *grid = rows(this);
    mStart = spinBox(this, "spStartPos", 1, 127, 1, QString(), 1);
    mStart->setToolTip(tr("The start position indicates where to start with creating SDO clients. Position 1 means "
                          "object 0x1280."));
    mNumber = spinBox(this, "spNumber", 0, 127, 1, QString(), 0);
    mNumber->setToolTip(tr("This value indicates the number of SDO clients that shall be created."));
    grid->addWidget(named(new QLabel(tr("Start position:"), this), "label_2"), 0, 0);
    grid->addWidget(mStart, 0, 1);
    grid->addWidget(named(new QLabel(tr("Number of SDO Clients:"), this), "label"), 1, 0);
    grid->addWidget(mNumber, 1, 1);
}

bool SDOClientMaskForm::updateData()
{
    if (mProjectDatabase) {
        const int count = mProjectDatabase->getIndices(mLine, FirstClient, LastClient).size();
        // The spin box holds the proposal within its range.
        mStart->setValue(int(quint8(count)) + 1);
    }
    return true;
}

bool SDOClientMaskForm::saveData()
{
    const int number = mNumber->value();
    const int first = FirstClient + mStart->value() - 1;
    if (number == 0)
        return true;
    if (!mProjectDatabase || first + number - 1 > LastClient)
        return false;
    ObjectDataBase templates;
    if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
        return false;
    for (int k = 0; k < number; ++k) {
        const quint16 index = quint16(first + k);
        if (!checkForExistingIndex(mLine, index))
            return false;
        mProjectDatabase->copyIndexFromDatabase(&templates, 0, FirstClient, mLine, index, true);
    }
    return true;
}

NMTMasterMaskForm::NMTMasterMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    QGridLayout *grid = rows(this);
    // The end stays at 6500000 µs, below the 6553500 µs the object holds.
    mInhibit = spinBox(this, "spNmtInhibit", 0, 6500000, 100, QStringLiteral(" µs"), 0);
    grid->addWidget(named(new QLabel(tr("NMT inhibit time (µs):"), this), "label"), 0, 0);
    grid->addWidget(mInhibit, 0, 1);
}

bool NMTMasterMaskForm::updateData()
{
    if (!mProjectDatabase || !mProjectDatabase->existIndex(mLine, NmtInhibit))
        return true;
    const quint64 micros = quint64(readCUInt32(mProjectDatabase->getSubIndexValue(mLine, NmtInhibit, 0))) * 100;
    mInhibit->setValue(int(qMin<quint64>(micros, quint64(mInhibit->maximum()))));
    return true;
}

bool NMTMasterMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    // The object counts 100 µs; a remainder is dropped.
    const int value = mInhibit->value() / 100;
    if (!mProjectDatabase->existIndex(mLine, NmtInhibit)) {
        ObjectDataBase templates;
        if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
            return false;
        mProjectDatabase->copyIndexFromDatabase(&templates, 0, NmtInhibit, mLine, NmtInhibit, true);
    }
    mProjectDatabase->setSubIndexValue(mLine, NmtInhibit, 0, QStringLiteral("%1").arg(value));
    return true;
}
