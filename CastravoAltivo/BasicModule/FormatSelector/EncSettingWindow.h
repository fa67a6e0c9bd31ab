#pragma once

#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtlDelegate.h"

#include "Questrel/tagEncodeParamEx.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class FormatItem;

// What the parameter manager asks of the encoder settings window for one edit. GUI thread; the
// manager owns the window for the edit and is its delegate while it lives.
class EncSettingWindow {
public:
    virtual ~EncSettingWindow() = default;

    // Not owned; the manager outlives the window of its edit.
    virtual void setDelegate(EncSettingWindowCtlDelegate* delegate) = 0;
    virtual void setFormatItem(const std::shared_ptr<FormatItem>& format, const tagEncodeParamEx& encodeParam) = 0;
    // -1000 for OK, Create, Save and the close box; -1001 for Cancel.
    virtual int runModal() = 0;
    virtual tagEncodeParamEx encodeParam() const = 0;
    virtual std::shared_ptr<FormatItem> formatItem() const = 0;
    // The typed title of a new or re-saved custom format.
    virtual QString title() const = 0;
    // True after Create or Save.
    virtual bool hasCustomInput() const = 0;
    virtual QRect frame() const = 0;

    // Makes the window of an edit: the factory's when one is set (tests), else the real window.
    using Factory = std::function<std::unique_ptr<EncSettingWindow>()>;
    static void setFactory(Factory factory);
    static std::unique_ptr<EncSettingWindow> make();
};
