#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class FormatSelectViewCtrlDelegate;
class QWidget;

// The controller shown in the format selector's window: the format list view, or a stand-in in
// tests. Owned by the window; GUI thread.
class FormatSelectorContent : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QWidget* view() = 0;
    virtual void setFormatItemID(int32_t formatID) = 0;
    virtual void setDelegate(FormatSelectViewCtrlDelegate* delegate) = 0;

    // Makes the content of each new selector window; empty restores the format list view.
    using Factory = std::function<FormatSelectorContent*()>;
    static void setFactory(Factory factory);
    static FormatSelectorContent* make();
};
