/*
 * Builds the download page's widgets in code, lays them out by hand and ties the two lists to
 * them. The constructor makes both lists first, because buildView places their views and buttons;
 * awakeFromNib then fills in texts and stored settings and picks the first tab. The body stack's
 * current widget is the record of which tab is active, and the count label and the finished badge
 * both depend on it. A finished task comes in from the downloading list through
 * mediaDownloadTaskDidFinished and is handed to the finished list. The commands of the lower
 * button band go straight to the finished list.
 */
#include "MainModule/Download/DownloadViewCtrl.h"

#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButtonCell.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/SecretRedaction.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/OneModeConvertSetting.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kMargin = 16;
constexpr int kTabHeight = 40;
constexpr int kTabMargin = 4;

// A tab button in its three-part slice.
void styleTab(MGHoverButton* button, const QString& slice)
{
    button->setDrawMode(1);
    button->setImageName(QStringLiteral("window"));
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    button->setTextColor(ThemeColor::color_CACACA());
    button->update();
}

// Zero gives an empty text, so an empty list shows no count; 3 gives "3 items". The "%d" is
// replaced as plain text after translation, so a translation has to keep it.
QString itemsText(uint64_t count)
{
    return count < 1 ? QString()
                     : localized("%d items").replace(QLatin1String("%d"), QString::number(qulonglong(count)));
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // Vertical centring lets layoutView give a label the whole height of its band and still have
    // the text in the middle.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return label;
}

// Uses the widget's present height, so a widget must be sized before it is placed. A 26-high
// button in the 50-high header lands at y 12.
int centredY(int bandHeight, const QWidget* widget)
{
    return (bandHeight - widget->height()) / 2;
}

} // namespace

DownloadViewCtrl::DownloadViewCtrl(QObject* parent) : QObject(parent), m_clock(&GolobFun::timeGetTime)
{
    m_downloading = std::make_unique<DownloadingViewCtr>();
    m_downloading->setDelegate(this);
    m_downloaded = std::make_unique<DownloadedViewCtrl>();
    m_downloaded->setDelegate(this);
    DownloadedListServices services;
    // The lambda holds the list as a plain pointer and also hands it to the player as the list
    // being played. The destructor therefore calls forgetList before it deletes the list.
    services.play = [list = m_downloaded.get()](const MediaListFiles::PlayItem& item) {
        MediaPlayerWinCtrl::playFromList(MediaPlayerItem::playItemWithFilePath(item.filePath, item.subtitles), list);
    };
    m_downloaded->setServices(std::move(services));
    // A playlist's head row counts its members that have finished.
    m_downloading->setFinishedCountProvider(
        [this](const QString& playlistID) { return int32_t(m_downloaded->getPlaylistCountByID(playlistID)); });
    buildView();
    awakeFromNib();
    // Registered last, because both handlers work on widgets that buildView has to make first.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kDragURLToMainApp,
                       [this](const Notification& notification) { dragURLtoApp(notification.object); });
    center.addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
}

DownloadViewCtrl::~DownloadViewCtrl()
{
    // The notification centre, the player, the scheduler and the format selector are shared and
    // may refer to this page or its list. They are made to let go before anything is deleted.
    NotificationCenter::defaultCenter().removeObserver(this);
    MediaPlayerWinCtrl::forgetList(m_downloaded.get());
    TimeSchedulerViewCtrl::share().removeDelegate(this);
    // Another owner may have taken the selector over since, so the delegate is cleared only while
    // it is still this page. A page that never opened the selector does not touch it at all.
    if (m_askedFormatSelector && FormatSelector::sharedFormatSelector().delegate() == this) {
        FormatSelector::sharedFormatSelector().setDelegate(nullptr);
    }
    // The lists' views are children of ours: take them back so each owner deletes its own.
    m_view->removeEventFilter(this);
    for (QWidget* list :
         {m_downloading ? m_downloading->view() : nullptr, m_downloaded ? m_downloaded->view() : nullptr}) {
        if (list) {
            list->setParent(nullptr);
        }
    }
    m_downloaded.reset();
    m_downloading.reset();
    delete m_view.data();
}

// ---- the view

void DownloadViewCtrl::buildView()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DownloadView"));
    page->setMinimumSize(760, 420);
    // Gives layoutView real numbers to work with when awakeFromNib calls it, before a host has
    // sized the page.
    page->resize(1000, 650);
    m_view = page;

    m_headBox = new BackgroundView(page);
    m_psateUrlBtn = new MGPopupButton(m_headBox);
    m_psateUrlBtn->resize(130, 30);
    // The arrow strip sends its action only to a button that has a target.
    m_psateUrlBtn->setTarget(this);
    m_psateUrlBtn->setAction([this](MGPopupButton*) { pasteUrl(); });
    m_psateUrlBtn->setPopTarget(this);
    m_psateUrlBtn->setPopupAction([this](MGPopupButton*) { clickPopupButton(); });
    // Resume All and Pause All are the list's: it keeps them enabled as its tasks allow.
    m_downloading->placeAllButtonsIn(m_headBox);
    // These two buttons are made by the downloading list. The page labels, places and styles them
    // and shows or hides them with the tab, but connects no clicks of its own.
    m_startAllTaskBtn = m_downloading->resumeAllButton();
    m_pauseAllTaskBtn = m_downloading->pauseAllButton();
    m_deleteTaskBtn = new MGHoverButton(m_headBox);
    m_deleteTaskBtn->resize(100, 26);
    connect(m_deleteTaskBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::deleteTask);
    // The enabled state of this button doubles as the recording flag: isRecording answers true
    // while it is disabled.
    m_btnRecord = new MGHoverButton(m_headBox);
    m_btnRecord->resize(120, 26);

    m_btnTimeSchedule = new MGHoverButton(m_headBox);
    m_btnTimeSchedule->resize(24, 24);
    connect(m_btnTimeSchedule, &QAbstractButton::clicked, this, &DownloadViewCtrl::clickTimeShedule);
    m_boxLine = new BackgroundView(m_headBox);
    m_boxLine->resize(1, 24);
    m_btnLightning = new MGHoverButton(m_headBox);
    m_btnLightning->resize(20, 20);
    m_lblTurboTask = makeLabel(m_headBox, QString());
    m_turboTaskBtn = new MGHoverButton(m_headBox);
    m_turboTaskBtn->setCheckable(true);
    m_turboTaskBtn->resize(36, 20);
    connect(m_turboTaskBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::clickSpeedUp);
    m_lblConverted = makeLabel(m_headBox, QString());
    // The one-click switch: one control carries the look and the action.
    m_oneConverterBtn = new MGHoverButton(m_headBox);
    m_oneConverterBtn->setCheckable(true);
    m_oneConverterBtn->resize(kSwitchWidth, kSwitchHeight);
    connect(m_oneConverterBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::oneClickConverter);
    m_headerLineBox = new BackgroundView(page);

    m_tabBox = new BackgroundView(page);
    m_downloadingBtn = new MGHoverButton(m_tabBox);
    m_downloadedBtn = new MGHoverButton(m_tabBox);
    // switchDispalyContent tells the tabs apart by the button pointer it is given, so each tab
    // passes its own button.
    connect(m_downloadingBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(m_downloadingBtn); });
    connect(m_downloadedBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(m_downloadedBtn); });

    m_bodyBox = new BackgroundView(page);
    m_bodyStack = new QStackedWidget(m_bodyBox);
    // Adding the views makes them children of the stack, which is why the destructor has to detach
    // them before it deletes the page.
    m_bodyStack->addWidget(m_downloading->view());
    m_bodyStack->addWidget(m_downloaded->view());

    m_buttonBox = new BackgroundView(page);
    m_deleteItemBtn = new MGHoverButton(m_buttonBox);
    m_openItemPathBtn = new MGHoverButton(m_buttonBox);
    m_converterItemBtn = new MGHoverButton(m_buttonBox);
    m_transferItemBtn = new MGHoverButton(m_buttonBox);
    m_deleteItemBtn->setText(localized("Delete"));
    m_openItemPathBtn->setText(localized("Open Folder"));
    m_converterItemBtn->setText(localized("Convert"));
    m_transferItemBtn->setText(localized("Transfer"));
    for (MGHoverButton* button : {m_deleteItemBtn, m_openItemPathBtn, m_converterItemBtn, m_transferItemBtn}) {
        button->resize(90, 26);
        ViewAdaptFrame::frameToFitWithAlign(button, ViewAdaptFrame::AlignLeftEdge, 12);
    }
    m_stateInfoLable = makeLabel(m_buttonBox, QString());
    m_searchField = new SearchField(m_buttonBox);
    m_searchField->resize(220, 26);
    connect(m_deleteItemBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::deleteItem);
    connect(m_openItemPathBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::openItem);
    connect(m_converterItemBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::converterItem);
    connect(m_transferItemBtn, &QAbstractButton::clicked, this, &DownloadViewCtrl::transferItem);

    // This filter is how a resize of the page reaches layoutView. It goes in last, once the
    // widgets that layoutView moves exist.
    page->installEventFilter(this);
}

void DownloadViewCtrl::awakeFromNib()
{
    m_headerLineBox->hide();
    m_psateUrlBtn->setText(localized("Paste URL"));
    m_startAllTaskBtn->setText(localized("Resume All"));
    m_pauseAllTaskBtn->setText(localized("Pause All"));
    m_deleteTaskBtn->setText(localized("Delete All"));
    m_btnRecord->setText(localized("Record Video"));
    ViewAdaptFrame::frameToFitWithAlign(m_psateUrlBtn, ViewAdaptFrame::AlignLeftEdge, 16);
    ViewAdaptFrame::frameToFitWithAlign(m_btnRecord, ViewAdaptFrame::AlignLeftEdge, 16);

    UserDefaults& defaults = UserDefaults::standard();
    // The first start writes an explicit off, so the key exists from then on.
    if (!defaults.objectForKey(kDownAndConvertOneModeKey).isValid()) {
        defaults.setBool(false, kDownAndConvertOneModeKey);
    }
    const bool oneClick = defaults.boolForKey(kDownAndConvertOneModeKey);
    // Matched by removeDelegate in the destructor; the scheduler is shared.
    TimeSchedulerViewCtrl::share().addDelegate(this);
    m_oneConverterBtn->setChecked(oneClick);
    const std::optional<OneModeConvertSetting::Value> format = OneModeConvertSetting::load();
    // With the mode on but no format stored, the title is empty and the text simply ends after
    // "to".
    m_lblConverted->setText(oneClick
                                ? localized("Download then Convert to %1").arg(format ? format->formatTitle : QString())
                                : localized("Download then Convert"));

    m_lblTurboTask->setText(localized("Turbo Mode:"));
    m_btnLightning->setToolTip(localized("Turbo Mode"));
    m_btnTimeSchedule->setToolTip(localized("After Tasks"));

    // The field sits in this page's button band, but the finished list is given it to work with;
    // the page itself only places, themes and clears it.
    m_downloaded->setSearchFeild(m_searchField);
    m_downloadingBtn->setText(localized("Downloading"));
    m_downloadedBtn->setText(localized("Finished"));
    for (MGHoverButton* tab : {m_downloadingBtn, m_downloadedBtn}) {
        // The width is the text plus 2 * 4 + 24 = 32, so a text 50 wide makes a tab 82 wide. It is
        // measured once, here, so a later change of text would need a new resize.
        tab->resize(tab->fontMetrics().horizontalAdvance(tab->text()) + 2 * kTabMargin + 24, 28);
    }

    // No recorder exists here: the button stays hidden and enabled (isRecording answers NO).
    m_btnRecord->hide();
    layoutView();
    // Also sets the look of the turbo and one-click switches from the stored settings, so they
    // need no separate call here.
    theme();
    // Finished first when nothing downloads and something has finished.
    const bool finishedFirst = m_downloading->tasksCount() == 0 && !m_downloaded->downloadedNodeArr().isEmpty();
    // Comes last because it refreshes the chosen list, sets the count and overrides the tab look
    // that theme has just set.
    switchDispalyContent(finishedFirst ? m_downloadedBtn : m_downloadingBtn);
}

// Frames, top to bottom: the header band, the body, the button band. Left in the header: Paste
// URL, Resume All, Pause All, Delete All; right: the after-tasks button, the separator, the turbo
// controls, then the one-click label and switch.
void DownloadViewCtrl::layoutView()
{
    QWidget* page = m_view;
    const int width = page->width();
    const int height = page->height();

    m_headBox->setGeometry(0, 0, width, kHeadHeight);
    int x = kMargin;
    // Each button starts where the one before it ended plus a gap: 14 after Paste URL, 8 after the
    // others. A Paste URL button 130 wide at x 16 puts Resume All at 160.
    for (QWidget* button :
         std::initializer_list<QWidget*>{m_psateUrlBtn, m_startAllTaskBtn, m_pauseAllTaskBtn, m_deleteTaskBtn}) {
        if (button != m_psateUrlBtn) {
            ViewAdaptFrame::frameToFitWithAlign(button, ViewAdaptFrame::AlignLeftEdge, 12);
            // The fit may leave a short text with a narrow button, so 90 is the least width; the
            // height is fixed at 26.
            button->resize(std::max(button->width(), 90), 26);
        }
        button->move(x, centredY(kHeadHeight, button));
        x += button->width() + (button == m_psateUrlBtn ? 14 : 8);
    }
    // x already includes the 8 gap after Delete All, so the record button stands 14 away from it.
    m_btnRecord->move(x + 6, centredY(kHeadHeight, m_btnRecord));

    // From here the header is filled from right to left, each widget placed from the x of the one
    // before, so the order of these lines matters. On a page 1000 wide the switch starts at 984 -
    // 75 = 909 and the label ends at 901.
    int right = width - kMargin;
    m_oneConverterBtn->move(right - m_oneConverterBtn->width(), centredY(kHeadHeight, m_oneConverterBtn));
    right = m_oneConverterBtn->x() - 8;
    // Shrinks or grows the label to its current text first; its width then decides where
    // everything to its left goes.
    m_lblConverted->adjustSize();
    m_lblConverted->setGeometry(right - m_lblConverted->width(), 0, m_lblConverted->width(), kHeadHeight);
    right = m_lblConverted->x() - 24;
    m_turboTaskBtn->move(right - m_turboTaskBtn->width(), centredY(kHeadHeight, m_turboTaskBtn));
    // The label fits its text with a 4-point margin and keeps its gap to the toggle.
    m_lblTurboTask->adjustSize();
    m_lblTurboTask->resize(m_lblTurboTask->width() + 8, kHeadHeight);
    m_lblTurboTask->move(m_turboTaskBtn->x() - 4 - m_lblTurboTask->width(), 0);
    m_btnLightning->move(m_lblTurboTask->x() - 2 - m_btnLightning->width(), centredY(kHeadHeight, m_btnLightning));
    m_boxLine->move(m_btnLightning->x() - 12, centredY(kHeadHeight, m_boxLine));
    m_btnTimeSchedule->move(m_boxLine->x() - 12 - m_btnTimeSchedule->width(), centredY(kHeadHeight, m_btnTimeSchedule));
    if (!m_btnTimeSchedule->isVisible() && m_boxLine->isHidden()) {
        // The store layout: the turbo controls take the after-tasks button's room.
        const int dx = m_btnLightning->x() - m_btnTimeSchedule->x();
        // dx is the 12 gap, the 24-wide button and the second 12 gap, 48 in all. Moving the three
        // by the same amount puts the lightning icon exactly where the after-tasks button stood
        // and keeps their spacing.
        for (QWidget* widget : std::initializer_list<QWidget*>{m_btnLightning, m_lblTurboTask, m_turboTaskBtn}) {
            widget->move(widget->x() - dx, widget->y());
        }
    }
    m_headerLineBox->setGeometry(0, kHeadHeight - 1, width, 1);

    // The tab pair, joined at the middle of the page.
    m_tabBox->setGeometry(0, kHeadHeight, width, kTabHeight);
    // One tab ends and the other begins at half the width: on a page 1000 wide, a tab 82 wide
    // starts at 418 and its neighbour at 500.
    m_downloadingBtn->move(width / 2 - m_downloadingBtn->width(), centredY(kTabHeight, m_downloadingBtn));
    m_downloadedBtn->move(width / 2, centredY(kTabHeight, m_downloadedBtn));

    const int bodyTop = kHeadHeight + kTabHeight;
    const int bandTop = height - kButtonBandHeight;
    // A page 650 high leaves 606 - 90 = 516 for the body. The lower bound of 0 keeps the height
    // from going negative on a page too short for the three bands.
    m_bodyBox->setGeometry(0, bodyTop, width, std::max(0, bandTop - bodyTop));
    // The stack is a child of the body box, so it takes the box's own rectangle, which starts at
    // 0, 0, and not its place in the page.
    m_bodyStack->setGeometry(m_bodyBox->rect());

    m_buttonBox->setGeometry(0, bandTop, width, kButtonBandHeight);
    x = kMargin;
    for (MGHoverButton* button : {m_deleteItemBtn, m_openItemPathBtn, m_converterItemBtn, m_transferItemBtn}) {
        button->move(x, centredY(kButtonBandHeight, button));
        x += button->width() + 10;
    }
    m_searchField->move(width - kMargin - m_searchField->width(), centredY(kButtonBandHeight, m_searchField));
    const int labelLeft = x + 10;
    // The count takes what is left between the last button and the search field, with 20 before it
    // and 10 after, and shrinks to nothing when they meet.
    m_stateInfoLable->setGeometry(labelLeft, 0, std::max(0, m_searchField->x() - 10 - labelLeft), kButtonBandHeight);
    m_stateInfoLable->setAlignment(Qt::AlignCenter);
}

bool DownloadViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the event still goes on to the page, because the base class's
    // answer is returned.
    if (watched == m_view && event->type() == QEvent::Resize) {
        layoutView();
    }
    return QObject::eventFilter(watched, event);
}

// Colours and slices are pushed into the widgets rather than looked up when drawing, so this has
// to run again after each theme change.
void DownloadViewCtrl::theme()
{
    for (BackgroundView* box : {m_headBox, m_tabBox, m_buttonBox, m_bodyBox}) {
        box->setBackgroundColor(ThemeColor::darkerBoxContentColor());
    }
    m_headBox->setBottomLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    m_buttonBox->setBoundsLineColor(ThemeColor::splitterLineColor(), true);
    m_boxLine->setBackgroundColor(ThemeColor::mediaInfoboxLineColor());
    m_boxLine->setBoundsLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    WidgetThemeColors::setTextColor(m_stateInfoLable, ThemeColor::commonTextColor());
    WidgetThemeColors::setTextColor(m_lblTurboTask, ThemeColor::commonTextColor());
    m_psateUrlBtn->changeShowArrow(true);
    m_psateUrlBtn->changeTextColor(ThemeColor::commonTextColor());
    for (MGHoverButton* button : {m_startAllTaskBtn, m_pauseAllTaskBtn, m_deleteTaskBtn}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    }

    m_btnRecord->setDrawMode(1);
    m_btnRecord->setImageName(QStringLiteral("MainSlice"));
    m_btnRecord->setNormalSliceName(QStringLiteral("Slice-picture-928_Record_N"));
    m_btnRecord->setHoverSliceName(QStringLiteral("Slice-picture-928_Record_H"));
    m_btnRecord->setDownSliceName(QStringLiteral("Slice-picture-928_Record_H"));
    m_btnRecord->setDisableSliceName(QStringLiteral("Slice-picture-928_Record_D"));
    m_btnRecord->setIconImageName(QStringLiteral("MainSlice"));
    m_btnRecord->setIconSliceName(QStringLiteral("Slice-picture-84_"));
    m_btnRecord->setHoverIconSliceName(QStringLiteral("Slice-picture-84_"));
    m_btnRecord->setDownIconSliceName(QStringLiteral("Slice-picture-86_"));
    m_btnRecord->setIconPadding(8);
    m_btnRecord->cell()->setNormalColor(ThemeColor::commonTextColor());
    m_btnRecord->cell()->setOverTextColor(ThemeColor::commonTextColor());
    m_btnRecord->cell()->setDownTextColor(ThemeColor::commonTextColor());
    m_btnRecord->cell()->setDisableColor(ThemeColor::hBStrokeDisableTextColor());
    QFont recordFont = m_btnRecord->font();
    recordFont.setPixelSize(11);
    m_btnRecord->setFont(recordFont);

    for (MGHoverButton* button : {m_deleteItemBtn, m_openItemPathBtn, m_converterItemBtn, m_transferItemBtn}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    }

    // The tab slices depend on the active tab as well, so the current one is passed on and a theme
    // change does not switch tabs.
    setDownloadChangedImage(isShowingFinished());
    // Null is fine here: the method ignores its argument and sets up the button from the shared
    // scheduler.
    timeSchedulerValueDidChange(nullptr);
    reSetTurboBtn();
    resetOneConverterBtn();
    m_searchField->cell()->theme();
    // The search goes through all levels, so the widgets inside the list views are repainted too.
    for (QWidget* widget : m_view->findChildren<QWidget*>()) {
        widget->update();
    }
}

// ---- IDownloadPage

QWidget* DownloadViewCtrl::view()
{
    return m_view.data();
}

// Runs on every tab switch as well as when called from outside. Only the visible list is
// refreshed, and the count is set after the refresh so that it shows the new number.
void DownloadViewCtrl::startShowView()
{
    if (isShowingFinished()) {
        if (DownloadTableView* table = m_downloaded->tableView()) {
            table->setFocus();
        }
        m_downloaded->refreshDownloadedTableView();
        downloadedItemCountDidChange();
    } else {
        if (DownloadTableView* table = m_downloading->tableView()) {
            table->setFocus();
        }
        m_downloading->refreshDownloadingItem();
        downloadItemCountDidChanged();
    }
}

void DownloadViewCtrl::changeToDownloadingView()
{
    switchDispalyContent(m_downloadingBtn);
}

bool DownloadViewCtrl::isShowingFinished() const
{
    // Until buildView has made the stack, the answer is false.
    return m_bodyStack && m_bodyStack->currentWidget() == m_downloaded->view();
}

void DownloadViewCtrl::setDownloadChangedImage(bool finishedActive)
{
    // Changes only the look of the pair. The list on show is changed by switchDispalyContent.
    styleTab(m_downloadingBtn, finishedActive ? QStringLiteral("window-118_") : QStringLiteral("window-120_"));
    styleTab(m_downloadedBtn, finishedActive ? QStringLiteral("window-128_") : QStringLiteral("window-129_"));
}

void DownloadViewCtrl::switchDispalyContent(MGHoverButton* button)
{
    // Anything other than the Finished button, null included, selects the downloading list.
    const bool finished = button == m_downloadedBtn;
    setDownloadChangedImage(finished);
    if (finished) {
        // Opening the tab clears the badge that mediaDownloadTaskDidFinished set.
        m_downloadedBtn->setDrawRedOval(false);
    }
    // Has to happen before startShowView, which asks the stack which list to refresh.
    m_bodyStack->setCurrentWidget(finished ? m_downloaded->view() : m_downloading->view());
    // The downloading tab's own controls show with it only.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_startAllTaskBtn, m_pauseAllTaskBtn, m_turboTaskBtn,
                                                           m_lblTurboTask, m_boxLine, m_btnLightning}) {
        widget->setVisible(!finished);
    }
    startShowView();
}

// ---- the button band

void DownloadViewCtrl::deleteItem()
{
    m_downloaded->deleteItem();
}

void DownloadViewCtrl::openItem()
{
    m_downloaded->showInFinder();
}

void DownloadViewCtrl::converterItem()
{
    m_downloaded->addToConverterItem();
}

void DownloadViewCtrl::transferItem()
{
    m_downloaded->transferItem();
}

void DownloadViewCtrl::addMediaDownloadTask(const QString& link, const QVariantMap& params)
{
    // Passed on as given: this path adds no link check and no duplicate question of its own.
    m_downloading->addMediaDownloadTask(link, params);
}

void DownloadViewCtrl::addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& page,
                                             const QVariantMap& params)
{
    m_downloading->addMediaDownloadTasks(entries, page, params);
}

bool DownloadViewCtrl::isHasTask() const
{
    return m_downloading->isAnyTaskRunning() || m_downloaded->isHasConvertingTask() || isRecording();
}

bool DownloadViewCtrl::isRecording() const
{
    return m_btnRecord && !m_btnRecord->isEnabled();
}

// An empty rectangle means there is no visible window. clickSpeedUp hands the result to the turbo
// window.
QRect DownloadViewCtrl::windowFrame() const
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    return window && window->isVisible() ? window->frameGeometry() : QRect();
}

QString DownloadViewCtrl::finishedFileOfUrl(const QString& link) const
{
    return m_downloaded->isUrlDownloaded(link);
}

bool DownloadViewCtrl::selectFinishedItemByUrl(const QString& link)
{
    // The finished list builds its shown rows when first shown: build them before looking.
    m_downloaded->refreshDownloadedTableView();
    // On a miss the current tab stays as it is, and false tells the caller that this list does not
    // have the link.
    if (!m_downloaded->seleteDownloadItemByUrl(link)) {
        return false;
    }
    switchDispalyContent(m_downloadedBtn);
    return true;
}

// ---- the lists' messages

void DownloadViewCtrl::downloadItemCountDidChanged()
{
    // Both lists share one count label, so a message from the hidden list must not overwrite the
    // visible list's number.
    if (isShowingFinished()) {
        return;
    }
    // The lower bound comes before the cast: a count of -1 turned into an unsigned 64-bit number
    // would read as more than 18 quintillion items.
    setStateInfoLable(itemsText(uint64_t(std::max(0, m_downloading->tasksCount()))));
}

void DownloadViewCtrl::downloadedItemCountDidChange()
{
    // The finished list has its delegate before the stack and the label exist, so a message that
    // arrives that early is dropped. awakeFromNib sets the count afterwards.
    if (!m_bodyStack || !isShowingFinished()) {
        return;
    }
    setStateInfoLable(itemsText(m_downloaded->displayItemCount()));
}

void DownloadViewCtrl::mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    ++m_finishedCount;
    // The file name passes through the redaction before it reaches the log. A null task is logged
    // with an empty name.
    IM_Logger::share().logInfo("download finished: %s",
                               qUtf8Printable(SecretRedaction::forLog(task ? task->targetFileName() : QString())));
    // The badge is for results the user is not looking at, so it is left off while the finished
    // list is on show.
    if (!isShowingFinished()) {
        m_downloadedBtn->setDrawRedOval(true);
    }
    m_downloaded->addNodeByMediaDownloadTask(task);
    // A task has just finished, so the count is set again; with the finished tab open this returns
    // at once.
    downloadItemCountDidChanged();
}

void DownloadViewCtrl::setStateInfoLable(const QString& text)
{
    m_stateInfoLable->setText(text);
}

// ---- the header band

void DownloadViewCtrl::startAllTask()
{
    m_downloading->resumeAll();
}

void DownloadViewCtrl::pauseAllTask()
{
    m_downloading->pauseAll();
}

// Acts on the downloading list, whichever tab is open; deleteItem is the counterpart for the
// finished list.
void DownloadViewCtrl::deleteTask()
{
    m_downloading->clickDeleteAllMenuItem();
}

void DownloadViewCtrl::clickTimeShedule()
{
    QWidget* window = m_view->window();
    const QRect button = m_btnTimeSchedule->geometry();
    // The button's geometry is relative to the header box, so the point is mapped from there to
    // the window. QRect::bottom() is one less than the true edge: a 24-high button at y 13 gives
    // 36 + 1 = 37, just below it.
    const QPoint lowerMiddle = m_headBox->mapTo(window, QPoint(button.x() + button.width() / 2, button.bottom() + 1));
    TimeSchedulerViewCtrl::share().showTimeScheduler(lowerMiddle);
}

void DownloadViewCtrl::timeSchedulerValueDidChange(TimeSchedulerViewCtrl*)
{
    TimeSchedulerViewCtrl::share().setupTimeSchedulerUI(m_btnTimeSchedule);
}

void DownloadViewCtrl::appStoreLayout()
{
    m_btnTimeSchedule->hide();
    m_boxLine->hide();
    layoutView();
}

// ---- a screen recorder's messages

void DownloadViewCtrl::cropWillClose()
{
    // Enabling the button is what ends the recording state, so isRecording and with it isHasTask
    // stop counting it.
    m_btnRecord->setEnabled(true);
}

void DownloadViewCtrl::recordDidEnd(const QString& outFile)
{
    // The button comes back first, which makes isRecording false. The search text is then cleared
    // and the finished tab opened before that list is given the file.
    m_btnRecord->setEnabled(true);
    m_searchField->setStringValue(QString());
    switchDispalyContent(m_downloadedBtn);
    m_downloaded->loadScreenRecordMediaFile(outFile);
}
