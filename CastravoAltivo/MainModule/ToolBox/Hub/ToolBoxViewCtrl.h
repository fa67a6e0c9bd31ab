#pragma once

#include "MainModule/AppEntry/IToolboxPage.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

class BackgroundView;
class QLabel;
class ToolBoxItemView;
struct Notification;

// The Toolbox page and the one place where the toolbox's tools are opened. Made hidden at window
// set-up, it serves "ToolBoxSwitchViewNotification" from then on, posted on any thread, and
// handles it on the GUI thread; the page's tiles open the same tools. Which window a tool number
// opens is the opener table's, filled where the page is made; each opening first records one
// usage event, and numbers without a tool show the "Reminder" alert. Tools run modally: an
// opener returns when its window has closed. GUI thread, except the observer.
class ToolBoxViewCtrl : public QObject, public IToolboxPage {
    Q_OBJECT
public:
    // Opens a tool and returns when its window has closed. `requester` is the request's object:
    // the hub itself for a tile click, the poster otherwise (tool 3's editor delegate).
    using ToolOpener = std::function<void(const QVariantMap& userInfo, QObject* requester)>;
    using ToolOpeners = std::map<uint64_t, ToolOpener>;
    // Records a usage event (category, action); the shared usage collector by default.
    using UsageEvent = std::function<void(const QString& category, const QString& action)>;

    static inline const QString kUsageCategory = QStringLiteral("Toolbox");
    static inline const QString kReminderTitle = QStringLiteral("Reminder");
    static inline const QString kReminderMessage = QStringLiteral("Soon to come, please wait...");

    // The page's own sizes (its layout is ours): tiles in three columns, the first group of one
    // row above the second of three.
    static constexpr int kTileWidth = 260;
    static constexpr int kTileHeight = 90;
    static constexpr int kColumnGap = 20;
    static constexpr int kRowGap = 16;
    static constexpr int kPanelMargin = 10;
    static constexpr int kCaptionHeight = 20;
    static constexpr int kPanelWidth = 3 * kTileWidth + 2 * kColumnGap + 2 * kPanelMargin;
    static constexpr int kPanelHeight = 476;

    // `riskSwitchState` reads the remote feature switch (on hides the metadata tile).
    ToolBoxViewCtrl(ToolOpeners openers, std::function<bool()> riskSwitchState, QObject* parent = nullptr);
    ~ToolBoxViewCtrl() override;

    // The page (the body box); its tiles are made the first time it is asked for.
    QWidget* view() override;
    // Centres the tile panel in the page; sent each time the page is shown.
    void setup() override;
    // Whether the screen-recorder tile exists and is disabled.
    bool isRecording() const override;
    bool riskSwitchState() const { return m_riskSwitchState && m_riskSwitchState(); }
    void setUsageEvent(UsageEvent event) { m_usageEvent = std::move(event); }
    void setOpener(uint64_t tool, ToolOpener opener) { m_openers[tool] = std::move(opener); }

    // Re-applies the panel colour and the tile icons ("kAppThemeDidChange").
    void theme();
    // The observer: any thread.
    void viewSwitchNotify(const Notification& notification);
    // The dispatcher: GUI thread; returns when the tool's window has closed.
    void toolItemNofityHandle(const Notification& notification);
    // A tile's action.
    void toolItemClick(QObject* sender);

    // The usage event action of an opened tool; empty for numbers without a tool.
    static QString usageAction(uint64_t tool);
    // The subtitle's point size for an interface language.
    static qreal subTitleFontSize(const QString& language);
    // Whether a tile's frame lies visible at the start (2, 6 to 9, and 3 with the switch on, hide).
    static bool isTileHidden(uint64_t tool, bool riskSwitchOn);

    // Parts, for tests and the gallery; null before the view is made.
    ToolBoxItemView* toolboxItem(uint64_t tool) const;
    BackgroundView* tilePanel() const { return m_viewToolkitBg; }
    QWidget* bodyBox() const { return m_boxBody; }
    QLabel* mediaToolsLabel() const { return m_lblMediaTools; }
    QLabel* otherToolsLabel() const { return m_lblOtherTools; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void setItemValue(ToolBoxItemView* item, uint64_t type, const QString& title, const QString& subTitle);
    void layout();
    void centrePanel();
    void openTool(uint64_t tool, const QVariantMap& userInfo, QObject* requester);
    void showReminder();

    ToolOpeners m_openers;
    std::function<bool()> m_riskSwitchState;
    UsageEvent m_usageEvent;
    QPointer<QWidget> m_boxBody;
    BackgroundView* m_viewToolkitBg = nullptr;
    QLabel* m_lblMediaTools = nullptr;
    QLabel* m_lblOtherTools = nullptr;
    // The tile registry, by tool number; empty until the view is made.
    std::map<uint64_t, ToolBoxItemView*> m_toolboxItems;
};
