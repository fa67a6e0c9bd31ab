#pragma once

#include "DataModule/CameraDevice/DiskDescription.h"

#include <cstdint>

// The identity of a disk: a hash of its BSD name, 0 for a disk without one.
uint64_t DADiskHash(const DiskDescription& disk);
uint64_t DADiskHash(const QString& bsdName);
bool DADiskEqual(const DiskDescription& a, const DiskDescription& b);
