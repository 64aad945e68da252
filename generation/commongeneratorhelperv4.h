#ifndef COMMONGENERATORHELPERV4_H
#define COMMONGENERATORHELPERV4_H

#include <QObject>

#include "commongeneratorhelperbase.h"

// Common C text for the V4 stacks: the same text as CommonGeneratorHelper
// with the V4 stack names in the common initialisation structure.
class CommonGeneratorHelperV4 : public QObject, public CommonGeneratorHelperBase
{
    Q_OBJECT

public:
    explicit CommonGeneratorHelperV4(ObjectDataBase *database, QObject *parent = nullptr);
    ~CommonGeneratorHelperV4() override;
};

#endif // COMMONGENERATORHELPERV4_H
