#pragma once

#include "Foundation/CocoaControl/TableView/SliceCheckCell.h"

// A check-box column drawn from "Slice-picture-113_" (on) and "Slice-picture-109_" (off); the one
// whose clicks QVCustomTableView turns into adding or removing the row from the selection.
class TableViewCheckCell : public SliceCheckCell {
    Q_OBJECT
public:
    explicit TableViewCheckCell(QObject* parent = nullptr);
};
