#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <cstdint>

// Automatic bits of an encoder record (kEncAuto*): a set bit lets that output value follow the
// source. `mask` may hold several bits; a test is true when any of them is set.
bool IsAutomaticOfMask(uint32_t mask, uint32_t bit);
bool IsAutomaticOfEncParam(const tagEncodeParamEx* param, uint32_t bit);
void SetAutomaticOfEncParam(tagEncodeParamEx* param, uint32_t bit, bool on);
