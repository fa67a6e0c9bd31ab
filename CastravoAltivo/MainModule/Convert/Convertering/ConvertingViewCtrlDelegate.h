#pragma once

#include <memory>

class ConvertingViewCtrl;
class IM_ConvertTask;

// What the converting list tells the Convert page. GUI thread.
class ConvertingViewCtrlDelegate {
public:
    virtual ~ConvertingViewCtrlDelegate() = default;

    // A run starts (true: lock the page) or ends (false).
    virtual void convertingViewChangeConvertState(ConvertingViewCtrl* list, bool converting) = 0;
    // Whether the Merge All switch may be used now.
    virtual void convertingViewChangeMergeEnabled(ConvertingViewCtrl* list, bool enabled) = 0;
    // A task ended successfully: its output is complete at its outputFile.
    virtual void convertingViewConverterFinish(ConvertingViewCtrl* list,
                                               const std::shared_ptr<IM_ConvertTask>& task) = 0;
    // The list switched "ConvertSameAsSource" off; the page updates its output-folder choice.
    virtual void convertingViewConvertSameAsSource(ConvertingViewCtrl* list) = 0;
};
