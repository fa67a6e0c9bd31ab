/*
 * Fixes the two slice picture names handed to the SliceCheckCell base.
 */
#include "Foundation/CocoaControl/TableView/MGTableViewCheckCell.h"

MGTableViewCheckCell::MGTableViewCheckCell(QObject* parent)
    : SliceCheckCell(QStringLiteral("Slice-picture-121_"), QStringLiteral("Slice-picture-119_"), parent)
{
}
