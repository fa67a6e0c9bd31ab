/*
 * Builds one row of the download list as a hand-placed Qt widget tree and keeps it in step with a
 * single download task. Task callbacks all go through show(), which snapshots the task with
 * factsOf(), has DLoadingItemLookFor turn callback and facts into a look, and lets apply() write
 * that look to the widgets. Clicks run the other way: straight to the task, or to the delegate for
 * deletion and for pausing or resuming a playlist. The hover bar is shared with other rows, and
 * its parent widget tells which row holds it. Call displayWithDownloadNode() before
 * setDisplayWithPlaylistNode(), because the first hides the playlist header that the second shows.
 */
#include "DataModule/Download/Controller/DLoadingItemViewCtr.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Controller/DLoadingItemViewCtrDelegate.h"
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadingRowConstants.h"
#include "DataModule/Download/Controller/RowWidgets.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/MGAnimationView.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/HMClickTextField.h"
#include "Foundation/CocoaControl/View/MTImageView.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <algorithm>

using namespace RowWidgets;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Puts the number into an already translated format, so a translation may place it where its
// grammar needs it: "%d Tasks" with 3 gives "3 Tasks". A format without %d comes back unchanged.
QString withCount(const QString& format, int32_t count)
{
    return QString(format).replace(QStringLiteral("%d"), QString::number(count));
}

constexpr int kDefaultRowWidth = 860;
// The video information box: title, status line and progress, right of the thumbnail.
const QRect kVideoInfoFrame(186, 8, 480, 66);

// The image is scaled to the label's current size, so the label needs its geometry first; a 32 x
// 16 image in a 16 x 16 label becomes 16 x 8. The name is kept as a property so that hasImage()
// can tell a label was assigned even when the image was null.
void setImage(QLabel* label, const QImage& image, const QString& name)
{
    label->setProperty("imageName", name);
    label->setPixmap(image.isNull() ? QPixmap()
                                    : QPixmap::fromImage(
                                          image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool hasImage(const QLabel* label)
{
    return !label->pixmap().isNull() || !label->property("imageName").toString().isEmpty();
}

// Hiding and disabling go together, so a button that is not shown cannot be triggered either.
void showButton(MGHoverButton* button, bool shown)
{
    button->setVisible(shown);
    button->setEnabled(shown);
}

// Shares no status with isFailed(), so a playlist member is never counted as both running and
// failed. Statuses 2 and 6, which clickResume() resumes, belong to neither group.
bool isRunning(int32_t status)
{
    return status == 0 || status == 1 || status == 4 || status == 5;
}

bool isFailed(int32_t status)
{
    return status == 3 || status == 7;
}

bool isYouTubeTask(const QVMediaDownloadTask& task)
{
    for (const QString& key : {kInfoPlistYouTubeHostName, kInfoPlistYouTubeShortHostName}) {
        const QString host = InfoPlist::valueForKey(key).toString();
        // A host missing from the property list reads as an empty string and is skipped instead of
        // being matched against the task.
        if (!host.isEmpty() && task.isSiteof(host)) {
            return true;
        }
    }
    return false;
}

bool isLoginSiteTask(const QVMediaDownloadTask& task)
{
    // A missing or non-list entry converts to an empty list, for which any_of gives false.
    const QVariantList hosts = InfoPlist::valueForKey(kInfoPlistBrowserLoginSiteHosts).toList();
    return std::any_of(hosts.cbegin(), hosts.cend(), [&task](const QVariant& host) {
        return !host.toString().isEmpty() && task.isSiteof(host.toString());
    });
}

} // namespace

// Copies what the look depends on out of the task, so that the look is computed from plain values
// and not from a live object. The number field is not set here; show() fills it and also replaces
// the speed.
DLoadingTaskFacts DLoadingItemViewCtr::factsOf(const QVMediaDownloadTask& task)
{
    DLoadingTaskFacts facts;
    facts.status = task.downloadStatus();
    facts.mediaSize = task.mediaSize();
    facts.downloadedSize = task.downloadedSize();
    facts.speed = task.downloadSpeed();
    facts.content = task.downloadContent();
    facts.mediaTitle = task.mediaTitle();
    facts.pageUrl = task.pageUrl();
    facts.youTube = isYouTubeTask(task);
    facts.loginSite = isLoginSiteTask(task);
    return facts;
}

// A null node is accepted and leaves m_task null, which the display and click methods check for.
// The widgets must exist before awakeFromNib() styles them and draws the task's present state.
DLoadingItemViewCtr::DLoadingItemViewCtr(const std::shared_ptr<DownloadNode>& node, QObject* parent)
    : QObject(parent), m_node(node), m_task(node ? node->mediaDownloadTask() : nullptr)
{
    buildView();
    awakeFromNib();
}

DLoadingItemViewCtr::~DLoadingItemViewCtr()
{
    // The task must stop calling back before the row's widgets are destroyed.
    if (m_task) {
        m_task->removeObserver(this);
    }
    // The hover bar belongs to the list: hand it back before the row goes.
    if (holdsActionView()) {
        // Deleting a QWidget deletes its children, so the shared bar would die with this row if it
        // stayed parented to it.
        m_actionCtrl->view()->setParent(nullptr);
        m_actionCtrl->setDelegate(nullptr);
    }
    // If the view is already gone the pointer is null, and deleting null does nothing.
    delete m_view.data();
}

QWidget* DLoadingItemViewCtr::view() const
{
    return m_view.data();
}

// Creates the widgets and their first geometry; texts, colours and most of the initial hiding
// follow in awakeFromNib(). The content area and the playlist header are siblings under the row,
// so placeContent() can move the content while the header stays at the top.
void DLoadingItemViewCtr::buildView()
{
    m_view = new QWidget;
    QWidget* row = m_view.data();
    row->setObjectName(QStringLiteral("DownloadingItemView"));
    row->resize(kDefaultRowWidth, kRowHeight);
    // Resizes of the row arrive in eventFilter(), which lays the content out again for the new
    // width and height.
    row->installEventFilter(this);

    m_contenView = new QWidget(row);
    m_contenView->setGeometry(0, 0, kDefaultRowWidth, kRowHeight);
    // The thumbnail and its count box get their geometry in placeThumbnail(), since it differs
    // between plain rows and playlist members.
    m_thumbnailView = new MTImageView(m_contenView);
    m_playlistCountbox = new QFrame(m_contenView);
    m_playlistCountLable = textLabel(m_playlistCountbox, QRect(0, 0, 28, 16), 10);
    m_playlistCountLable->setAlignment(Qt::AlignCenter);

    m_videoInfoBox = new QWidget(m_contenView);
    m_videoInfoBox->setGeometry(kVideoInfoFrame);
    m_webIconView = imageLabel(m_videoInfoBox, QRect(0, 3, 16, 16));
    m_titleField = textLabel(m_videoInfoBox, QRect(22, 0, 400, 22));
    m_resolutionTextField = textLabel(m_videoInfoBox, QRect(428, 2, 48, 18), 10);
    m_downloadStatusField = new QVUrlLabel(m_videoInfoBox);
    m_downloadStatusField->setTextFormat(Qt::PlainText);
    m_downloadStatusField->setGeometry(0, 26, 400, 18);
    QFont statusFont = m_downloadStatusField->font();
    statusFont.setPointSize(11);
    m_downloadStatusField->setFont(statusFont);
    m_turbroIco = imageLabel(m_videoInfoBox, QRect(0, 27, 16, 16));
    // Lies on the same rectangle as the status line, so the two must not be visible together;
    // apply() hides it on each pass.
    m_warningField = textLabel(m_videoInfoBox, QRect(0, 26, 400, 18), 11);
    m_warningField->hide();
    m_subtitleBox = new QFrame(m_videoInfoBox);
    m_subtitleBox->setGeometry(404, 26, 72, 18);
    m_subtitleText = textLabel(m_subtitleBox, QRect(4, 0, 68, 18), 10);
    m_subtitleText->setText(localized("Subtitles"));
    m_progressIndicator = new MGProgressIndicator(m_videoInfoBox);
    m_progressIndicator->setGeometry(0, 52, 400, 8);
    m_progressIndicator->setMaxValue(100);
    m_progressField = textLabel(m_videoInfoBox, QRect(408, 46, 70, 18), 11);

    // Takes the same frame as the video information box. A collapsed playlist shows this box in
    // its place, and setDisplayWithPlaylistNode() switches between them.
    m_playlistInfoBox = new QWidget(m_contenView);
    m_playlistInfoBox->setGeometry(kVideoInfoFrame);
    m_firstTitleField = textLabel(m_playlistInfoBox, QRect(0, 0, 470, 20));
    m_secondTitleField = textLabel(m_playlistInfoBox, QRect(0, 22, 470, 20));
    m_taskInfoField = textLabel(m_playlistInfoBox, QRect(0, 44, 470, 20), 11);
    // Rich text is needed for the coloured failure count, so whatever is written to this label has
    // to be valid HTML.
    m_taskInfoField->setTextFormat(Qt::RichText);
    m_playlistInfoBox->hide();

    // Pause, resume and retry stay stacked on one spot, so at most one of them should be visible
    // at a time. Stop is moved 80 pixels to the right and can appear beside them.
    for (MGHoverButton** button : {&m_pauseButton, &m_resumeButton, &m_retryButton, &m_stopButton}) {
        *button = new MGHoverButton(m_contenView);
        (*button)->setGeometry(690, 28, 70, 24);
    }
    m_stopButton->move(770, 28);
    m_deleteButton = new MGHoverButton(m_contenView);
    m_deleteButton->setGeometry(kDefaultRowWidth - 34, 30, 20, 20);

    m_linebox = new QFrame(m_contenView);
    m_bottomLine = new QFrame(m_contenView);
    for (QFrame* line : {m_linebox, m_bottomLine}) {
        fill(line, ThemeColor::tableLineColor().color());
    }

    m_playlistbox = new QFrame(row);
    m_playlistbox->setGeometry(0, 0, kDefaultRowWidth, kPlaylistBoxHeight);
    m_disclosureButton = new MGHoverButton(m_playlistbox);
    m_disclosureButton->setGeometry(10, 10, 16, 16);
    m_playlistNameTxtField = new HMClickTextField(m_playlistbox);
    m_playlistNameTxtField->setTextFormat(Qt::PlainText);
    m_playlistNameTxtField->setGeometry(32, 8, 600, 20);
    // The playlist's own buttons sit in its header, right-aligned (placeContent moves them).
    for (MGHoverButton** button : {&m_pausePlaylistButton, &m_resumePlaylistButton, &m_retryPlaylistButton}) {
        *button = new MGHoverButton(m_playlistbox);
        (*button)->setGeometry(kDefaultRowWidth - 90, 6, 70, 24);
    }
    m_animationView = new MGAnimationView(m_playlistbox);
    m_animationView->resize(16, 16);
    m_animationView->hide();

    connect(m_pauseButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickPause);
    connect(m_resumeButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickResume);
    connect(m_retryButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickRetry);
    connect(m_stopButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickStop);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickDelete);
    connect(m_pausePlaylistButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistPause);
    connect(m_resumePlaylistButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistResume);
    connect(m_disclosureButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickDisclosure);
    connect(m_retryPlaylistButton, &QAbstractButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistRetry);
}

// Puts the row into a neutral state with buttons, marks and playlist parts hidden, then draws the
// task over it. The drawing has to come last, because the resets above would otherwise hide what
// it had just shown.
void DLoadingItemViewCtr::awakeFromNib()
{
    m_deleteButton->hide();
    UIManager::setupHoverButtonThemeInMain(
        m_deleteButton, QStringLiteral("Slice-picture-27_,Slice-picture-27_,Slice-picture-29_,Slice-picture-27_"));
    for (MGHoverButton* button : {m_pauseButton, m_retryButton, m_resumeButton}) {
        showButton(button, false);
    }
    m_stopButton->hide();
    m_resolutionTextField->clear();
    m_downloadStatusField->setNormalForegroundColor(ThemeColor::label_Color());
    const QList<std::pair<MGHoverButton*, const char*>> titled{
        {m_pauseButton, "Pause"},        {m_resumeButton, "Start"},        {m_retryButton, "Retry"},
        {m_stopButton, "Stop"},          {m_pausePlaylistButton, "Pause"}, {m_resumePlaylistButton, "Start"},
        {m_retryPlaylistButton, "Retry"}};
    for (const auto& [button, title] : titled) {
        button->setText(localized(title));
        button->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
    }
    for (MGHoverButton* button : {m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton}) {
        showButton(button, false);
    }
    m_playlistCountbox->hide();
    fill(m_playlistCountbox, ThemeColor::color_7B4DBC().color());
    setImage(m_turbroIco, UIManager::sliceNamedInMain(QStringLiteral("mainform-145")), QStringLiteral("mainform-145"));
    m_turbroIco->hide();
    // A click on the playlist's name folds or unfolds it just as the arrow button does.
    m_playlistNameTxtField->setClickTarget(this, [this](QObject*) { clickDisclosure(); });
    for (QWidget* label : {static_cast<QWidget*>(m_titleField), static_cast<QWidget*>(m_taskInfoField),
                           static_cast<QWidget*>(m_playlistNameTxtField), static_cast<QWidget*>(m_firstTitleField),
                           static_cast<QWidget*>(m_secondTitleField), static_cast<QWidget*>(m_subtitleText),
                           static_cast<QWidget*>(m_progressField)}) {
        setTextColour(label, ThemeColor::commonTextColor().color());
    }
    fill(m_subtitleBox, ThemeColor::titleBarColor().color());
    m_subtitleBox->hide();
    m_playlistbox->hide();
    m_linebox->hide();
    m_disclosureButton->setImageName(QStringLiteral("MainSlice"));
    setDisclosureState(false);
    placeThumbnail(false);
    displayWithMediaDownloadTask();
}

// The row holds its node weakly, so the node may have gone by now. The result is null in that case
// and also for a node without a parent; callers must check it.
std::shared_ptr<DownloadNode> DLoadingItemViewCtr::groupNode() const
{
    const auto node = m_node.lock();
    return node ? node->parentNode() : nullptr;
}

// True for the row that stands for a whole folded playlist. Once the group is expanded, the same
// node counts as an ordinary member and gets the small indented thumbnail.
bool DLoadingItemViewCtr::isCollapsedHead() const
{
    const auto node = m_node.lock();
    const auto group = groupNode();
    return node && group && node->isPlaylistNode() && !group->isExtend();
}

void DLoadingItemViewCtr::setDisclosureState(bool expanded)
{
    m_disclosureButton->setProperty("state", expanded ? 1 : 0);
    const QString slice =
        expanded ? QStringLiteral("Slice-disclosure-open") : QStringLiteral("Slice-disclosure-closed");
    // Normal, hover and pressed use the same picture, so the arrow does not change under the
    // mouse, only with the state.
    m_disclosureButton->setIconSliceName(slice);
    m_disclosureButton->setHoverIconSliceName(slice);
    m_disclosureButton->setDownIconSliceName(slice);
    m_disclosureButton->update();
}

// Sets the parts whose position depends on whether the row is an indented playlist member. The x
// of the bottom line chosen here is kept by placeContent(), which adjusts its width alone.
void DLoadingItemViewCtr::placeThumbnail(bool member)
{
    // Bottom-up frames: (28, 5, 126, 70) for plain rows, (44, 10, 110, 60) for members.
    const QRect frame = member ? QRect(44, 10, 110, 60) : QRect(28, 5, 126, 70);
    // Qt measures y from the top, so the bottom-up value is turned round: a plain thumbnail's top
    // is kRowHeight - 5 - 70.
    m_thumbnailView->setGeometry(frame.x(), kRowHeight - frame.y() - frame.height(), frame.width(), frame.height());
    m_thumbnailView->setIsChildrenNode(member);
    // QRect::right() is x + width - 1, which is 153 for both frames (28 + 126 - 1 and 44 + 110 -
    // 1). The count box therefore starts at x 125 either way, in the thumbnail's top right corner.
    m_playlistCountbox->setGeometry(frame.right() - 28, kRowHeight - frame.y() - frame.height(), 28, 16);
    const int lineX = member ? 30 : 10;
    m_bottomLine->setGeometry(lineX, kRowHeight - 1, m_contenView->width() - lineX, 1);
}

// Fits the row's parts to its current size. originY is the gap between the content and the row's
// bottom edge: 0 puts it flush, 5 lifts it by five pixels. Any extra height is left above the
// content, where the playlist header lies.
void DLoadingItemViewCtr::placeContent(int originY)
{
    // Remembered so that a later resize can repeat the layout with the same gap.
    m_contentOriginY = originY;
    const int width = m_view->width();
    const int height = m_view->height();
    m_playlistbox->setGeometry(0, 0, width, kPlaylistBoxHeight);
    for (MGHoverButton* button : {m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton}) {
        button->move(width - 90, button->y());
    }
    m_contenView->setGeometry(0, height - kRowHeight - m_contentOriginY, width, kRowHeight);
    m_linebox->setGeometry(0, 0, width, 1);
    m_bottomLine->setGeometry(m_bottomLine->x(), kRowHeight - 1, width - m_bottomLine->x(), 1);
    // The header must stay above the content area, which can reach under it when the row is not
    // tall enough for both.
    m_playlistbox->raise();
}

// Redraws the row from the task's present status by replaying the matching callback, so a row made
// in the middle of a download looks like one that saw the events. Without a task nothing changes.
void DLoadingItemViewCtr::displayWithMediaDownloadTask()
{
    if (!m_task) {
        return;
    }
    // Hides the playlist header; for a row that needs it, setDisplayWithPlaylistNode() has to run
    // afterwards.
    m_playlistbox->hide();
    // Must be set before show(), because setThumbnailAndIcon() chooses the site icon and the
    // resolution text by it.
    m_isSupportTurbo = isYouTubeTask(*m_task);
    // A status with no matching callback leaves the row as it was drawn before.
    if (const auto callback = DLoadingItemLookFor::callbackForStatus(m_task->downloadStatus())) {
        show(*callback, m_task->downloadSpeed());
    }
    if (holdsActionView()) {
        placeActionView();
    }
}

// Points the row at a node and redraws it. Only m_node is replaced here; m_task remains the one
// taken in the constructor.
void DLoadingItemViewCtr::displayWithDownloadNode(const std::shared_ptr<DownloadNode>& node)
{
    m_node = node;
    placeContent(0);
    if (node && !node->playlistName().isEmpty()) {
        m_playlistNameTxtField->setText(m_task ? m_task->playlistName() : node->playlistName());
        // The head of a folded playlist keeps the large thumbnail; other members, and the head of
        // an expanded one, get the small indented one.
        placeThumbnail(!isCollapsedHead());
    } else {
        placeThumbnail(false);
    }
    displayWithMediaDownloadTask();
    // Comes last because it relies on m_isSupportTurbo, which the call above has just refreshed.
    placeSpeedUpMark();
}

// Reads the user setting at each call, so a changed preference shows the next time the row is
// displayed. The mark's position is set in setButtonStateWithTaskState().
void DLoadingItemViewCtr::placeSpeedUpMark()
{
    const bool speedup = UserDefaults::standard().boolForKey(kUDKeyAutoDownloadSpeedup);
    m_turbroIco->setVisible(m_task &&
                            DLoadingItemLookFor::speedUpMarkShown(m_isSupportTurbo, speedup, m_task->downloadStatus()));
}

// Adds the playlist header to the first row of a group and gives the row its expanded or collapsed
// form. It does nothing if the node has gone or has no group.
void DLoadingItemViewCtr::setDisplayWithPlaylistNode()
{
    const auto node = m_node.lock();
    const auto group = groupNode();
    if (!node || !group) {
        return;
    }
    m_playlistbox->show();
    const int nameWidth =
        QFontMetrics(m_playlistNameTxtField->font()).horizontalAdvance(m_playlistNameTxtField->text());
    // Bottom-up y 11 in the playlist box.
    m_animationView->move(std::min(nameWidth + 50, 650), kPlaylistBoxHeight - 11 - m_animationView->height());

    // Counts use the group's full list of children, while the second title further down comes from
    // displayNodeArray(), the nodes being displayed.
    const auto members = group->childrenNode();
    const bool anyRunning = std::any_of(members.cbegin(), members.cend(), [](const auto& member) {
        return member->mediaDownloadTask() && isRunning(member->mediaDownloadTask()->downloadStatus());
    });
    const auto runAnimation = [this](bool run) {
        m_animationView->setVisible(run);
        if (run) {
            // This method runs again on refreshes, so an animation already under way is left alone
            // instead of being restarted.
            if (!m_animationView->isAnimating()) {
                m_animationView->startAnimation();
            }
        } else {
            m_animationView->stopAnimation();
        }
    };

    // Expanded: the row shows its own video under the header, and the playlist-wide buttons are
    // hidden.
    if (group->isExtend()) {
        setDisclosureState(true);
        m_playlistInfoBox->hide();
        m_videoInfoBox->show();
        m_linebox->show();
        m_playlistCountbox->hide();
        placeContent(0);
        fill(m_playlistbox, ThemeColor::mainBGColor().color());
        for (MGHoverButton* button : {m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton}) {
            showButton(button, false);
        }
        runAnimation(anyRunning);
        return;
    }

    // Collapsed: one row speaks for the whole group, with two titles, the member count and a
    // summary in place of the video details.
    fill(m_playlistbox, QColor(Qt::transparent));
    m_videoInfoBox->hide();
    m_playlistInfoBox->setGeometry(m_videoInfoBox->geometry());
    m_playlistInfoBox->show();
    m_firstTitleField->setText(m_task ? (m_task->mediaTitle().isEmpty() ? m_task->pageUrl() : m_task->mediaTitle())
                                      : QString());
    const auto shown = group->displayNodeArray();
    std::shared_ptr<DownloadNode> second;
    // Takes the first displayed node other than this row's own, whose title is already on the
    // first line. If there is none, or it has no task, the second line is hidden.
    for (const auto& member : shown) {
        if (member != node) {
            second = member;
            break;
        }
    }
    if (second && second->mediaDownloadTask()) {
        const auto& task = second->mediaDownloadTask();
        m_secondTitleField->setText(task->mediaTitle().isEmpty() ? task->pageUrl() : task->mediaTitle());
        m_secondTitleField->show();
    } else {
        m_secondTitleField->hide();
    }
    setDisclosureState(false);
    placeContent(5);
    m_linebox->hide();

    m_playlistCountbox->show();
    m_playlistCountLable->setText(QString::number(members.size()));
    int32_t failed = 0;
    int32_t running = 0;
    for (const auto& member : members) {
        const auto& task = member->mediaDownloadTask();
        // A member without a task counts as neither failed nor running, but it is still part of
        // members.size() and so of notFailed.
        if (!task) {
            continue;
        }
        failed += isFailed(task->downloadStatus()) ? 1 : 0;
        running += isRunning(task->downloadStatus()) ? 1 : 0;
    }
    // With 5 members of which 2 failed, the summary says 3 tasks downloading and adds a failure
    // count of 2. Paused members are among the 3.
    const int32_t notFailed = int32_t(members.size()) - failed;
    // The four-argument arg() fills all places in one pass, so a percent sign inside a translated
    // text is not taken for another placeholder.
    QString info = QStringLiteral("%1: %2&nbsp;&nbsp;&nbsp;&nbsp;%3: %4&nbsp;&nbsp;&nbsp;&nbsp;")
                       .arg(localized("Downloading"), withCount(localized("%d Tasks"), notFailed),
                            localized("Downloaded"), withCount(localized("%d Tasks"), m_finishCount));
    if (failed > 0) {
        info += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(ThemeColor::orangeTextColor().color().name(),
                         withCount(localized("Failed: %dTasks"), failed).toHtmlEscaped());
    }
    m_taskInfoField->setText(info);

    // While some member has not failed, the header offers pause if any is running and start if
    // none is. With 3 not failed and 1 running, pause is shown.
    if (notFailed > 0) {
        showButton(m_resumePlaylistButton, running == 0);
        showButton(m_pausePlaylistButton, running > 0);
        showButton(m_retryPlaylistButton, false);
        runAnimation(running > 0);
    } else {
        // With every member failed, running is 0 as well, so the animation stops and retry is the
        // one button left.
        showButton(m_retryPlaylistButton, true);
        showButton(m_pausePlaylistButton, false);
        showButton(m_resumePlaylistButton, false);
        runAnimation(running > 0);
    }
}

// Moves the shared hover bar onto this row and makes the row its delegate, which takes it from the
// row that held it before. Rows without a task refuse it, because placeActionView() reads the
// task's status.
void DLoadingItemViewCtr::addActionView(DownloadingActionViewCtrl* bar)
{
    if (!bar || !m_task) {
        return;
    }
    bar->setButtonStateWithTaskState(m_task->downloadStatus());
    m_actionCtrl = bar;
    bar->setDelegate(this);
    bar->view()->setParent(m_view);
    placeActionView();
    // Qt hides a widget when its parent changes, so the bar has to be shown again, then raised
    // above the row's other children.
    bar->view()->show();
    bar->view()->raise();
}

// Having m_actionCtrl set is not enough: another row may have taken the bar since, or
// clickDisclosure() may have released it. The bar's actual parent decides.
bool DLoadingItemViewCtr::holdsActionView() const
{
    return m_actionCtrl && m_actionCtrl->view() && m_actionCtrl->view()->parentWidget() == m_view.data();
}

// Callers must have checked holdsActionView() first, since neither the bar nor the task is tested
// here. The bar is aligned to the right and bottom edges of the row.
void DLoadingItemViewCtr::placeActionView()
{
    // isVisibleTo() asks whether the header would show if the row did, so the height is also right
    // before the row appears on screen.
    const int height = m_playlistbox->isVisibleTo(m_view) && isCollapsedHead() ? kHeaderRowHeight : kRowHeight;
    const int width = DownloadingActionViewCtrl::kWidth;
    m_actionCtrl->view()->setGeometry(int(m_view->width() - width), m_view->height() - height, width, height);
    m_actionCtrl->setButtonStateWithTaskState(m_task->downloadStatus());
}

// Updates the hover bar, if this row holds it, and the row's own buttons. Call it after the status
// text is set, because the speed-up mark is placed by the width of that text.
void DLoadingItemViewCtr::setButtonStateWithTaskState(int32_t status)
{
    if (holdsActionView()) {
        m_actionCtrl->setButtonStateWithTaskState(status);
    }
    const DLoadingRowButtons b = DLoadingItemLookFor::rowButtons(status);
    // Some statuses ask for no change, and the buttons then stay as the previous status left them.
    if (!b.unchanged) {
        showButton(m_pauseButton, b.pause);
        showButton(m_resumeButton, b.resume);
        showButton(m_retryButton, b.retry);
        showButton(m_stopButton, b.stop);
    }
    showButton(m_deleteButton, false);
    const QString text = m_downloadStatusField->text();
    const int textWidth = QFontMetrics(m_downloadStatusField->font()).horizontalAdvance(text);
    // The mark goes just behind the text, with a gap that grows with its length: 10 characters
    // measuring 60 pixels give x = 10 * 1.2 + 60 = 72.
    m_turbroIco->move(int(text.size() * 1.2 + textWidth), m_downloadStatusField->y());
}

// Fills in pictures and small labels as the task learns them. It runs on nearly every callback, so
// each picture is loaded once and then kept, with a placeholder until its file can be read.
void DLoadingItemViewCtr::setThumbnailAndIcon()
{
    if (!m_task) {
        return;
    }
    if (m_task->downloadContent() & DrayfenConstants::kContentAudio) {
        if (m_thumbnailView->image().isNull()) {
            m_thumbnailView->setImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-36_")));
        }
    } else {
        // The path is asked for until the task has one. While m_isDefautThum is set, the file is
        // tried again on each call, so a thumbnail that arrives late still appears.
        if (m_isDefautThum && m_thumbnailPath.isEmpty()) {
            m_thumbnailPath = m_task->mediaThumbnail();
        }
        if (m_isDefautThum && !m_thumbnailPath.isEmpty()) {
            const QImage picture = QFileInfo(m_thumbnailPath).isFile() ? QImage(m_thumbnailPath) : QImage();
            if (!picture.isNull()) {
                m_thumbnailView->setImage(picture);
                // Clearing the flag ends the loading; later calls keep this picture.
                m_isDefautThum = false;
            } else {
                m_thumbnailView->setImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-38_")));
            }
        } else if (m_thumbnailView->image().isNull()) {
            m_thumbnailView->setImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-38_")));
        }
    }

    if (m_isDefautIcon && m_webIconPath.isEmpty()) {
        m_webIconPath = m_task->mediaIcon();
    }
    if (m_isDefautIcon && !m_webIconPath.isEmpty()) {
        const QImage icon = QFileInfo(m_webIconPath).isFile() ? QImage(m_webIconPath) : QImage();
        if (!icon.isNull()) {
            setImage(m_webIconView, icon, m_webIconPath);
            m_isDefautIcon = false;
        } else {
            setImage(m_webIconView, imageNamed(QStringLiteral("defaultWebIcon.svg")), QStringLiteral("defaultWebIcon"));
        }
        // For tasks on the video site the built-in icon replaces whatever was loaded just above,
        // and the cleared flag stops further attempts.
        if (m_isSupportTurbo) {
            setImage(m_webIconView, UIManager::sliceNamedInMain(QStringLiteral("youtubesite")),
                     QStringLiteral("youtubesite"));
            m_isDefautIcon = false;
        }
    } else if (m_isSupportTurbo) {
        setImage(m_webIconView, UIManager::sliceNamedInMain(QStringLiteral("youtubesite")),
                 QStringLiteral("youtubesite"));
        m_isDefautIcon = false;
    } else if (!hasImage(m_webIconView)) {
        setImage(m_webIconView, imageNamed(QStringLiteral("defaultWebIcon.svg")), QStringLiteral("defaultWebIcon"));
    }

    // Written once, while the label is still empty: a quality of 1080 gives "1080P". A quality of
    // 0 leaves the label empty so that a later call can fill it.
    if (m_isSupportTurbo && !(m_task->downloadContent() & DrayfenConstants::kContentAudio) &&
        m_resolutionTextField->text().isEmpty() && m_task->mediaQuality() != 0) {
        m_resolutionTextField->setText(QStringLiteral("%1P").arg(m_task->mediaQuality()));
    }
    m_subtitleBox->setVisible(m_task->matchSubtitle());
}

// The single way from a callback to the screen. Speed and number come from the callback and
// override the snapshot, since the task may not report the same values at that moment.
void DLoadingItemViewCtr::show(DLoadingCallback callback, int64_t speed, int32_t number)
{
    if (!m_task || !m_view) {
        return;
    }
    DLoadingTaskFacts facts = factsOf(*m_task);
    facts.speed = speed;
    facts.number = number;
    const bool isReset = callback == DLoadingCallback::Reset;
    // A reset refreshes the pictures only when the task is in status 0 or 4; other callbacks do so
    // in any status.
    if (!isReset || facts.status == 0 || facts.status == 4) {
        setThumbnailAndIcon();
    }
    apply(DLoadingItemLookFor::look(callback, facts));
    // QFileInfo::size() is 0 for a file that does not exist, so a missing result is logged as well
    // as one under 1024 bytes. The row's look is not affected.
    if (callback == DLoadingCallback::Finished && QFileInfo(m_task->targetFileName()).size() < 1024) {
        IM_Logger::share().logInfo("error merger failed");
    }
}

// Writes a look to the widgets. Optional parts that are not set leave their widgets untouched,
// which lets one callback change the progress bar without disturbing the status line.
void DLoadingItemViewCtr::apply(const DLoadingItemLook& look)
{
    m_titleField->setText(look.title);
    // A busy bar is switched back to a measured one before the rest of the look is applied.
    if (look.determinateFirst && m_progressIndicator->isIndeterminate()) {
        m_progressIndicator->setIndeterminate(false);
        m_progressIndicator->stopAnimation();
    }
    if (look.status) {
        const DLoadingStatusLine& line = *look.status;
        QVUrlLabel* label = m_downloadStatusField;
        if (line.shown) {
            label->setEnableClick(line.clickable);
            // The label is reused for all status lines, so the link and click action of the
            // previous line are cleared or replaced each time.
            label->setUrl(line.click == DLoadingStatusClick::OpenPage ? line.url : QString());
            if (line.orange) {
                label->setNormalForegroundColor(ThemeColor::orangeTextColor());
                label->setMoveOverForegroundColor(ThemeColor::orangeTextColor());
            } else {
                label->setNormalForegroundColor(ThemeColor::label_Color());
                label->setMoveOverForegroundColor(ThemeColor());
            }
            if (line.click == DLoadingStatusClick::PostRecord) {
                label->setClickURLAction(this, [](QObject*) {
                    NotificationCenter::defaultCenter().postNotification(kGotoRecordViewNotification);
                });
            } else {
                label->setClickURLAction(nullptr, {});
            }
            label->setStringValue(line.text);
            // Only the orange failure lines are links; the others read as plain text.
            if (line.orange) {
                label->resetAttributedString();
            } else {
                label->resetPlainString();
            }
        }
        label->setVisible(line.shown);
    }
    m_warningField->hide();
    // Unlike the rest of this method, this changes the task itself and not a widget.
    if (look.setBrowserSafari && m_task) {
        m_task->setBrowser(QStringLiteral("safari"));
    }
    // Has to follow the status line, whose text decides where the speed-up mark goes.
    if (look.buttonsState) {
        setButtonStateWithTaskState(*look.buttonsState);
    }
    if (look.bar) {
        m_progressIndicator->setVisible(look.bar->shown);
        if (look.bar->shown) {
            m_progressIndicator->setIndeterminate(look.bar->indeterminate);
            if (look.bar->animated) {
                m_progressIndicator->startAnimation();
            } else {
                m_progressIndicator->stopAnimation();
            }
            // A look without a value keeps the bar's last position, for example while its
            // visibility or animation changes.
            if (look.bar->value) {
                m_progressIndicator->setDoubleValue(*look.bar->value);
            }
        }
    }
    if (look.percent) {
        if (look.percent->text) {
            m_progressField->setText(*look.percent->text);
        }
        m_progressField->setVisible(look.percent->shown);
    }
    if (look.hideSubtitleBox) {
        m_subtitleBox->hide();
    }
    if (!look.logLine.isEmpty()) {
        // The line is passed as an argument and not as the format, so a percent sign in it is
        // printed as it is.
        IM_Logger::share().logInfo("%s", qUtf8Printable(look.logLine));
    }
}

// Statuses 4 and 5 are paused; in any other status the button cancels the task instead.
void DLoadingItemViewCtr::clickPause()
{
    if (!m_task) {
        return;
    }
    const int32_t status = m_task->downloadStatus();
    if (status == 5 || status == 4) {
        m_task->pause();
    } else {
        m_task->cancel();
    }
}

void DLoadingItemViewCtr::clickResume()
{
    if (!m_task) {
        return;
    }
    // The engine resumes what was paused or whose analysis was stopped (2, 6) and retries what
    // failed; a retry of a paused task would do nothing.
    const int32_t status = m_task->downloadStatus();
    if (status == 5 || status == 2 || status == 6) {
        m_task->resume();
    } else {
        m_task->retry();
    }
}

void DLoadingItemViewCtr::clickRetry()
{
    if (m_task) {
        m_task->retry();
    }
}

void DLoadingItemViewCtr::clickStop()
{
    if (m_task) {
        m_task->cancel();
    }
}

// The row removes nothing itself. The delegate gets the node, which is null if it has already
// gone.
void DLoadingItemViewCtr::clickDelete()
{
    if (m_delegate) {
        m_delegate->downloadingTaskWillDelete(m_node.lock());
    }
}

void DLoadingItemViewCtr::clickPlaylistPause()
{
    if (m_delegate) {
        m_delegate->downloadingTaskWillPausePlaylist(m_node.lock());
    }
}

void DLoadingItemViewCtr::clickPlaylistResume()
{
    if (m_delegate) {
        m_delegate->downloadingTaskWillResumePlaylist(m_node.lock());
    }
}

void DLoadingItemViewCtr::clickPlaylistRetry()
{
    // Shown only when every member failed: each failed member is tried again.
    const auto group = groupNode();
    if (!group) {
        return;
    }
    for (const auto& member : group->childrenNode()) {
        // Each status is checked again at the click, so a member that has recovered since the
        // button was drawn is not retried.
        if (const auto& task = member->mediaDownloadTask(); task && isFailed(task->downloadStatus())) {
            task->retry();
        }
    }
}

// Flips the group's stored state and asks for a refresh through the notification; the row does not
// rearrange itself beyond the header's colour.
void DLoadingItemViewCtr::clickDisclosure()
{
    const auto group = groupNode();
    if (!group) {
        return;
    }
    group->setIsExtend(!group->isExtend());
    fill(m_playlistbox, group->isExtend() ? ThemeColor::mainBGColor().color() : QColor(Qt::transparent));
    // The bar is released before the notification goes out, so handlers that rebuild or delete
    // rows cannot take it down with this one. With no parent, holdsActionView() is false from here
    // on.
    if (holdsActionView()) {
        m_actionCtrl->view()->setParent(nullptr);
        m_actionCtrl->setDelegate(nullptr);
    }
    NotificationCenter::defaultCenter().postNotification(kRefreshDownlodingDisplayData);
}

void DLoadingItemViewCtr::clickStartRecord()
{
    MGMessageBox box;
    box.setMessage(localized("Coming soon !"));
    box.setDefaultButton(localized("OK"));
    // Without a window to refer to, the box keeps its own default position.
    if (m_view && m_view->window()) {
        box.setFrameOriginWithParentRect(m_view->window()->frameGeometry());
    }
    box.runModal();
}

// Sends the hover bar's buttons to the same handlers as the row's own, so both act alike. Unknown
// types are ignored.
void DLoadingItemViewCtr::downloadingActionChangedWithType(int32_t type)
{
    switch (type) {
    case DownloadingActionDelete:
        clickDelete();
        break;
    case DownloadingActionPause:
        clickPause();
        break;
    case DownloadingActionRetry:
        clickRetry();
        break;
    case DownloadingActionResume:
        clickResume();
        break;
    case DownloadingActionStop:
        clickStop();
        break;
    default:
        break;
    }
}

// The observer methods below ignore the task argument and work on m_task, the one task this row
// displays.
void DLoadingItemViewCtr::mediaDownloadDownloadDidReset(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::Reset);
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidStarted(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::SniffingStarted);
}

// The percentage travels as the look's number, with the speed given as 0.
void DLoadingItemViewCtr::mediaDownloadSniffingInProgress(QVMediaDownloadTask* /*task*/, int32_t percent)
{
    show(DLoadingCallback::SniffingProgress, 0, percent);
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::SniffingCanceled);
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::SniffingCompleted);
}

// The error text is not used; the failure line is derived from the callback and the task's facts.
void DLoadingItemViewCtr::mediaDownloadSniffingDidFailed(QVMediaDownloadTask* /*task*/, const QString& /*error*/)
{
    show(DLoadingCallback::SniffingFailed);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidStarted(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::DownloadStarted);
}

// Passes on the reported speed, so the row shows the value of this event and not one read from the
// task later.
void DLoadingItemViewCtr::mediaDownloadDownloadingWithSpeed(QVMediaDownloadTask* /*task*/, int64_t bytesPerSecond)
{
    show(DLoadingCallback::Downloading, bytesPerSecond);
}

void DLoadingItemViewCtr::mediaDownloadDownloadWillPause(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::WillPause);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidPaused(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::Paused);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidCanceled(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::Canceled);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidCompleted(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::Completed);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidFinished(QVMediaDownloadTask* /*task*/)
{
    show(DLoadingCallback::Finished);
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidFailed(QVMediaDownloadTask* /*task*/, const QString& /*error*/)
{
    show(DLoadingCallback::DownloadFailed);
}

// Repeats the layout when the row's size changes, with the content gap last used, and moves the
// hover bar to the new right edge if it is here. The event is not consumed, so the row still
// handles it normally.
bool DLoadingItemViewCtr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        placeContent(m_contentOriginY);
        if (holdsActionView()) {
            placeActionView();
        }
    }
    return QObject::eventFilter(watched, event);
}
