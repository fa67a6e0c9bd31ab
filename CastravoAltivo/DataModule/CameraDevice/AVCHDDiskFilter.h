#pragma once

#include "DataModule/CameraDevice/DiskFilter.h"

// Passes camcorder volumes only: a mounted volume with AVCHD/BDMV, PRIVATE/AVCHD/BDMV or DCIM.
class AVCHDDiskFilter : public DiskFilter {
public:
    bool isItemValid(const std::shared_ptr<DiskItem>& item) const override;

private:
    friend class DiskFilter;
    using DiskFilter::DiskFilter;
};
