/*
 * Tests, sets and clears bits in a record's EncAutoFlag; a null record reads as not automatic, and
 * setting one does nothing.
 */
#include "Velmora/EncodeParamAutomatic.h"

bool IsAutomaticOfMask(uint32_t mask, uint32_t bit)
{
    return (mask & bit) != 0;
}

bool IsAutomaticOfEncParam(const tagEncodeParamEx* param, uint32_t bit)
{
    return param && IsAutomaticOfMask(param->EncAutoFlag, bit);
}

void SetAutomaticOfEncParam(tagEncodeParamEx* param, uint32_t bit, bool on)
{
    if (!param) {
        return;
    }
    if (on) {
        param->EncAutoFlag |= bit;
    } else {
        param->EncAutoFlag &= ~bit;
    }
}
