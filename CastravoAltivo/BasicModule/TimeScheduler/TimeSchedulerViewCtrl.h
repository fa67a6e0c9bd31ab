#pragma once

#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class MGHoverButton;
class MenuItemView;
class QLabel;
class TimeSchedulerViewCtrlDelegate;
class QWidget;

// What the computer does once every task has ended. None is the state at every start; the choice
// lives for the current run only.
enum TimeSchedulerMode : int32_t {
    TimeSchedulerModeNone = 0,
    TimeSchedulerModeDoNothing = 1,
    TimeSchedulerModeShutdown = 2,
    TimeSchedulerModeSleep = 3,
    TimeSchedulerModeQuit = 4,
};

// The after-tasks picker, one per process: a small menu of four rows in a pop-over bubble that the
// pages' scheduler buttons open. A choice is kept as the mode, sent as a usage event (shut down,
// sleep, quit) and reported to every registered delegate. GUI thread only.
class TimeSchedulerViewCtrl : public QObject {
    Q_OBJECT
public:
    // Sends one usage event with the given label.
    using UsageEventSink = std::function<void(const QString& label)>;

    static inline const QString kUsageCategory = QStringLiteral("Toolbox");
    static inline const QString kUsageAction = QStringLiteral("Tast_Schedule");
    // Gap between the anchor point and the bubble's arrow.
    static constexpr int kPopoverDistance = 25;

    // The one controller, made on first call; deleted when the application object is torn down.
    static TimeSchedulerViewCtrl& share();
    ~TimeSchedulerViewCtrl() override;

    // Not owned. Null is ignored, a second registration of the same delegate too. A delegate that
    // is a QObject is forgotten when it is destroyed; any other must be removed before it dies.
    void addDelegate(TimeSchedulerViewCtrlDelegate* delegate);
    void removeDelegate(TimeSchedulerViewCtrlDelegate* delegate);
    int32_t timeMode() const { return m_timeMode; }

    // Shows the pop-over above `pointInMainWindow` (main window coordinates), extending to its
    // right; it closes when it loses the active state.
    void showTimeScheduler(const QPoint& pointInMainWindow);
    void hiddenTimeSchedulerWindow();
    // Gives the button the look of the current mode (the fallback look before any choice).
    void setupTimeSchedulerUI(MGHoverButton* button);
    // The action of the four rows: selects `row` alone and makes its tag the mode.
    void menuItemClick(MenuItemView* row);

    QWidget* view() const { return m_view; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QList<MenuItemView*> menuRows() const { return m_rows; }
    // The pop-over, null before the first show.
    TipBubbleWindow* popoverWindow() const { return m_popover; }
    // Where usage events go; the shared collector unless replaced (tests).
    void setUsageEventSink(UsageEventSink sink) { m_usageEventSink = std::move(sink); }

private:
    TimeSchedulerViewCtrl();
    void setupView();
    void awakeFromNib();
    void windowDidResignKey();

    struct DelegateEntry {
        TimeSchedulerViewCtrlDelegate* delegate = nullptr;
        // Set when the delegate is a QObject: null once it is gone.
        QPointer<QObject> guard;
        bool guarded = false;
    };

    QWidget* m_view = nullptr;
    QLabel* m_titleLabel = nullptr;
    QList<MenuItemView*> m_rows;
    QWidget* m_lineBox = nullptr;
    QPointer<TipBubbleWindow> m_popover;
    QMetaObject::Connection m_resignConnection;
    int32_t m_timeMode = TimeSchedulerModeNone;
    QList<DelegateEntry> m_delegates;
    UsageEventSink m_usageEventSink;
};
