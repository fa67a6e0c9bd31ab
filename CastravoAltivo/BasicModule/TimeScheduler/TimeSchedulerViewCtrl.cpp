/*
 * Builds the four-row menu for choosing what happens after the tasks, shows it in a bubble and
 * passes the choice on. One table, kModeLooks, supplies the rows' texts and icons, the usage
 * labels and the look of the scheduler buttons. A click ends in menuItemClick(), which stores the
 * mode first, then sends the usage event and calls the delegates, so they can already read the new
 * mode. The bubble is made at the first show and reused; a connection that lives only while it is
 * shown closes it when it loses the active state.
 */
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrlDelegate.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>

namespace {

// Texts are plain literals so that the table can be constexpr; title is the untranslated source
// text, and buttonSlices joins three slice names with commas.
struct ModeLook {
    int32_t mode;
    const char* title;
    const char* icon;
    const char* alterIcon;
    const char* buttonSlices;
    // Null: no usage event.
    const char* usageLabel;
};

// Titles and tool tips are the same localised texts.
constexpr ModeLook kModeLooks[] = {
    {TimeSchedulerModeDoNothing, QT_TRANSLATE_NOOP("TimeSchedulerViewCtrl", "Do nothing"), "Slice-picture-954_",
     "Slice-picture-956_", "Slice-picture-1134_,Slice-picture-1136_,Slice-picture-1138_", nullptr},
    {TimeSchedulerModeShutdown, QT_TRANSLATE_NOOP("TimeSchedulerViewCtrl", "Shutdown"), "Slice-picture-960_",
     "Slice-picture-962_", "Slice-picture-1140_,Slice-picture-1142_,Slice-picture-1144_", "Shutdown"},
    {TimeSchedulerModeSleep, QT_TRANSLATE_NOOP("TimeSchedulerViewCtrl", "Sleep"), "Slice-picture-966_",
     "Slice-picture-968_", "Slice-picture-1146_,Slice-picture-1148_,Slice-picture-1150_", "Sleep"},
    {TimeSchedulerModeQuit, QT_TRANSLATE_NOOP("TimeSchedulerViewCtrl", "Quit"), "Slice-picture-972_",
     "Slice-picture-974_", "Slice-picture-1152_,Slice-picture-1154_,Slice-picture-1156_", "Quit"},
};

// Answers null for a mode without a table entry, which includes TimeSchedulerModeNone, so callers
// must check the result.
const ModeLook* lookForMode(int32_t mode)
{
    for (const ModeLook& look : kModeLooks) {
        if (look.mode == mode) {
            return &look;
        }
    }
    return nullptr;
}

// Translates at the time of the call. The context has to equal the one in the QT_TRANSLATE_NOOP
// marks, or the lookup falls back to the source text.
QString localized(const char* key)
{
    return QCoreApplication::translate("TimeSchedulerViewCtrl", key);
}

constexpr int kViewWidth = 160;
constexpr int kTitleHeight = 30;
constexpr int kRowHeight = 30;
constexpr int kBottomPadding = 5;

TimeSchedulerViewCtrl* sharedInstance = nullptr;

// Runs at the start of the application object's teardown, while widgets can still be deleted.
void deleteSharedInstance()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

} // namespace

TimeSchedulerViewCtrl& TimeSchedulerViewCtrl::share()
{
    if (!sharedInstance) {
        sharedInstance = new TimeSchedulerViewCtrl();
        // Registered together with the creation, so the instance is deleted while the application
        // object still exists, as widgets require.
        qAddPostRoutine(deleteSharedInstance);
    }
    return *sharedInstance;
}

TimeSchedulerViewCtrl::TimeSchedulerViewCtrl()
    : m_usageEventSink([](const QString& label) {
          GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(kUsageCategory, kUsageAction,
                                                                                      label, QStringLiteral("0"));
      })
{
    // Must come before awakeFromNib(), which fills the rows and the title label created here.
    setupView();
    awakeFromNib();
}

TimeSchedulerViewCtrl::~TimeSchedulerViewCtrl()
{
    // The pointer is null if the bubble was never shown or is already gone, and deleting null does
    // nothing. The label, the line and the rows are children of m_view.
    delete m_popover.data();
    delete m_view;
}

void TimeSchedulerViewCtrl::setupView()
{
    m_view = new QWidget();
    m_view->setAutoFillBackground(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, ThemeColor::popWinBackgroundColor().color());
    m_view->setPalette(palette);

    m_titleLabel = new QLabel(m_view);
    m_titleLabel->setGeometry(10, 0, kViewWidth - 20, kTitleHeight);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_lineBox = new QWidget(m_view);
    m_lineBox->setGeometry(0, kTitleHeight, kViewWidth, 1);
    m_lineBox->setAutoFillBackground(true);
    QPalette linePalette = m_lineBox->palette();
    linePalette.setColor(QPalette::Window, ThemeColor::color_2F2B2C().color());
    m_lineBox->setPalette(linePalette);

    // Rows start below the title and its one-pixel line, at y = 31, 61, 91 and 121. The count must
    // not exceed the entries of kModeLooks, because awakeFromNib() uses the row index to read that
    // table.
    for (int i = 0; i < 4; ++i) {
        auto* row = new MenuItemView(m_view);
        row->setGeometry(0, kTitleHeight + 1 + i * kRowHeight, kViewWidth, kRowHeight);
        m_rows.append(row);
    }
    // 30 + 1 + 4 * 30 + 5 gives a height of 156.
    m_view->resize(kViewWidth, kTitleHeight + 1 + 4 * kRowHeight + kBottomPadding);
}

void TimeSchedulerViewCtrl::awakeFromNib()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const ModeLook& look = kModeLooks[i];
        MenuItemView* row = m_rows.at(i);
        row->setTitle(localized(look.title));
        // The tag carries the mode from the table to menuItemClick(), so table order can change
        // without changing what a row selects.
        row->setTagValue(look.mode);
        row->setIcon(UIManager::sliceNamedInMain(QString::fromLatin1(look.icon)));
        row->setAlterIcon(UIManager::sliceNamedInMain(QString::fromLatin1(look.alterIcon)));
        row->setTarget(this);
        row->setSelector([this](MenuItemView* sender) { menuItemClick(sender); });
    }
    m_titleLabel->setText(localized(QT_TRANSLATE_NOOP("TimeSchedulerViewCtrl", "When task is complete")));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_titleLabel->setPalette(palette);
    const QString language = CommonFunUI::localLanguage();
    // The language is compared exactly: "de" and "fr" get size 11, everything else 12.
    m_titleLabel->setFont(
        FontExtension::systemFontOfSize(language == QLatin1String("de") || language == QLatin1String("fr") ? 11 : 12));
}

void TimeSchedulerViewCtrl::addDelegate(TimeSchedulerViewCtrlDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    for (const DelegateEntry& entry : std::as_const(m_delegates)) {
        // An entry whose QObject is gone doesn't count as a duplicate: a new delegate may have
        // been allocated at the same address and must still be registered.
        if (entry.delegate == delegate && (!entry.guarded || entry.guard)) {
            return;
        }
    }
    DelegateEntry entry;
    entry.delegate = delegate;
    if (auto* object = dynamic_cast<QObject*>(delegate)) {
        entry.guard = object;
        entry.guarded = true;
    }
    m_delegates.append(entry);
}

void TimeSchedulerViewCtrl::removeDelegate(TimeSchedulerViewCtrlDelegate* delegate)
{
    // Compares addresses without touching the delegate, so it can be called from the delegate's
    // own destructor.
    m_delegates.removeIf([delegate](const DelegateEntry& entry) { return entry.delegate == delegate; });
}

// Has no shortcut for the row already selected: clicking it again sends the event and calls the
// delegates once more.
void TimeSchedulerViewCtrl::menuItemClick(MenuItemView* row)
{
    if (!row) {
        return;
    }
    for (MenuItemView* other : std::as_const(m_rows)) {
        if (other != row) {
            other->setIsSelected(false);
            other->update();
        }
    }
    row->setIsSelected(true);
    row->update();
    m_timeMode = row->tagValue();
    const ModeLook* look = lookForMode(m_timeMode);
    if (look && look->usageLabel && m_usageEventSink) {
        m_usageEventSink(QString::fromLatin1(look->usageLabel));
    }
    // Gone QObject delegates drop out; a delegate may remove itself (or another) while called.
    m_delegates.removeIf([](const DelegateEntry& entry) { return entry.guarded && !entry.guard; });
    // Iterates over a copy because a delegate may change m_delegates during its call. One added
    // meanwhile is first called at the next click.
    const QList<DelegateEntry> delegates = m_delegates;
    for (const DelegateEntry& entry : delegates) {
        const bool stillRegistered = std::any_of(m_delegates.cbegin(), m_delegates.cend(),
                                                 [&](const DelegateEntry& e) { return e.delegate == entry.delegate; });
        // Checked again just before each call, since an earlier delegate in this round may have
        // removed or destroyed this one.
        if (stillRegistered && (!entry.guarded || entry.guard)) {
            entry.delegate->timeSchedulerValueDidChange(this);
        }
    }
}

void TimeSchedulerViewCtrl::setupTimeSchedulerUI(MGHoverButton* button)
{
    if (!button) {
        return;
    }
    if (const ModeLook* look = lookForMode(m_timeMode)) {
        UIManager::setupHoverButtonThemeInMain(
            button, UIStyle::styleWithSliceToolTip(QString::fromLatin1(look->buttonSlices), localized(look->title)));
        return;
    }
    // Reached while no choice has been made, as mode 0 has no table entry.
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setNormalSliceName(QStringLiteral("Slice-picture-188_"));
    button->setHoverSliceName(QStringLiteral("Slice-picture-190_"));
    button->setDownSliceName(QStringLiteral("Slice-picture-192_"));
    button->update();
}

void TimeSchedulerViewCtrl::showTimeScheduler(const QPoint& pointInMainWindow)
{
    if (!m_popover) {
        m_popover = new TipBubbleWindow(m_view);
        m_popover->setInWindow(ApplicationAppMainWindow::applicationMainWindow());
        m_popover->setBackgroundColor(ThemeColor::popWinBackgroundColor());
        m_popover->setBorderWidth(1);
        m_popover->setCornerRadius(3);
        m_popover->setArrowBaseWidth(12);
        m_popover->setArrowHeight(12);
        m_popover->setHasArrow(true);
        m_popover->setDistance(kPopoverDistance);
        m_popover->setExtendsRight(true);
    }
    // Repeated at every show, so a reused bubble belongs to the current main window and not to the
    // one from its creation.
    m_popover->setInWindow(ApplicationAppMainWindow::applicationMainWindow());
    // An earlier connection still in place is kept; a second one would call the handler twice.
    if (!m_resignConnection) {
        m_resignConnection = connect(m_popover, &TipBubbleWindow::resignedKey, this, [this] { windowDidResignKey(); });
    }
    m_popover->setPointSide(pointInMainWindow, TipBubbleSideAbove);
    m_popover->show();
    m_popover->raise();
    // The bubble closes on losing the active state, so it has to gain it first.
    m_popover->activateWindow();
}

void TimeSchedulerViewCtrl::windowDidResignKey()
{
    hiddenTimeSchedulerWindow();
}

void TimeSchedulerViewCtrl::hiddenTimeSchedulerWindow()
{
    if (!m_popover || !m_popover->isVisible()) {
        return;
    }
    // Disconnected before hide(), because hiding can itself take the active state away and lead
    // back into this method. Clearing the handle lets the next show connect again.
    disconnect(m_resignConnection);
    m_resignConnection = {};
    m_popover->hide();
}
