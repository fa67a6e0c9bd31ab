/*
 * Supplies two slice names; SliceCheckCell does the drawing and clicking.
 */
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"

TableViewCheckCell::TableViewCheckCell(QObject* parent)
    : SliceCheckCell(QStringLiteral("Slice-picture-113_"), QStringLiteral("Slice-picture-109_"), parent)
{
}
