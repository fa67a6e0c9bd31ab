/*
 * Shows one finished download, conversion or transfer as a row, including the header line of a
 * playlist. The appearance is worked out in lookFor as a plain DownloadedItemRowLook from the
 * record, node, display type and disk state; the display methods then copy it onto the widgets.
 * Record changes arrive through displayViewCtroller, quick progress through taskProgressChanged,
 * and playlist folding through displayWithPlaylistNode and displayViewNormalNode. User actions
 * leave through the delegate, either from the row's own buttons or from the shared action bar. The
 * node is held weakly, so a path that needs the record fetches it anew and copes with its absence.
 */
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"

#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrlDelegate.h"
#include "DataModule/Download/Controller/RowWidgets.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/HMClickTextField.h"
#include "Foundation/CocoaControl/View/MTImageView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/FormatSupportUtil.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "Platform/NotificationCenter.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

using namespace RowWidgets;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Replaces every %d in a copy of the format, leaving the caller's string as it was: "Total:
// %dTasks" with 3 gives "Total: 3Tasks".
QString withCount(const QString& format, int32_t count)
{
    return QString(format).replace(QStringLiteral("%d"), QString::number(count));
}

const QString kCancelSlices = QStringLiteral("mainform-745,mainform-746,mainform-747,mainform-748");

constexpr int kDefaultRowWidth = 860;
// The box that holds the information line or the progress pane, and the title above it.
const QRect kTitleFrame(186, 10, 380, 22);
// The title ends at 10 + 22 = 32 and the box starts at 36. Both frames count from the top of the
// content view, unlike the bottom-up frames in ThumbnailPlace.
const QRect kBoxFrame(186, 36, 460, 40);

void setSliceImage(QLabel* label, const QString& slice, const QString& sheet = QStringLiteral("MainSlice"))
{
    // The slice name is also kept as a property, so the picture on show can be told from the label
    // itself.
    label->setProperty("slice", slice);
    label->setPixmap(QPixmap::fromImage(UIManager::sliceNamed(slice, sheet)));
}

// Waiting and running are treated as one state for the pane, the play button, the start button and
// the action bar; a change here moves all of them.
bool isWaitingOrRunning(uint64_t status)
{
    return status == DownloadedItemTaskStatusWaiting || status == DownloadedItemTaskStatusRunning;
}

// True just for a playlist node whose parent group is folded. A node without a group is not a
// header in this sense.
bool isHeaderOfCollapsed(const DownloadNode* node)
{
    if (!node || !node->isPlaylistNode()) {
        return false;
    }
    const auto group = node->parentNode();
    return group && !group->isExtend();
}

// Where the thumbnail and the bottom line go, in the row's bottom-up coordinates: playlist members
// (and the header of an expanded playlist) are indented and smaller.
struct ThumbnailPlace {
    bool member = false;
    QRect frame;
    QPoint bottomLine;
};

ThumbnailPlace thumbnailPlace(bool member)
{
    // Both pictures end at the same right edge, 44 + 110 = 28 + 126 = 154, so the title column
    // beside them does not have to move.
    return member ? ThumbnailPlace{true, QRect(44, 10, 110, 60), QPoint(30, -2)}
                  : ThumbnailPlace{false, QRect(28, 5, 126, 70), QPoint(10, -2)};
}

ThumbnailPlace thumbnailPlaceOf(const DownloadNode* node)
{
    // A playlist name alone makes a row a member; the header of a folded playlist is the exception
    // and keeps the large picture, as it stands for the whole list. A null node gets the plain
    // place.
    return thumbnailPlace(node && !node->playlistName().isEmpty() && !isHeaderOfCollapsed(node));
}

// Active, failed or other for one record's task; nothing for a record without a task and for a
// task that succeeded.
void countTask(const std::shared_ptr<DownloadedItem>& record, DownloadedPlaylistSummary& summary)
{
    // Playlist members can lack a record, so null is accepted and simply adds nothing to the
    // counts.
    const auto task = record ? record->converterItem() : nullptr;
    if (!task) {
        return;
    }
    // States 0 and 3 count as active and 6 as failed; 7 adds to no counter. Values outside these
    // fall into other, which is enough to stop playlistSummary from treating the list as settled.
    switch (int32_t(task->state())) {
    case 0:
    case 3:
        ++summary.active;
        break;
    case 6:
        ++summary.failed;
        break;
    case 7:
        break;
    default:
        ++summary.other;
        break;
    }
}

} // namespace

// Works out the whole look without touching a widget or the disk; the caller passes in whether the
// file exists. Order matters, because later blocks overrule earlier ones: the display type
// proposes the buttons, the result block may withdraw start, the file and running test has the
// last word on it, and the progress block decides cancel again for a busy record.
DownloadedItemRowLook DownloadedItemViewCtrl::lookFor(const DownloadedItem& record, const DownloadNode* node,
                                                      uint64_t displayType, bool fileExists, bool isTaskNeedCancle)
{
    DownloadedItemRowLook look;
    const uint64_t status = record.taskStatus();
    const bool transfer = displayType == DownloadedItemDisplayTransfer;
    const bool running = isWaitingOrRunning(status);
    look.title = record.fileName();

    // Buttons as the display type sets them.
    if (displayType == DownloadedItemDisplayDownloaded || displayType == DownloadedItemDisplayConverted) {
        look.startShown = false;
        look.cancelShown = true;
    } else if (transfer) {
        look.startShown = true;
        look.startTitle = localized("Transfer");
        look.cancelShown = isTaskNeedCancle;
    }

    // Pane and play button follow the same flag, so a record being worked on shows progress and
    // cannot be played from the row.
    look.pane = running ? DownloadedRowPane::Progress : DownloadedRowPane::Information;
    look.showPlayButton = !running;

    // Information line.
    look.timeText = record.timeString();
    look.sizeText = convertSizeToMacOSString(record.videoSize());
    look.fileTypeText = record.fileSuffix().toUpper();
    // A resolution of 0 hides the icon and its text; 1080 gives "1080" followed by the localized
    // "p".
    look.resolutionShown = record.resolution() != 0;
    if (look.resolutionShown) {
        look.resolutionText = QString::number(record.resolution()) + localized("p");
    }
    look.illustrationSlice = FormatSupportUtil::isAudiofile(QFileInfo(record.filePath()).suffix().toLower())
                                 ? QStringLiteral("illustration-36_")
                                 : QStringLiteral("illustration-38_");

    // Result.
    if (transfer && status == DownloadedItemTaskStatusFinished) {
        look.resultShown = true;
        look.resultIconSlice = QStringLiteral("mainform-461");
        look.resultColourName = QStringLiteral("color_A26EEA");
        look.resultText = localized("Transfer successfully");
        look.startShown = false;
    } else if (transfer && status == DownloadedItemTaskStatusFailed) {
        look.resultShown = true;
        look.resultIconSlice = QStringLiteral("mainform-462");
        look.resultColourName = QStringLiteral("orangeTextColor");
        look.resultText = localized("Failed to transfer file.");
        look.startShown = false;
    } else if (status == DownloadedItemTaskStatusFinished || status == DownloadedItemTaskStatusFailed) {
        look.startShown = false;
    } else if (transfer) {
        look.startShown = true;
    }
    // A row whose transfer is already waiting or running offers no second start.
    if (!fileExists || running) {
        look.startShown = false;
    }

    // Source.
    look.fromWeb = displayType != DownloadedItemDisplayDownloaded || record.pageURL().size() >= 6;
    // Web and other sources have one icon each for a file that exists and one for a file that does
    // not. displayDownloadedView recognizes the latter two by their endings, 1057_ and 1065_.
    if (fileExists) {
        look.sourceIconSlice =
            look.fromWeb ? QStringLiteral("Slice-picture-1055_") : QStringLiteral("Slice-picture-1063_");
    } else {
        look.sourceIconSlice =
            look.fromWeb ? QStringLiteral("Slice-picture-1057_") : QStringLiteral("Slice-picture-1065_");
    }
    look.showInFolderShown = fileExists && !transfer;

    // Progress pane.
    if (running) {
        // Waiting shows fixed texts and 0, and running takes its figures from the record. Cancel
        // differs too: a waiting transfer offers it when isTaskNeedCancle says so, a running
        // transfer not at all, while other rows have it in both states.
        if (status == DownloadedItemTaskStatusWaiting) {
            look.percentText = localized("0%");
            look.progressValue = 0;
            if (transfer) {
                look.statusText = localized("Waiting for transfer...");
                look.cancelShown = isTaskNeedCancle;
            } else {
                look.statusText = localized("Waiting for convert...");
                look.cancelShown = true;
            }
        } else {
            look.percentText = record.percentString();
            look.progressValue = record.percent();
            look.statusText = record.taskStateStr();
            look.cancelShown = !transfer;
        }
        const QString second = record.task2StateStr();
        // A second status of fewer than two characters is treated as empty, so a lone dash or
        // space does not appear.
        look.status2Text = second.size() >= 2 ? second : QString();
    }

    // Action bar.
    if (running) {
        look.actionState = DownloadedRowActionState::Convertering;
    } else if (transfer) {
        look.actionState = DownloadedRowActionState::Converter;
    } else {
        look.actionState = fileExists && status != DownloadedItemTaskStatusFailed
                               ? DownloadedRowActionState::Downloaded
                               : DownloadedRowActionState::OnlyDelete;
    }

    // Thumbnail.
    const ThumbnailPlace place = thumbnailPlaceOf(node);
    look.pictureIsMember = place.member;
    look.pictureFrame = place.frame;
    look.bottomLineOrigin = place.bottomLine;
    return look;
}

// Sums up a folded playlist. The header's own record is passed apart from the members, hence the +
// 1 in the count: two members give 3, even if one has no record. With one active, one failed and
// one other task, the texts read "Total: 1Tasks " and "Failed: 1Tasks", and the busy mark shows.
DownloadedPlaylistSummary DownloadedItemViewCtrl::playlistSummary(const std::shared_ptr<DownloadedItem>& own,
                                                                  const QList<std::shared_ptr<DownloadedItem>>& members)
{
    // The header and its members count by one rule.
    DownloadedPlaylistSummary summary;
    countTask(own, summary);
    for (const auto& member : members) {
        countTask(member, summary);
    }
    summary.count = int32_t(members.size()) + 1;
    summary.taskInfoShown = summary.failed >= 1 || summary.active >= 1;
    // The settled case: whatever has a task has failed or sits in the uncounted state. Here the
    // total covers the whole playlist; in the other branch it carries the active count.
    if (summary.active == 0 && summary.other == 0) {
        summary.totalText = withCount(localized("Total: %dTasks"), summary.count);
        if (summary.failed > 0) {
            summary.failedText = withCount(localized("Failed: %dTasks"), summary.failed);
        }
        summary.busyShown = false;
    } else {
        summary.totalText = withCount(QStringLiteral("Total: %dTasks "), summary.active);
        if (summary.failed > 0) {
            summary.failedText = withCount(QStringLiteral("Failed: %dTasks"), summary.failed);
        }
        summary.busyShown = summary.active >= 1;
    }
    return summary;
}

// Places the folder button just after the title text without leaving the field. For a field at 186
// and 380 wide, a 100 pixel title gives 296, while a 500 pixel one is held at 566. During editing
// the button belongs outside the field, at 571.
int DownloadedItemViewCtrl::showFileButtonX(int fieldX, int fieldWidth, int titleWidth, bool editable)
{
    if (editable) {
        return fieldX + fieldWidth + 5;
    }
    return std::min(fieldX + titleWidth + 10, fieldX + fieldWidth);
}

DownloadedItemViewCtrl::DownloadedItemViewCtrl(const std::shared_ptr<DownloadNode>& node, QObject* parent)
    : QObject(parent), m_node(node)
{
    // Widgets first, then styling and first fill, which use them without null checks. The node is
    // already set by the initializer, so the first fill finds the record.
    buildView();
    awakeFromNib();
}

DownloadedItemViewCtrl::~DownloadedItemViewCtrl()
{
    // The shared action view and play button belong to the list: hand them back before the row goes.
    if (actionViewInRow()) {
        m_actionView->view()->setParent(nullptr);
        m_actionView->setDelegate(nullptr);
    }
    if (m_view) {
        // Finds the shared play button by the mark addPlayBtn left on it. The row's own play
        // button carries no mark and is deleted with the row. The list is a copy, so taking
        // children out during the loop does not disturb it.
        for (auto* button : m_contenView->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->property("sharedPlayButton").toBool()) {
                button->setParent(nullptr);
            }
        }
    }
    delete m_view.data();
}

QWidget* DownloadedItemViewCtrl::view() const
{
    return m_view.data();
}

// Empty both when the node is gone and when it has no download data, so callers need one test for
// the two cases.
std::shared_ptr<DownloadedItem> DownloadedItemViewCtrl::record() const
{
    const auto node = m_node.lock();
    return node ? node->downloadData() : nullptr;
}

std::shared_ptr<DownloadNode> DownloadedItemViewCtrl::groupNode() const
{
    const auto node = m_node.lock();
    return node ? node->parentNode() : nullptr;
}

// The height follows from whether the playlist bar is visible. isVisibleTo asks relative to the
// row, so the answer is right even while the list itself is hidden. Code that shows or hides the
// bar must do so before the layout runs.
int DownloadedItemViewCtrl::rowHeight() const
{
    return m_playlistbox->isVisibleTo(m_view) ? kHeaderRowHeight : kRowHeight;
}

// Turns a bottom-up frame into Qt's top-down one. The plain thumbnail at y 5 with height 70 gets
// its top at kRowHeight - 75.
QRect DownloadedItemViewCtrl::contentFrame(const QRect& bottomUp) const
{
    return QRect(bottomUp.x(), kRowHeight - bottomUp.y() - bottomUp.height(), bottomUp.width(), bottomUp.height());
}

// Creates the widgets and fixed frames; texts, colours and pictures follow in awakeFromNib.
// Siblings made later lie above earlier ones, which is why the play button comes after the
// thumbnail.
void DownloadedItemViewCtrl::buildView()
{
    m_view = new QWidget;
    QWidget* row = m_view.data();
    row->setObjectName(QStringLiteral("DownloadedItemView"));
    row->resize(kDefaultRowWidth, kRowHeight);
    // The list changes the row's width later on; through this filter eventFilter can lay the row
    // out again on each resize.
    row->installEventFilter(this);

    m_playlistbox = new QFrame(row);
    m_playlistbox->setGeometry(0, 0, kDefaultRowWidth, kTitleBarHeight);
    m_disclosureButton = new MGHoverButton(m_playlistbox);
    m_disclosureButton->setGeometry(10, 10, 16, 16);
    m_playlistNameTxtField = new HMClickTextField(m_playlistbox);
    // Plain text keeps a playlist name that contains markup characters from being read as rich
    // text.
    m_playlistNameTxtField->setTextFormat(Qt::PlainText);
    m_playlistNameTxtField->setGeometry(32, 8, 600, 20);
    m_animationView = imageLabel(m_playlistbox, QRect(0, kTitleBarHeight - 11 - 16, 16, 16));
    m_deleteButton = new MGHoverButton(m_playlistbox);
    m_deleteButton->setGeometry(kDefaultRowWidth - 34, 8, 20, 20);

    m_contenView = new QWidget(row);
    m_contenView->setGeometry(0, 0, kDefaultRowWidth, kRowHeight);
    m_picture = new MTImageView(m_contenView);
    m_playlistCountbox = new QFrame(m_contenView);
    m_playlistCountLable = textLabel(m_playlistCountbox, QRect(0, 0, 28, 16), 10);
    m_playlistCountLable->setAlignment(Qt::AlignCenter);
    m_playButton = new MGHoverButton(m_contenView);
    m_playButton->setGeometry(75, 24, 32, 32);

    m_localFileExistsBtn = imageLabel(m_contenView, QRect(kTitleFrame.x() - 20, kTitleFrame.y() + 3, 16, 16));
    m_titleTxtField = new HMEditTitle(m_contenView);
    m_titleTxtField->setGeometry(kTitleFrame);
    m_showFinderBtn = new MGHoverButton(m_contenView);
    // QRect::right() is the last pixel inside, 186 + 380 - 1 = 565, so the + 1 puts the button
    // directly behind the title field.
    m_showFinderBtn->setGeometry(kTitleFrame.right() + 1, kTitleFrame.y() + 3, 16, 16);

    m_box = new QStackedWidget(m_contenView);
    m_box->setGeometry(kBoxFrame);
    // Both pages are made without a parent; addWidget below hands them to the stack, which then
    // owns them.
    m_videoInformationView = new QWidget;
    // Fills one icon and label pair and stores both in the members passed by reference. Columns
    // are 112 apart and a pair takes 20 + 88 = 108, leaving 4 pixels between them; the last one
    // ends at 444, inside the 460 wide box.
    const auto infoPair = [this](int x, QLabel*& icon, QLabel*& label) {
        icon = imageLabel(m_videoInformationView, QRect(x, 9, 16, 16));
        label = textLabel(m_videoInformationView, QRect(x + 20, 8, 88, 18));
    };
    infoPair(0, m_timeView, m_lblTime);
    infoPair(112, m_sizeView, m_lblSize);
    infoPair(224, m_fileTypeView, m_lblFiletype);
    infoPair(336, m_resolutionView, m_lblResolution);
    m_converterView = new QWidget;
    m_progress = new MGProgressIndicator(m_converterView);
    m_progress->setGeometry(0, 8, 300, 8);
    m_lblPercent = textLabel(m_converterView, QRect(308, 3, 52, 18), 11);
    m_lblStatus = textLabel(m_converterView, QRect(0, 20, 200, 18), 11);
    m_lbl2Status = textLabel(m_converterView, QRect(204, 20, 156, 18), 11);
    m_cancelButton = new MGHoverButton(m_converterView);
    m_cancelButton->setGeometry(372, 8, 80, 24);
    m_box->addWidget(m_videoInformationView);
    m_box->addWidget(m_converterView);

    m_playlistInfoBox = new QWidget(m_contenView);
    m_playlistInfoBox->setGeometry(kBoxFrame);
    // Three lines at 0, 22 and 44, each 20 high, need 64 pixels. The 40 of kBoxFrame is too
    // little, so displayWithPlaylistNode enlarges this box before showing it.
    m_firstTitleField = textLabel(m_playlistInfoBox, QRect(0, 0, 460, 20));
    m_secondTitleField = textLabel(m_playlistInfoBox, QRect(0, 22, 460, 20));
    m_taskInfoField = textLabel(m_playlistInfoBox, QRect(0, 44, 460, 20), 11);
    // Rich text is needed for the coloured failed count; in return setPlaylistInfo has to escape
    // what it inserts.
    m_taskInfoField->setTextFormat(Qt::RichText);
    m_playlistInfoBox->hide();

    m_satrtTaskButton = new MGHoverButton(m_contenView);
    m_satrtTaskButton->setGeometry(660, 28, 100, 24);
    // Starts at the same x as the start button. The look does not show both, since a shown result
    // switches start off.
    m_imageTaskResult = imageLabel(m_contenView, QRect(660, 32, 16, 16));
    m_lblTaskResult = textLabel(m_contenView, QRect(680, 31, 170, 18));

    m_linebox = new QFrame(m_contenView);
    m_bottomLine = new QFrame(m_contenView);
    for (QFrame* line : {m_linebox, m_bottomLine}) {
        fill(line, ThemeColor::tableLineColor().color());
    }
    m_linebox->setGeometry(0, kRowHeight - 1, kDefaultRowWidth, 1);

    connect(m_showFinderBtn, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::showInFinder);
    connect(m_playButton, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::playVideo);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::delConverter);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::deleteItem);
    connect(m_disclosureButton, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::clickDisclosure);
    connect(m_satrtTaskButton, &QAbstractButton::clicked, this, &DownloadedItemViewCtrl::startTransfer);
    connect(m_titleTxtField, &HMEditTitle::editingDidBegin, this, &DownloadedItemViewCtrl::controlTextDidBeginEditing);
    connect(m_titleTxtField, &HMEditTitle::editingDidEnd, this, &DownloadedItemViewCtrl::controlTextDidEndEditing);
}

void DownloadedItemViewCtrl::awakeFromNib()
{
    UIManager::setupHoverButtonThemeInMain(m_cancelButton, UIStyle::styleWithSliceToolTip(kCancelSlices, QString()));
    m_cancelButton->setText(localized("Cancel"));
    m_cancelButton->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    UIManager::setupHoverButtonThemeInMain(
        m_deleteButton, QStringLiteral("Slice-picture-43_,Slice-picture-43_,Slice-picture-45_,Slice-picture-43_"));
    fill(m_playlistCountbox, ThemeColor::color_7B4DBC().color());
    setSliceImage(m_timeView, QStringLiteral("Slice-picture-131_"));
    setSliceImage(m_resolutionView, QStringLiteral("Slice-picture-129_"));
    setSliceImage(m_fileTypeView, QStringLiteral("Slice-picture-127_"));
    setSliceImage(m_sizeView, QStringLiteral("Slice-picture-133_"));
    QFont startFont = m_satrtTaskButton->font();
    startFont.setPointSize(12);
    m_satrtTaskButton->setFont(startFont);
    m_box->setCurrentWidget(m_videoInformationView);

    QFont titleFont = m_titleTxtField->font();
    titleFont.setPointSize(12);
    m_titleTxtField->setFont(titleFont);
    setTextColour(m_titleTxtField, ThemeColor::commonTextColor().color());

    m_playlistbox->hide();
    m_playlistCountbox->hide();
    // Must be true before the first fill, because displayDownloadedView reads the thumbnail file
    // just while this is set.
    m_defaultThumbnail = true;
    m_showPlayButton = true;
    for (QLabel* label : {static_cast<QLabel*>(m_lblTime), m_lblSize, m_lblFiletype, m_lblResolution,
                          static_cast<QLabel*>(m_playlistNameTxtField), m_taskInfoField, m_firstTitleField,
                          m_secondTitleField, m_lblPercent, m_lblStatus, m_lbl2Status}) {
        setTextColour(label, ThemeColor::commonTextColor().color());
    }

    UIManager::setupHoverButtonThemeInMain(
        m_showFinderBtn, QStringLiteral("Slice-picture-467_,Slice-picture-469_,Slice-picture-473_,Slice-picture-467_"));
    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setDownIconSliceName(QStringLiteral("Slice-picture-334_"));
    m_disclosureButton->setImageName(QStringLiteral("MainSlice"));
    setDisclosureState(false);
    setSliceImage(m_animationView, QStringLiteral("Slice-playlist-busy"));
    m_animationView->hide();
    m_lblTaskResult->hide();
    m_imageTaskResult->hide();

    // Comes before the record is shown, since the look of the record may then overrule the buttons
    // set by the type.
    applyDisplayType();
    // The information pane is filled first, even for a busy record, because that is where the
    // title is set; displayTaskRuningView does not write it. A waiting or running record then
    // switches to the progress pane.
    if (const auto item = record()) {
        displayDownloadedView(*item, currentLook());
        resetThumbnailFrame();
        if (isWaitingOrRunning(item->taskStatus())) {
            displayViewCtroller(item);
        }
    }
    // A click on the playlist's name folds or unfolds it just like the arrow button.
    m_playlistNameTxtField->setClickTarget(this, [this](QObject*) { clickDisclosure(); });
}

// Looks at the disk on each call, so two calls can differ if the file is moved in between. Without
// a record the result is a default look.
DownloadedItemRowLook DownloadedItemViewCtrl::currentLook() const
{
    const auto item = record();
    if (!item) {
        return {};
    }
    const auto node = m_node.lock();
    return lookFor(*item, node.get(), m_displayType, QFileInfo::exists(item->filePath()), m_isTaskNeedCancle);
}

void DownloadedItemViewCtrl::setDisplayType(uint64_t type)
{
    m_displayType = type;
    // The type sets its basic buttons first; the redraw after it corrects them for the record's
    // status. Without a record the basic state stays.
    applyDisplayType();
    // What the row shows depends on its type too (source icon, show-in-folder, buttons).
    if (const auto item = record()) {
        displayViewCtroller(item);
    }
}

void DownloadedItemViewCtrl::applyDisplayType()
{
    if (m_displayType == DownloadedItemDisplayDownloaded || m_displayType == DownloadedItemDisplayConverted) {
        UIManager::setupHoverButtonThemeInMain(m_satrtTaskButton, kCancelSlices);
        m_satrtTaskButton->hide();
        m_cancelButton->show();
    } else if (m_displayType == DownloadedItemDisplayTransfer) {
        m_satrtTaskButton->show();
        m_satrtTaskButton->setText(localized("Transfer"));
        m_satrtTaskButton->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
        // Sets the button for the type alone; a waiting or running record overrules it later in
        // displayTaskRuningView.
        m_cancelButton->setVisible(m_isTaskNeedCancle);
    }
}

// Brings the whole row in line with its record. The argument is ignored in favour of the row's own
// record, so the call does nothing after the node has gone. The pane is picked first, then the
// matching display method fills it, and the folder button is placed last, when the title is final.
void DownloadedItemViewCtrl::displayViewCtroller(const std::shared_ptr<DownloadedItem>& /*item*/)
{
    const auto item = record();
    if (!item || !m_view) {
        return;
    }
    const DownloadedItemRowLook look = currentLook();
    placeContent(0);
    resetThumbnailFrame();
    if (look.pane == DownloadedRowPane::Progress) {
        m_box->setCurrentWidget(m_converterView);
        m_showPlayButton = false;
        displayTaskRuningView(look);
        // The source line stays beside the progress; it follows the record and the type as well.
        applySource(look);
    } else {
        m_box->setCurrentWidget(m_videoInformationView);
        m_showPlayButton = true;
        displayDownloadedView(*item, look);
    }
    setShowFileButtonPoint();
}

// The light path for frequent updates: it writes the percentage, status and bar without a disk
// check or a new layout. The pane is not switched here; displayViewCtroller does that.
void DownloadedItemViewCtrl::taskProgressChanged(const std::shared_ptr<DownloadedItem>& /*item*/)
{
    const auto item = record();
    if (!item) {
        return;
    }
    m_lblPercent->setText(item->percentString());
    // An empty status keeps the last text on screen, so the line does not flicker between updates.
    if (!item->taskStateStr().isEmpty()) {
        m_lblStatus->setText(item->taskStateStr());
    }
    m_progress->setDoubleValue(item->percent());
    // Same rule as in lookFor, where a running transfer offers no cancel; needed here because this
    // path does not go through the look.
    if (m_displayType == DownloadedItemDisplayTransfer) {
        m_cancelButton->hide();
    }
}

void DownloadedItemViewCtrl::displayDownloadedView(const DownloadedItem& record, const DownloadedItemRowLook& look)
{
    // While the user edits the title, a refresh must not overwrite what has been typed.
    if (!m_titleTxtField->isEditable()) {
        m_titleTxtField->setText(look.title);
    }
    setShowFileButtonPoint();
    m_lblTime->setText(look.timeText);
    m_lblSize->setText(look.sizeText);
    m_lblFiletype->setText(look.fileTypeText);
    m_resolutionView->setVisible(look.resolutionShown);
    m_lblResolution->setVisible(look.resolutionShown);
    m_lblResolution->setText(look.resolutionText);

    // The file is read until it has given a usable picture once; after that the flag is false and
    // later refreshes skip the disk. A file that cannot be decoded leaves the flag set, so the
    // next refresh tries again.
    if (m_defaultThumbnail && !record.thumbnailPath().isEmpty() && QFileInfo::exists(record.thumbnailPath())) {
        const QImage thumbnail(record.thumbnailPath());
        if (!thumbnail.isNull()) {
            m_picture->setImage(thumbnail);
            m_defaultThumbnail = false;
        }
    }
    // Falls back to the illustration just when the view is empty. Setting the flag lets a
    // thumbnail that turns up later replace it.
    if (m_picture->image().isNull()) {
        m_picture->setImage(UIManager::sliceNamedInIllustration(look.illustrationSlice));
        m_defaultThumbnail = true;
    }

    applySource(look);
    // These two icons stand for a file that no longer exists, so converting makes no sense and a
    // bar lying in this row is cut down to delete.
    if (look.sourceIconSlice.endsWith(QStringLiteral("1057_")) ||
        look.sourceIconSlice.endsWith(QStringLiteral("1065_"))) {
        if (actionViewInRow()) {
            m_actionView->displayWithOnlyDelete();
        }
    }

    m_imageTaskResult->setVisible(look.resultShown);
    m_lblTaskResult->setVisible(look.resultShown);
    if (look.resultShown) {
        setSliceImage(m_imageTaskResult, look.resultIconSlice);
        m_lblTaskResult->setText(look.resultText);
        setTextColour(m_lblTaskResult, ThemeColor::colorWithSelector(look.resultColourName).color());
    }
    m_satrtTaskButton->setVisible(look.startShown);
}

void DownloadedItemViewCtrl::applySource(const DownloadedItemRowLook& look)
{
    setSliceImage(m_localFileExistsBtn, look.sourceIconSlice);
    // Editing keeps the folder button hidden even if the look would show it, so a refresh in the
    // middle of typing does not bring it back.
    m_showFinderBtn->setVisible(look.showInFolderShown && !m_titleTxtField->isEditable());
}

void DownloadedItemViewCtrl::setVideoSource()
{
    applySource(currentLook());
}

// Shows the row as if the file were gone, whatever the disk check in currentLook found. The
// changes are made on a copy of the look, so the next ordinary refresh decides afresh.
void DownloadedItemViewCtrl::setLocalFileUnExistsPicture()
{
    DownloadedItemRowLook look = currentLook();
    look.sourceIconSlice = look.fromWeb ? QStringLiteral("Slice-picture-1057_") : QStringLiteral("Slice-picture-1065_");
    look.showInFolderShown = false;
    applySource(look);
}

void DownloadedItemViewCtrl::setInfomationPicture()
{
    setSliceImage(m_timeView, QStringLiteral("Slice-picture-131_"));
    setSliceImage(m_resolutionView, QStringLiteral("Slice-picture-129_"));
    setSliceImage(m_fileTypeView, QStringLiteral("Slice-picture-127_"));
    setSliceImage(m_sizeView, QStringLiteral("Slice-picture-133_"));
}

void DownloadedItemViewCtrl::displayTaskRuningView(const DownloadedItemRowLook& look)
{
    // An empty percentage at a value above 0 keeps the last text, while at 0 it clears it. So an
    // empty text at 40 leaves what was there.
    if (!look.percentText.isEmpty() || look.progressValue == 0) {
        m_lblPercent->setText(look.percentText);
    }
    m_progress->setDoubleValue(look.progressValue);
    if (!look.statusText.isEmpty()) {
        m_lblStatus->setText(look.statusText);
    }
    m_cancelButton->setVisible(look.cancelShown);
    m_satrtTaskButton->setVisible(look.startShown);
    // Unlike the main status this one is written even when empty, so an old second line
    // disappears.
    m_lbl2Status->setText(look.status2Text);
}

void DownloadedItemViewCtrl::setShowFileButtonPoint()
{
    const QRect field = m_titleTxtField->geometry();
    // Works on a copy of the font set to 13 points for measuring; the field's own font is not
    // changed. The y of the button stays as it is.
    QFont font = m_titleTxtField->font();
    font.setPointSize(13);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_titleTxtField->text());
    const int x = showFileButtonX(field.x(), field.width(), textWidth, m_titleTxtField->isEditable());
    m_showFinderBtn->move(x, m_showFinderBtn->y());
}

// Decides the thumbnail's size from the node as it is now, so it has to run again after a playlist
// is folded or unfolded. The name is updated along with it, if there is one.
void DownloadedItemViewCtrl::resetThumbnailFrame()
{
    const auto node = m_node.lock();
    placeThumbnail(thumbnailPlaceOf(node.get()).member);
    if (node && !node->playlistName().isEmpty()) {
        m_playlistNameTxtField->setStringValue(node->playlistName());
    }
}

void DownloadedItemViewCtrl::placeThumbnail(bool member)
{
    const ThumbnailPlace place = thumbnailPlace(member);
    m_picture->setIsChildrenNode(place.member);
    m_picture->setGeometry(contentFrame(place.frame));
    m_bottomLine->setGeometry(place.bottomLine.x(), kRowHeight - 1, m_contenView->width() - place.bottomLine.x(), 1);
    const QRect picture = m_picture->geometry();
    // Places the count badge in the picture's upper right corner. Both thumbnail sizes have
    // right() at 153, so the badge starts at 125 in either case.
    m_playlistCountbox->setGeometry(picture.right() - 28, picture.y() + 2, 28, 16);
}

void DownloadedItemViewCtrl::placeContent(int originY)
{
    // The offset is remembered because a later resize runs layoutRow alone and would otherwise
    // lose it.
    m_contentOriginY = originY;
    layoutRow();
}

// Fits everything that depends on the row's width or height. The height comes from rowHeight(), so
// the playlist bar must already be shown or hidden as wanted.
void DownloadedItemViewCtrl::layoutRow()
{
    if (!m_view) {
        return;
    }
    const int width = m_view->width();
    const int height = rowHeight();
    // resize can bring eventFilter and this method in again. The nested run finds the height
    // already right and does not resize once more, which ends the recursion.
    if (m_view->height() != height) {
        m_view->resize(width, height);
    }
    m_playlistbox->setGeometry(0, 0, width, kTitleBarHeight);
    m_deleteButton->move(width - 34, m_deleteButton->y());
    // The content sits at the bottom of the row, below the playlist bar of a header row; an offset
    // of 5 lifts it by 5 pixels.
    m_contenView->setGeometry(0, height - kRowHeight - m_contentOriginY, width, kRowHeight);
    m_linebox->setGeometry(0, kRowHeight - 1, width, 1);
    const int lineX = m_bottomLine->x();
    m_bottomLine->setGeometry(lineX, kRowHeight - 1, width - lineX, 1);
    // Keeps the playlist bar on top where the lifted content would reach into it.
    m_playlistbox->raise();
}

void DownloadedItemViewCtrl::setDisclosureState(bool expanded)
{
    m_disclosureButton->setProperty("state", expanded ? 1 : 0);
    const QString slice =
        expanded ? QStringLiteral("Slice-disclosure-open") : QStringLiteral("Slice-disclosure-closed");
    m_disclosureButton->setIconSliceName(slice);
    m_disclosureButton->setHoverIconSliceName(slice);
    m_disclosureButton->setDownIconSliceName(slice);
    m_disclosureButton->update();
}

// Turns this row into its playlist's header. Unfolded, it shows the playlist bar above the
// record's own line; folded, the record's line gives way to a summary with two titles and the task
// counts. Without a node or group the row stays as it was.
void DownloadedItemViewCtrl::displayWithPlaylistNode()
{
    const auto node = m_node.lock();
    const auto group = groupNode();
    if (!node || !group) {
        return;
    }
    // Shown before anything is placed, since rowHeight() reads its visibility and placeContent
    // relies on that.
    m_playlistbox->show();
    const int textWidth = QFontMetrics(m_playlistNameTxtField->font()).horizontalAdvance(node->playlistName());
    // The busy mark follows the name: a 100 pixel name puts it at 150, and a 700 pixel one is held
    // at 650, so it does not run off to the right.
    const int markX = std::min(int(textWidth + 50), 650);
    m_animationView->move(markX, kTitleBarHeight - 11 - m_animationView->height());

    if (group->isExtend()) {
        fill(m_playlistbox, ThemeColor::mainBGColor().color());
        setDisclosureState(true);
        showRecordLine();
        placeThumbnail(true);
        placeContent(0);
        // Adding the bar again gives it the height and position for the unfolded row.
        if (actionViewInRow()) {
            addActionView(m_actionView);
        }
    } else {
        setDisclosureState(false);
        m_deleteButton->hide();
        m_box->hide();
        m_titleTxtField->hide();
        m_localFileExistsBtn->hide();
        m_showFinderBtn->hide();
        setShowFileButtonPoint();
        // The summary takes the box and the hidden title's line above it.
        m_playlistInfoBox->setGeometry(m_box->geometry().united(m_titleTxtField->geometry()));
        m_playlistInfoBox->show();
        const auto item = node->downloadData();
        m_firstTitleField->setText(item ? item->fileName() : QString());
        // The header's own record gives the first title and the first displayed member the second.
        // With no members the second line is hidden.
        const auto& shown = group->displayNodeArray();
        const auto firstShown = shown.isEmpty() ? nullptr : shown.first()->downloadData();
        m_secondTitleField->setText(firstShown ? firstShown->fileName() : QString());
        m_secondTitleField->setVisible(!shown.isEmpty());
        placeThumbnail(false);
        fill(m_playlistbox, Qt::transparent);
        m_linebox->hide();
        placeContent(5);
        setPlaylistInfo();
    }
    // Tells displayViewNormalNode that there is something to undo when the row later becomes an
    // ordinary one.
    m_isHeader = true;
}

// Refreshes the counts on the header from the current tasks, so it can run again whenever one of
// them changes without laying out the row.
void DownloadedItemViewCtrl::setPlaylistInfo()
{
    const auto node = m_node.lock();
    const auto group = groupNode();
    if (!node || !group) {
        return;
    }
    QList<std::shared_ptr<DownloadedItem>> members;
    for (const auto& member : group->displayNodeArray()) {
        // A member without a record is added as null on purpose: it has no task to count but still
        // belongs to the total.
        members.append(member->downloadData());
    }
    const DownloadedPlaylistSummary summary = playlistSummary(node->downloadData(), members);
    m_playlistCountLable->setText(QString::number(summary.count));
    m_playlistCountbox->show();
    m_playlistCountbox->raise();
    m_taskInfoField->setVisible(summary.taskInfoShown);
    // The label reads rich text, so both parts are escaped before the coloured span is put around
    // the failed count.
    QString html = summary.totalText.toHtmlEscaped();
    if (!summary.failedText.isEmpty()) {
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(ThemeColor::orangeTextColor().color().name(), summary.failedText.toHtmlEscaped());
    }
    m_taskInfoField->setText(html);
    m_animationView->setVisible(summary.busyShown);
    if (actionViewInRow()) {
        // The bar on a header speaks for the playlist, so it gets delete and convert rather than
        // the set for this one record's status.
        m_actionView->displayWithDownloaed();
    }
}

void DownloadedItemViewCtrl::displayViewNormalNode()
{
    // Rows that were no header leave at once, so the list can call this for ordinary rows without
    // causing a new layout.
    if (!m_isHeader) {
        return;
    }
    resetThumbnailFrame();
    // Hidden before placeContent, so that rowHeight() gives the plain height and the row shrinks.
    m_playlistbox->hide();
    showRecordLine();
    m_isHeader = false;
    placeContent(0);
}

// The record's own line again: the box, title, source icon and show-in-folder button, without the
// collapsed playlist's summary, busy mark, badge or delete button.
void DownloadedItemViewCtrl::showRecordLine()
{
    m_playlistInfoBox->hide();
    m_animationView->hide();
    m_box->show();
    m_titleTxtField->show();
    m_localFileExistsBtn->show();
    m_showFinderBtn->setVisible(m_displayType != DownloadedItemDisplayTransfer);
    setShowFileButtonPoint();
    m_deleteButton->hide();
    m_linebox->show();
    m_playlistCountbox->hide();
}

bool DownloadedItemViewCtrl::actionViewInRow() const
{
    // Remembering the bar is not enough, as it moves from row to row: it counts as present just
    // while its widget is a child of this row.
    return m_actionView && m_actionView->view() && m_actionView->view()->parentWidget() == m_view.data();
}

// Needs a bar in m_actionView, which addActionView sets right before calling; there is no test
// here.
void DownloadedItemViewCtrl::applyActionState(DownloadedRowActionState state)
{
    switch (state) {
    case DownloadedRowActionState::Convertering:
        m_actionView->displayWithConvertering();
        break;
    case DownloadedRowActionState::Downloaded:
        m_actionView->displayWithDownloaed();
        break;
    case DownloadedRowActionState::OnlyDelete:
        m_actionView->displayWithOnlyDelete();
        break;
    case DownloadedRowActionState::Converter:
        m_actionView->displayWithConverter();
        break;
    }
}

// Takes the shared bar over from wherever it was: this row becomes its delegate and parent, then
// picks the buttons for its record. Calling it again for the same row is how the bar is moved and
// refreshed after a change in size or folding.
void DownloadedItemViewCtrl::addActionView(DownloadedActionViewCtrl* actionView)
{
    if (!actionView || !actionView->view() || !m_view) {
        return;
    }
    m_actionView = actionView;
    actionView->setDelegate(this);
    const auto group = groupNode();
    const bool tall = m_playlistbox->isVisibleTo(m_view) && group && !group->isExtend();
    // A folded header gives the bar the full height. In an unfolded one it keeps the plain height
    // and rowHeight() - height pushes it down beside the record's line, clear of the playlist bar.
    const int height = tall ? kHeaderRowHeight : kRowHeight;
    QWidget* bar = actionView->view();
    bar->setParent(m_view);
    bar->setGeometry(m_view->width() - DownloadedActionViewCtrl::kWidth, rowHeight() - height,
                     DownloadedActionViewCtrl::kWidth, height);
    // Changing the parent hides a widget in Qt, so it has to be shown again; raising puts it above
    // the row's content.
    bar->show();
    bar->raise();
    applyActionState(currentLook().actionState);
}

void DownloadedItemViewCtrl::resetActionView()
{
    if (actionViewInRow()) {
        addActionView(m_actionView);
    }
}

void DownloadedItemViewCtrl::addPlayBtn(QAbstractButton* button)
{
    if (!button) {
        return;
    }
    // Marked before the early return below, so the destructor can recognize the button as shared
    // and hand it back.
    button->setProperty("sharedPlayButton", true);
    const auto item = record();
    if (item && isWaitingOrRunning(item->taskStatus())) {
        // A busy record cannot be played, so the button is taken out of its present row, which
        // also hides it.
        button->setParent(nullptr);
        return;
    }
    // A button that already sits here is left untouched, so repeated calls while the mouse moves
    // cost nothing.
    if (button->parentWidget() != m_contenView) {
        button->setParent(m_contenView);
        button->setGeometry(m_playButton->geometry());
        button->show();
        button->raise();
    }
}

// Start rectangle for an animation, in the coordinates of the window rather than the row. For a
// view of 860 by 81 the bottom gap is 15.5 cut to 15, so the square starts at 650, 81 - 15 - 40 =
// 26, before it is mapped.
QRect DownloadedItemViewCtrl::getAminStartFrame() const
{
    if (!m_view) {
        return {};
    }
    const int width = m_view->width();
    const int height = m_view->height();
    // (width − 210, (height − 50) / 2) from the bottom left, 40 × 40.
    const int bottom = int((height - 50) * 0.5);
    const QRect inRow(width - 210, height - bottom - 40, 40, 40);
    QWidget* window = m_view->window();
    return QRect(m_view->mapTo(window, inRow.topLeft()), inRow.size());
}

void DownloadedItemViewCtrl::downloadedActionChangedWithType(uint64_t type)
{
    switch (type) {
    case DownloadedActionDelete:
        deleteItem();
        break;
    case DownloadedActionConverter:
        addToConverter();
        break;
    case DownloadedActionTransfer:
        addToTransfer();
        break;
    // The pause, resume and stop codes end here, as this row has no action for them.
    default:
        break;
    }
}

void DownloadedItemViewCtrl::showInFinder()
{
    const auto item = record();
    // Checked again at the click, since the file may have been moved after the row was last drawn.
    if (item && QFileInfo::exists(item->filePath())) {
        CommonFunUI::showFileInFinder(item->filePath());
    }
}

void DownloadedItemViewCtrl::playVideo()
{
    if (m_delegate) {
        // The lock may yield an empty pointer if the node has gone, so the delegate has to accept
        // one; this holds for the other delegate calls below too.
        m_delegate->playWillStart(m_node.lock());
    }
}

void DownloadedItemViewCtrl::delConverter()
{
    if (m_delegate) {
        m_delegate->taskItemWillDelete(m_node.lock());
    }
    // A busy record had the bar's buttons hidden, so after cancelling they are brought back:
    // delete for transfers, delete and convert for downloads.
    if (actionViewInRow()) {
        if (m_displayType == DownloadedItemDisplayTransfer) {
            m_actionView->displayWithOnlyDelete();
        } else if (m_displayType == DownloadedItemDisplayDownloaded) {
            m_actionView->displayWithDownloaed();
        }
    }
}

void DownloadedItemViewCtrl::deleteItem()
{
    if (m_delegate) {
        m_delegate->downloadedItemWillDelete(m_node.lock());
    }
}

// Flips the folding state on the group, which the playlist's rows share. This row just adapts its
// bar's colour and the action view; the notification at the end asks for the rest of the display
// to be refreshed, and must come after the flip to see the new state.
void DownloadedItemViewCtrl::clickDisclosure()
{
    const auto group = groupNode();
    if (!group) {
        return;
    }
    group->setIsExtend(!group->isExtend());
    fill(m_playlistbox, group->isExtend() ? ThemeColor::mainBGColor().color() : QColor(Qt::transparent));
    resetActionView();
    NotificationCenter::defaultCenter().postNotification(kRefreshDownlodedDisplayData);
}

void DownloadedItemViewCtrl::startTransfer()
{
    if (m_delegate) {
        m_delegate->downloadedItemStartTransfer(m_node.lock());
    }
    if (actionViewInRow()) {
        // Leaves delete as the bar's one button as soon as the transfer has been asked for.
        m_actionView->displayWithConverter();
    }
}

void DownloadedItemViewCtrl::addToConverter()
{
    if (m_delegate) {
        m_delegate->downloadedItemAddToConverter(m_node.lock());
    }
}

void DownloadedItemViewCtrl::addToTransfer()
{
    if (m_delegate) {
        m_delegate->downloadedItemAddToTransfer(m_node.lock());
    }
}

void DownloadedItemViewCtrl::controlTextDidBeginEditing()
{
    m_showFinderBtn->hide();
}

// Ends editing before anything else, because the position of the folder button depends on
// isEditable(). The button returns if the look allows it, and the delegate then receives the typed
// text; the row itself does not rename the record.
void DownloadedItemViewCtrl::controlTextDidEndEditing()
{
    m_titleTxtField->setIsEditable(false);
    m_showFinderBtn->setVisible(m_displayType != DownloadedItemDisplayTransfer && currentLook().showInFolderShown);
    setShowFileButtonPoint();
    if (m_delegate) {
        m_delegate->changeDidEnd(m_node.lock(), m_titleTxtField->text());
    }
}

bool DownloadedItemViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        layoutRow();
        // Runs after layoutRow, which has just raised the playlist bar: adding the action view
        // again moves it to the new right edge and back on top.
        resetActionView();
    }
    // The event is not consumed, so the row widget still handles its own resize.
    return QObject::eventFilter(watched, event);
}
