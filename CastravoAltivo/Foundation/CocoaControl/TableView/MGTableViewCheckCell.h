#pragma once

#include "Foundation/CocoaControl/TableView/SliceCheckCell.h"

// A check-box column drawn from "Slice-picture-121_" (on) and "Slice-picture-119_" (off).
class MGTableViewCheckCell : public SliceCheckCell {
    Q_OBJECT
public:
    explicit MGTableViewCheckCell(QObject* parent = nullptr);
};
