#pragma once

// Marks the names libTellwick exports; everything else in the library stays hidden.
#define TELLWICK_EXPORT __attribute__((visibility("default")))
