#ifndef COMMONGENERATORHELPER_H
#define COMMONGENERATORHELPER_H

#include <QObject>

#include "commongeneratorhelperbase.h"

// Common C text for the classic embedded stacks (see CommonGeneratorHelperBase).
// Generators build one as a local object, ask for a piece of text and let it
// go; the database is never owned.
class CommonGeneratorHelper : public QObject, public CommonGeneratorHelperBase
{
    Q_OBJECT

public:
    explicit CommonGeneratorHelper(ObjectDataBase *database, QObject *parent = nullptr);
    ~CommonGeneratorHelper() override;
};

#endif // COMMONGENERATORHELPER_H
