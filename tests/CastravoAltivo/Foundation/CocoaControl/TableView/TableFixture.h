/*
 * Writes two slice sheets into the test home and registers them with the shared SlicesManager, so
 * that table code finds its pictures by name. A solid colour per slice lets a test tell from one
 * pixel which slice was drawn. Call it before the first paint.
 */
#pragma once

#include "Groundel/SlicesManager.h"
#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

// The slices the table, its header and cells draw, as solid blocks in known colours.
inline void registerTableSlices()
{
    SlicesManager& slices = SlicesManager::defaultManager();
    const QString folder = TestHome::path() + QStringLiteral("/tablesheets");
    // The colours within the sheets must stay distinct, and the sizes matter too: tests calculate
    // their sample points from the 10-point and 12-point blocks.
    slices.addConfigFile(SliceSheetFixture::write(folder, QStringLiteral("MainSlice"),
                                                  {{QStringLiteral("Slice-picture-113_"), {10, 10}, Qt::green, {}},
                                                   {QStringLiteral("Slice-picture-109_"), {10, 10}, Qt::blue, {}},
                                                   {QStringLiteral("Slice-picture-121_"), {10, 10}, Qt::yellow, {}},
                                                   {QStringLiteral("Slice-picture-119_"), {10, 10}, Qt::cyan, {}},
                                                   {QStringLiteral("slice-775_"), {12, 12}, Qt::red, {}},
                                                   {QStringLiteral("slice-776_"), {12, 12}, Qt::magenta, {}},
                                                   {QStringLiteral("slice-777_"), {12, 12}, Qt::darkRed, {}}}));
    slices.addConfigFile(SliceSheetFixture::write(
        folder, QStringLiteral("ToolboxSlice"), {{QStringLiteral("toolbox-160_"), {12, 12}, Qt::gray, {4, 4, 4, 4}}}));
}
