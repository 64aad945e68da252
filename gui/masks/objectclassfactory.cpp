#include "objectclassfactory.h"

#include "eb_6000_maskform.h"
#include "devicetypemaskform.h"
#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "mpdo_dispachterform.h"
#include "mpdo_scannermaskform.h"
#include "nmt_1f80_maskform.h"
#include "nmt_1f81_maskform.h"
#include "pdomappingmaskform.h"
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
    else if (index >= 0x1FA0 && index <= 0x1FCF)
        mask = new MPDO_ScannerMaskForm(parent);
    else if (index >= 0x1FD0 && index <= 0x1FFF)
        mask = new MPDO_DispachterForm(parent);
    else if (index == 0x1F80)
        mask = new NMT_1F80_MaskForm(parent);
    else if (index == 0x1F81)
        mask = new NMT_1F81_MaskForm(parent);
    else if (index == 0x6000)
        mask = new EB_6000_MaskForm(parent);
    else if (index == 0x1000)
        mask = new DeviceTypeMaskForm(parent);
    if (!mask)
        return nullptr;
    mask->setObjectIndex(index);
    mask->setNode(line);
    return mask;
}
