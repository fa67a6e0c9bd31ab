/*
 * Hands out one lazily made static object whose counting call ignores its arguments.
 */
#include "BasicModule/DataCollection/ZTDataColleciton.h"

ZTDataColleciton& ZTDataColleciton::share()
{
    static ZTDataColleciton shared;
    return shared;
}

void ZTDataColleciton::commIncreaseDataCollect(const QString&, const QString&) {}
