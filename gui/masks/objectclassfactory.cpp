#include "objectclassfactory.h"

#include "devicetypemaskform.h"
#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "pdomappingmaskform.h"
#include "pendingobjectmask.h"
#include "safetyconfigurationsignatureform.h"
#include "syncmaskforms.h"
#include "timecobidmaskform.h"

BaseObjectMask *ObjectClassFactory::getObjectMask(quint8 line, quint16 index, quint16 profile,
                                                  QWidget *parent)
{
    if (!BaseTreeForm::hasIndexMask(index))
        return nullptr;
    // 0x6000 has a mask only in the CiA 454 profile.
    if (index == 0x6000 && profile != 454)
        return nullptr;
    BaseObjectMask *mask = nullptr;
    if (index >= 0x1381 && index <= 0x13BF)
        mask = new PdoMappingMaskForm(PdoMappingMaskForm::SRDO, parent);
    else if (index >= 0x1600 && index <= 0x17FF)
        mask = new PdoMappingMaskForm(PdoMappingMaskForm::RPDO, parent);
    else if (index >= 0x1A00 && index <= 0x1BFF)
        mask = new PdoMappingMaskForm(PdoMappingMaskForm::TPDO, parent);
    else if (index == 0x1016)
        mask = new HeartbeatConsumerMaskForm(parent);
    else if (index == 0x1017)
        mask = new HeartbeatProducerMaskForm(parent);
    else if (index == 0x1006)
        mask = new SyncIntervalMaskForm(parent);
    else if (index == 0x1012)
        mask = new TimeCobIdMaskForm(parent);
    else if (index == 0x13FF)
        mask = new SafetyConfigurationSignatureForm(parent);
    else if (index == 0x1000)
        mask = new DeviceTypeMaskForm(parent);
    else
        mask = new PendingObjectMask(index, parent);
    mask->setObjectIndex(index);
    mask->setNode(line);
    return mask;
}
