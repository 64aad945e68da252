#include "smallservicemasks.h"

#include "ui_nmtmastermaskform.h"
#include "ui_nodeguardingservicemaskform.h"
#include "ui_sdoclientmaskform.h"

#include "cnumber.h"
#include "servicetemplate.h"

namespace {

constexpr quint16 GuardTime = 0x100C;
constexpr quint16 LifeTimeFactor = 0x100D;
constexpr quint16 FirstClient = 0x1280;
constexpr quint16 LastClient = 0x12FF;
constexpr quint16 NmtInhibit = 0x102A;

} // namespace

NodeGuardingServiceMaskForm::NodeGuardingServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
    , ui(new Ui::NodeGuardingServiceMaskForm)
{
    ui->setupUi(this);
}

NodeGuardingServiceMaskForm::~NodeGuardingServiceMaskForm()
{
    delete ui;
}

bool NodeGuardingServiceMaskForm::updateData()
{
    return true;
}

bool NodeGuardingServiceMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    const quint16 guardTime = quint16(ui->spGuardTime->value());
    const quint8 lifeTime = quint8(ui->spLifeTime->value());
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
    , ui(new Ui::SDOClientMaskForm)
{
    ui->setupUi(this);
}

SDOClientMaskForm::~SDOClientMaskForm()
{
    delete ui;
}

bool SDOClientMaskForm::updateData()
{
    if (mProjectDatabase) {
        const int count = mProjectDatabase->getIndices(mLine, FirstClient, LastClient).size();
        // The spin box holds the proposal within its range.
        ui->spStartPos->setValue(int(quint8(count)) + 1);
    }
    return true;
}

bool SDOClientMaskForm::saveData()
{
    const int number = ui->spNumber->value();
    const int first = FirstClient + ui->spStartPos->value() - 1;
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
    , ui(new Ui::NMTMasterMaskForm)
{
    ui->setupUi(this);
    // The spin box shows microseconds, the object counts 100 µs (a
    // remainder is dropped); the box ends at 6500000 µs, below the 6553500
    // µs the object holds.
    mEdits.bind(
        NmtInhibit, 0, QStringLiteral("inhibit"), EditField(ui->spNmtInhibit),
        [](const SubIndexEdits::Record &record) {
            return QVariant(qlonglong(quint64(readCUInt32(record.defaultvalue)) * 100));
        },
        [](SubIndexEdits::Record &record, const QVariant &value) {
            record.defaultvalue = QStringLiteral("%1").arg(value.toInt() / 100);
        });
}

NMTMasterMaskForm::~NMTMasterMaskForm()
{
    delete ui;
}

bool NMTMasterMaskForm::updateData()
{
    // Without the object the spin box keeps its value.
    if (mProjectDatabase && mProjectDatabase->existIndex(mLine, NmtInhibit))
        loadEdits();
    return true;
}

bool NMTMasterMaskForm::saveData()
{
    if (!mProjectDatabase)
        return false;
    // An object the line holds at this moment is overwritten only when the
    // user agrees, whoever made it, as with every service.
    const bool exists = mProjectDatabase->existIndex(mLine, NmtInhibit);
    if (exists && !checkForExistingIndex(mLine, NmtInhibit))
        return false;
    // An object the mask showed gets the time the user changed, over its
    // value as the project holds it; a time the mask only showed is not
    // written again.
    if (exists && EditField(ui->spNmtInhibit).isFilled())
        return storeEdits();
    // A new object, or one made elsewhere after the mask was filled: the
    // shown time is written whole.
    if (!exists) {
        ObjectDataBase templates;
        if (!openServiceTemplate(templates, QStringLiteral("objects.data")))
            return false;
        mProjectDatabase->copyIndexFromDatabase(&templates, 0, NmtInhibit, mLine, NmtInhibit, true);
        if (!mProjectDatabase->existIndex(mLine, NmtInhibit)) {
            StoredEdits::reportFailed(BaseTreeForm::itemName(NmtInhibit));
            return false;
        }
    }
    if (!writeValue(NmtInhibit, 0, QStringLiteral("%1").arg(ui->spNmtInhibit->value() / 100)))
        return false;
    loadEdits();
    return true;
}
