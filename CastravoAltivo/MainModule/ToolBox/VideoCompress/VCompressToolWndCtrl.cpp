/*
 * Builds the compress dialog and handles its output folder and its closing. The constructor lays
 * out an add page and a content page over the same area, a progress strip above them and three
 * alternative bottom pages, then leaves the Compress button disabled until a video is loaded.
 * Engine callbacks reach the window through a bridge object that can outlive it. Closing goes
 * through reject, which looks at the state of m_convertTask and, while that task waits or
 * converts, pauses it and asks the user first.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/PathChoiceControls.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWindowFrame.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

QString defaultCompressFolder()
{
    // A plain search through the default folders; the result is empty when the key is not among
    // them.
    for (const auto& [key, path] : DefaultValueConfiger::defaultFolders()) {
        if (key == kVideoCompressOutputPathKey) {
            return path;
        }
    }
    return {};
}

QLabel* textLabel(QWidget* parent, const QRect& frame, const ThemeColor& color)
{
    auto* label = new QLabel(parent);
    // File, page and device names are shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
    return label;
}

QString defaultFolderChooser(QWidget* parent, const QString& startFolder)
{
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setDirectory(startFolder);
    panel.setWindowModality(Qt::WindowModal);
    // Cancelling gives an empty text, which clickBtnChooseOutput takes as "keep the present
    // folder".
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().size() != 1) {
        return {};
    }
    return panel.selectedFiles().constFirst();
}

} // namespace

QString compressOutputPath()
{
    // An empty stored value counts as not set, so the default folder is looked up on each call and
    // is not written to the preferences here.
    const QString stored = CommonFunUI::dirForPreferencesKey(kVideoCompressOutputPathKey);
    return stored.isEmpty() ? defaultCompressFolder() : stored;
}

void setDefCompressOutputPath(const QString& path)
{
    CommonFunUI::setDir(path, kVideoCompressOutputPathKey);
}

// The engine holds its delegates weakly; this small object is the one it holds, and it forwards to
// the window while the window lives.
class VCompressToolWndCtrl::TaskBridge : public IM_ConvertTaskDelegate {
public:
    explicit TaskBridge(VCompressToolWndCtrl* window) : m_window(window) {}
    void mediaConvertStartTask(IM_ConvertTask& task) override
    {
        if (m_window) {
            m_window->mediaConvertStartTask(task);
        }
    }
    void mediaConvertProgressTask(IM_ConvertTask& task) override
    {
        if (m_window) {
            m_window->mediaConvertProgressTask(task);
        }
    }
    void mediaConvertEndTask(IM_ConvertTask& task) override
    {
        if (m_window) {
            m_window->mediaConvertEndTask(task);
        }
    }

private:
    // QPointer becomes null by itself when the window is destroyed, so a callback that comes later
    // ends at the checks above instead of using a dangling pointer.
    QPointer<VCompressToolWndCtrl> m_window;
};

// The engine's task factory and the Qt folder panel are only defaults, which setTaskFactory and
// setFolderChooser can replace. The bridge merely stores the window pointer, so it can be made
// before the widgets exist.
VCompressToolWndCtrl::VCompressToolWndCtrl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settingViewCtrl(new VCompressSettingViewCtrl(VCompressSettingViewCtrl::StyleCompressorTool, this)),
      m_mediaLoader(new MediaLoaderCtr(this)), m_taskBridge(std::make_shared<TaskBridge>(this)),
      m_taskFactory([](std::shared_ptr<IM_MediaItem> item, const QString& outputFile,
                       std::weak_ptr<IM_ConvertTaskDelegate> delegate) {
          return Velmora::createConvertTask(std::move(item), outputFile, std::move(delegate), true);
      }),
      m_folderChooser(defaultFolderChooser)
{
    setObjectName(QStringLiteral("VCompressToolWnd"));
    m_settingViewCtrl->setDelegate(this);
    m_mediaLoader->setDelegate(this);
    buildWindow();
}

VCompressToolWndCtrl::~VCompressToolWndCtrl()
{
    // The delegates are taken off before the members go, so that no call from these objects lands
    // in a partly destroyed window.
    m_settingViewCtrl->setDelegate(nullptr);
    m_mediaLoader->setDelegate(nullptr);
    // The task is shared, and convertTask hands it out, so it may live longer than the window and
    // must let go of the bridge here.
    if (m_convertTask) {
        m_convertTask->removeDelegate(m_taskBridge.get());
    }
}

void VCompressToolWndCtrl::buildWindow()
{
    const VCompressWindowFrame frame =
        buildVCompressWindowFrame(this, localized("Compress Video"), kWidth, kContentHeight, kBottomHeight);
    // The page builders use these two boxes as parents, so they have to be set before the builders
    // run.
    m_contentBox = frame.contentBox;
    m_bottomBox = frame.bottomBox;
    buildAddPage();
    buildContentPage();
    m_contentPage->hide();
    buildBottomBox();

    // The progress page lies along the bottom of the content box while a task runs.
    m_progressPage = new QWidget(this);
    m_progressPage->setObjectName(QStringLiteral("progressPage"));
    // With a content height of 440 the page starts at y = 376 and ends where the bottom box
    // begins. It is a later sibling of the content box, so Qt stacks it above that box.
    m_progressPage->setGeometry(0, kContentHeight - 64, kWidth, 64);
    m_progressBar = new ThinProgressView(m_progressPage);
    m_progressBar->setGeometry(40, 20, kWidth - 80, 4);
    // Two lines high: a success over the chosen size adds a line.
    m_lblProgress = textLabel(m_progressPage, QRect(40, 27, kWidth - 80, 36), ThemeColor::commonTextColor());
    m_progressPage->hide();

    becomeNormalState();
    // There is no item to compress yet; setCurrentItem enables the button.
    m_btnCompress->setEnabled(false);
}

void VCompressToolWndCtrl::buildAddPage()
{
    // The whole page is the drop target; its button and tip pass drags on to it.
    m_dragView = new DragView(m_contentBox);
    m_dragView->setGeometry(m_contentBox->rect());
    m_dragView->setSupportFolder(false);
    // The type arrays are set up first, because the next call reads g_VideoTypeArray.
    MediaLoaderCtr::initializeTypeArrays();
    m_dragView->setSupportFileType(g_VideoTypeArray);
    m_dragView->setDelegate(this);
    // Both pointers name one widget, so hiding the add page in setCurrentItem also takes the drop
    // target away.
    m_addPage = m_dragView;
    m_btnAddFile = new MGHoverButton(m_addPage);
    m_btnAddFile->setGeometry((kWidth - 120) / 2, 130, 120, 120);
    UIManager::setupHoverButtonTheme(
        m_btnAddFile, QStringLiteral("VCompress1"),
        UIStyle::styleWithSliceNames({QStringLiteral("x5207x56fe-1-29"), QStringLiteral("x5207x56fe-1-31"),
                                      QStringLiteral("x5207x56fe-1-31"), QStringLiteral("x5207x56fe-1-31")}));
    m_lblAddTip = textLabel(m_addPage, QRect(0, 262, kWidth, 24), ThemeColor::commonTextColor());
    m_lblAddTip->setAlignment(Qt::AlignCenter);
    m_lblAddTip->setText(localized("Click or Drag to add file."));
    connect(m_btnAddFile, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickAddFileBtn);
}

void VCompressToolWndCtrl::buildContentPage()
{
    m_contentPage = new ResponseView(m_contentBox);
    m_contentPage->setGeometry(m_contentBox->rect());
    constexpr int margin = 20;
    // 640 - 2 * 20 = 600. In the rows below, a path field starts at 96 and is 600 - 96 - 90 = 414
    // wide, so it ends at 510 and leaves 10 pixels before the button at 520.
    const int inner = kWidth - 2 * margin;

    m_sourceBox = new ZRKBox(m_contentPage);
    m_sourceBox->setGeometry(margin, 10, inner, 112);
    m_sourceBox->setDrawOption(ZRKBox::BaseLine);
    m_lblChooseFile = textLabel(m_sourceBox, QRect(0, 8, 90, 24), ThemeColor::color_B1B1B1());
    m_txtInputPath = PathChoiceControls::pathField(m_sourceBox, QRect(96, 8, inner - 96 - 90, 24));
    m_txtInputPath->setReadOnly(true);
    m_btnChooseFile = PathChoiceControls::chooseButton(m_sourceBox, QRect(inner - 80, 8, 80, 24));
    m_btnChooseFile->setText(localized("Choose"));
    connect(m_btnChooseFile, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickAddFileBtn);
    m_lblSource = textLabel(m_sourceBox, QRect(0, 44, 90, 24), ThemeColor::commonTextColor());
    // Each entry holds the address of a label member, so the loop can create the label and store
    // it in that member. flush relies on all four being set.
    struct Info {
        QLabel** value;
        const char* slice;
        const char* tip;
    };
    const Info infos[] = {{&m_lblFormat, "Slice-picture-127_", "Format"},
                          {&m_lblResolution, "Slice-picture-129_", "Resolution"},
                          {&m_lblFileSize, "Slice-picture-133_", "Size"},
                          {&m_lblLength, "Slice-picture-131_", "Length"}};
    int x = 96;
    for (const Info& info : infos) {
        auto* icon = new QLabel(m_sourceBox);
        icon->setGeometry(x, 46, 20, 20);
        icon->setPixmap(
            QPixmap::fromImage(UIManager::sliceNamed(QString::fromLatin1(info.slice), QStringLiteral("MainSlice"))));
        icon->setToolTip(localized(info.tip));
        *info.value = textLabel(m_sourceBox, QRect(x + 24, 44, 100, 24), ThemeColor::commonTextColor());
        // The step is (600 - 96) / 4 = 126, which puts the icons at 96, 222, 348 and 474. The last
        // value label runs from 498 to 598 and still fits the box.
        x += (inner - 96) / 4;
    }

    m_compressBox = new ZRKBox(m_contentPage);
    m_compressBox->setGeometry(margin, 130, inner, VCompressSettingViewCtrl::kViewHeight + 10);
    m_compressBox->setDrawOption(ZRKBox::BaseLine);
    QWidget* settings = m_settingViewCtrl->view();
    // The view gets its new parent before its geometry, since a child's position is relative to
    // its parent.
    settings->setParent(m_compressBox);
    settings->setGeometry(18, settings->y(), settings->width(), m_compressBox->height());

    // QRect::bottom is y + height - 1, so 15 free pixels remain between the box and the output
    // row.
    const int outputY = m_compressBox->geometry().bottom() + 16;
    m_lblOutput = textLabel(m_contentPage, QRect(margin, outputY, 90, 24), ThemeColor::color_B1B1B1());
    m_txtOutputPath = PathChoiceControls::pathField(m_contentPage, QRect(margin + 96, outputY, inner - 96 - 90, 24));
    // This row lies on the page and not in a box, so the margin is added: x = 640 - 20 - 80 = 540.
    // That lines up with the source button, whose 520 counts from a box at 20.
    m_btnChooseOutput = PathChoiceControls::chooseButton(m_contentPage, QRect(kWidth - margin - 80, outputY, 80, 24));
    m_btnChooseOutput->setText(localized("Choose"));
    connect(m_btnChooseOutput, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnChooseOutput);

    m_lblChooseFile->setText(localized("Choose file:"));
    m_lblSource->setText(localized("Source"));
    m_lblOutput->setText(localized("Output:"));
}

void VCompressToolWndCtrl::buildBottomBox()
{
    // The three pages cover the same rectangle of the bottom box, so only one may be visible at a
    // time; showBottomPage sees to that.
    const auto page = [this] {
        auto* widget = new QWidget(m_bottomBox);
        widget->setGeometry(m_bottomBox->rect());
        return widget;
    };
    const auto button = [](QWidget* parent, int x, const QString& title, int displayType) {
        auto* made = new MGHoverButton(parent);
        made->setGeometry(x, 17, 110, 26);
        made->setText(title);
        made->setButtonDisplayType(displayType);
        return made;
    };
    m_normalPage = page();
    m_btnCompress = button(m_normalPage, kWidth - 24 - 110, localized("Compress"), MGHoverButtonDisplayTypeDialog);
    m_successPage = page();
    // 640 - 24 - 110 - 12 - 110 = 384, so this button ends at 494, 12 pixels before OK at 506.
    // Compress and Retry use the same 506 on their own pages.
    m_btnShowInFinder = button(m_successPage, kWidth - 24 - 110 - 12 - 110, localized("Show in Finder"),
                               MGHoverButtonDisplayTypeSettings);
    m_btnDone = button(m_successPage, kWidth - 24 - 110, localized("OK"), MGHoverButtonDisplayTypeSettings);
    m_failedPage = page();
    m_btnRetry = button(m_failedPage, kWidth - 24 - 110, localized("Retry"), MGHoverButtonDisplayTypeSettings);
    connect(m_btnCompress, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnCompress);
    connect(m_btnDone, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnDone);
    connect(m_btnShowInFinder, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnShowInFinder);
    connect(m_btnRetry, &QAbstractButton::clicked, this, &VCompressToolWndCtrl::clickBtnRetry);
    // This comes last, because showBottomPage touches all three pages.
    showBottomPage(BottomPage::Normal);
}

void VCompressToolWndCtrl::showBottomPage(BottomPage page)
{
    m_bottomPage = page;
    m_normalPage->setVisible(page == BottomPage::Normal);
    m_successPage->setVisible(page == BottomPage::Success);
    m_failedPage->setVisible(page == BottomPage::Failed);
}

int VCompressToolWndCtrl::runModal()
{
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    WindowCommon::moveWindowToCenter(this, main ? main->frameGeometry() : QRect());
    // exec runs a nested event loop and returns when the dialog is finished. A close that reject
    // refuses keeps the loop running.
    return exec();
}

void VCompressToolWndCtrl::clickBtnChooseOutput()
{
    QString start = m_txtOutputPath->text();
    if (start.trimmed().isEmpty()) {
        start = compressOutputPath();
    }
    // An empty std::function would throw when called, so a missing chooser is treated like a
    // cancelled one.
    const QString chosen = m_folderChooser ? m_folderChooser(this, start) : QString();
    if (chosen.isEmpty()) {
        return;
    }
    const QFileInfo folder(chosen);
    // The folder is checked before anything is stored, so a refused one leaves both the preference
    // and the field unchanged.
    if (!folder.isDir() || !folder.isWritable()) {
        warnNoWritePrivilege();
        return;
    }
    // The preference has to be written along with the field, because flush fills the field from it
    // when the next video is loaded.
    CommonFunUI::setDir(chosen, kVideoCompressOutputPathKey);
    m_txtOutputPath->setText(chosen);
}

void VCompressToolWndCtrl::warnNoWritePrivilege()
{
    MGMessageBox::warning(localized("No write privilege for the target directory, please specify a new directory."),
                          QString(), QString(), localized("OK"), QImage(), frameGeometry());
}

bool VCompressToolWndCtrl::askCancelConverting()
{
    // The local shared pointer keeps the task alive while the question is open, even if
    // m_convertTask changes in the meantime.
    const std::shared_ptr<IM_ConvertTask> task = m_convertTask;
    if (!task) {
        // With no task there is nothing to cancel, so the caller may go on as if the user had
        // agreed.
        return true;
    }
    task->pause();
    const int answer =
        MGMessageBox::questionTitleDefaultButton(localized("Are you sure you want to cancel converting?"), QString(),
                                                 localized("Cancel"), localized("No"), QImage(), frameGeometry());
    // Only the answer 1 cancels; any other value resumes the task, so the pause above is undone on
    // that path.
    if (answer == 1) {
        task->cancel();
        return true;
    }
    task->resume();
    return false;
}

bool VCompressToolWndCtrl::windowShouldClose()
{
    if (!m_convertTask) {
        return true;
    }
    // A task can still be held after it has ended, so its state decides and not the pointer alone.
    // Only a waiting or converting task leads to the question.
    const int32_t state = m_convertTask->state();
    const bool running = state == ConvertTaskStateWaiting || state == ConvertTaskStateConverting;
    return !running || askCancelConverting();
}

// One override covers both ways, since QDialog's close event calls reject and is ignored if the
// dialog is still visible afterwards.
void VCompressToolWndCtrl::reject()
{
    // The close box and Escape come here; a refused close leaves the window up.
    if (windowShouldClose()) {
        QDialog::reject();
    }
}
