#include "MainModule/ToolBox/GIFMaker/VazIzuveWindowCtrl.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/CircleImageView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/CustomBox.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/GlobalDefine/AppPathConfiger.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerLabel.h"
#include "MainModule/ToolBox/GIFMaker/PhotoOrientationHelper.h"
#include "MainModule/ToolBox/GIFMaker/VideoMakerViewCtrl.h"

#include "Animora/AnimoraJob.h"
#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMutex>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace GifMakerConstants;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The free-name counter of the whole process: starts at 1, never reset.
std::atomic<int> g_renameCounter{1};
// One photo converted at a time: the normaliser's shared frame size follows the list's order.
QMutex g_thumbnailMutex;

const QStringList kVideoExtensions = {QStringLiteral("mov"), QStringLiteral("mp4"),  QStringLiteral("m4v"),
                                      QStringLiteral("3gp"), QStringLiteral("3gp2"), QStringLiteral("mpeg"),
                                      QStringLiteral("avi")};
const QStringList kPhotoExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                      QStringLiteral("gif"), QStringLiteral("psd")};

QStringList chooseFiles(QWidget* parent, const QString& folder, const QStringList& extensions, bool multiple)
{
    QStringList patterns;
    for (const QString& ext : extensions) {
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    }
    const QString filter = QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    if (multiple) {
        return QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
    }
    const QString file = QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString chooseSavePath(QWidget* parent, const QString& folder, const QString& name)
{
    // The dialog asks before replacing a file.
    return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(name));
}

} // namespace

// What one generation needs, copied on the GUI thread when Create GIF is confirmed.
struct VazIzuveWindowCtrl::GenerationJob {
    int tab = VideoTab;
    VideoMakerViewCtrl::GifRequest video;
    QStringList photoFrames;
    double delay = kVideoFrameStep;
    QString gifNamePath;
    QString photoSavePath;
    QString toolPath;
};

VazIzuveWindowCtrl::VazIzuveWindowCtrl(QWidget* parent) : QDialog(parent)
{
    m_openPanel = &chooseFiles;
    m_savePanel = &chooseSavePath;
    m_toolPath = defaultToolPath();
    const QString runtime = AppPaths::privateRuntimeDir();
    if (AppPaths::makePrivateFolder(runtime)) {
        m_sessionDir = std::make_unique<QTemporaryDir>(QDir(runtime).filePath(QStringLiteral("gifmaker-XXXXXX")));
    }
    buildWindow();
}

VazIzuveWindowCtrl::~VazIzuveWindowCtrl()
{
    dispose();
}

QString VazIzuveWindowCtrl::sessionFolder() const
{
    return m_sessionDir && m_sessionDir->isValid() ? m_sessionDir->path() : QString();
}

QString VazIzuveWindowCtrl::defaultToolPath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {QDir(folder).filePath(kToolName), QDir(folder).filePath(QStringLiteral("../bin/") + kToolName)}) {
        if (QFileInfo(candidate).isExecutable()) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return QDir(folder).filePath(kToolName);
}

void VazIzuveWindowCtrl::buildWindow()
{
    setFixedSize(kWidth, kHeadHeight + kContentHeight + kBottomHeight);
    setWindowTitle(localized(kTitle));
    WindowCommon::zoomButtonHidden(this, true);
    WindowCommon::miniButtonHidden(this, true);
    m_background = new BackgroundView(this);
    m_background->setGeometry(rect());
    m_background->setBackgroundColor(ThemeColor::backgroundColor());

    // Head: the tabs on the left, Add on the right, the tab line and the bottom line under them.
    m_headBox = new CustomBox(this);
    m_headBox->setGeometry(0, 0, kWidth, kHeadHeight);
    m_headBox->setBackgroundColor(ThemeColor::videoCompressBottomBarColor());

    const bool japanese = QLocale().uiLanguages().value(0).startsWith(QLatin1String("ja"));
    const auto tabButton = [this, japanese](const char* title, int x) {
        auto* button = new MGHoverButton(m_headBox);
        button->setText(localized(title));
        QFont font = button->font();
        font.setPixelSize(japanese ? 12 : 13);
        button->setFont(font);
        button->setGeometry(x, 6, 120, 30);
        return button;
    };
    m_videoTabButton = tabButton(kVideoTab, 20);
    m_photosTabButton = tabButton(kPhotosTab, 140);
    connect(m_videoTabButton, &QAbstractButton::clicked, this, &VazIzuveWindowCtrl::videoToGifAction);
    connect(m_photosTabButton, &QAbstractButton::clicked, this, &VazIzuveWindowCtrl::photoToGifAction);

    m_titleLineView = new BackgroundView(m_headBox);
    m_titleLineView->setGeometry(0, kHeadHeight - 3, kWidth, 2);
    m_titleLineView->setBackgroundColor(ThemeColor::lineIndicatorBG2());
    const QRect slot(m_videoTabButton->x(), 0, m_videoTabButton->width() * 2, m_titleLineView->height());
    m_tabIndicator = new FSTabIndicator(slot, 2, 0, m_titleLineView);
    m_tabIndicator->setColor(ThemeColor::lineIndicatorBG2());
    m_tabIndicator->setIndicatorColor(ThemeColor::lineIndicatorColor2());
    m_tabIndicator->moveToIndex(0, false);
    m_titleBottomLine = new BackgroundView(m_headBox);
    m_titleBottomLine->setGeometry(0, kHeadHeight - 1, kWidth, 1);
    m_titleBottomLine->setBackgroundColor(ThemeColor::splitterLineColor());

    m_addButton = new MGHoverButton(m_headBox);
    m_addButton->setText(localized(kAdd));
    QFont addFont = m_addButton->font();
    addFont.setPixelSize(11);
    m_addButton->setFont(addFont);
    m_addButton->setBgColor(ThemeColor::bannerGroundColor());
    m_addButton->setIconImageName(QStringLiteral("MainSlice"));
    m_addButton->setIconSliceName(kAddIconSlice);
    m_addButton->setTextColor(ThemeColor::commonTextColor());
    m_addButton->setGeometry(kWidth - 20 - 60, 9, 60, 26);
    ViewAdaptFrame::frameToFitWithAlign(m_addButton, ViewAdaptFrame::AlignLeftEdge, 25);
    m_addButton->move(kWidth - 20 - m_addButton->width(), 9);
    connect(m_addButton, &QAbstractButton::clicked, this, &VazIzuveWindowCtrl::addAction);

    m_contentBox = new BackgroundView(this);
    m_contentBox->setGeometry(0, kHeadHeight, kWidth, kContentHeight);
    m_contentBox->setBackgroundColor(ThemeColor::backgroundColor());

    m_bottomBox = new CustomBox(this);
    m_bottomBox->setGeometry(0, kHeadHeight + kContentHeight, kWidth, kBottomHeight);
    m_bottomBox->setBackgroundColor(ThemeColor::videoCompressBottomBarColor());
    m_bottomBox->setTopLineColor(ThemeColor::customBoxTopLineColor());
    m_createButton = new MGHoverButton(m_bottomBox);
    m_createButton->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_createButton->setText(localized(kCreateGif));
    QFont createFont = m_createButton->font();
    createFont.setPixelSize(12);
    m_createButton->setFont(createFont);
    m_createButton->setGeometry(kWidth - 20 - 120, (kBottomHeight - 30) / 2, 120, 30);
    m_createButton->setEnabled(false);
    connect(m_createButton, &QAbstractButton::clicked, this, &VazIzuveWindowCtrl::createGifAction);

    // Busy look over the content box.
    m_loadingView = new QWidget(this);
    m_loadingView->setGeometry(m_contentBox->geometry());
    m_loadingImage = new CircleImageView(m_loadingView);
    m_loadingImage->setImage(UIManager::sliceNamedInAnimation(kLoadingSlice));
    m_loadingImage->setGeometry((kWidth - 32) / 2, kContentHeight / 2 - 36, 32, 32);
    m_loadingText = GifMakerLabel::textLabel(m_loadingView, 13);
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setText(localized(kLoading));
    m_loadingText->setGeometry(0, kContentHeight / 2 + 4, kWidth, 24);
    m_loadingView->hide();

    // The tabs.
    m_videoMaker = new VideoMakerViewCtrl(this);
    m_photoMaker = new PhotoMakerViewCtrl(this);
    m_photoMaker->setVazIzuveWindowCtrl(this);
    for (QWidget* view : {m_videoMaker->view(), m_photoMaker->view()}) {
        view->setParent(m_contentBox);
        view->setGeometry(m_contentBox->rect());
        view->hide();
    }

    // The progress panel over a veil of the whole window while a GIF is made.
    m_overlayView = new BackgroundView(this);
    m_overlayView->setGeometry(rect());
    QColor veil = ThemeColor::backgroundColor().color();
    veil.setAlphaF(0.9);
    m_overlayView->setBackgroundColor(ThemeColor::plainColor(veil));
    m_overlayView->hide();
    m_progressWindow = new QWidget(m_overlayView);
    m_progressWindow->setObjectName(QStringLiteral("progressWindow"));
    m_progressWindow->setGeometry((kWidth - 420) / 2, (height() - 90) / 2, 420, 90);
    m_progressText = GifMakerLabel::textLabel(m_progressWindow, 14);
    m_progressText->setAlignment(Qt::AlignCenter);
    m_progressText->setGeometry(0, 10, 420, 30);
    m_progressBar = new MGProgressIndicator(m_progressWindow);
    m_progressBar->setMinValue(0);
    m_progressBar->setMaxValue(100);
    m_progressBar->setGeometry(20, 54, 380, 6);

    m_isCreateFinish = true;
    PhotoOrientationHelper::clearSpecifySize();
    showView();
}

QPoint VazIzuveWindowCtrl::centredOrigin(const QRect& rect, const QSize& window)
{
    return {rect.x() + int(rect.width() - window.width()) / 2, rect.y() + int(rect.height() - window.height()) / 2};
}

int VazIzuveWindowCtrl::runModalWithRect(const QRect& rect)
{
    move(centredOrigin(rect, frameGeometry().size()));
    showView();
    exec();
    return 0;
}

int VazIzuveWindowCtrl::runModal(const QRect& rect)
{
    if (rect.isEmpty()) {
        WindowCommon::moveWindowToCenter(this, QRect());
    } else {
        move(centredOrigin(rect, frameGeometry().size()));
    }
    showView();
    raise();
    exec();
    return 0;
}

void VazIzuveWindowCtrl::showView()
{
    if (m_showType == PhotosTab) {
        photoToGifAction();
    } else {
        videoToGifAction();
    }
}

void VazIzuveWindowCtrl::dispose()
{
    m_photoOpenPath.clear();
    m_photoSavePath.clear();
    m_gifNamePath.clear();
    if (m_videoMaker) {
        m_videoMaker->stopPreview();
        delete m_videoMaker;
        m_videoMaker = nullptr;
    }
    if (m_photoMaker) {
        m_photoMaker->stopPreview();
        m_photoMaker->setVazIzuveWindowCtrl(nullptr);
        delete m_photoMaker;
        m_photoMaker = nullptr;
    }
}

void VazIzuveWindowCtrl::setButtonColor(MGHoverButton* button, const ThemeColor& color)
{
    button->setTextColor(color);
    button->update();
}

bool VazIzuveWindowCtrl::currentTabHasMaterial() const
{
    if (m_seleteTabType == PhotosTab) {
        return m_photoMaker && m_photoMaker->count() > 0;
    }
    return m_videoMaker && m_videoMaker->hasAddMovie();
}

void VazIzuveWindowCtrl::videoToGifAction()
{
    selectTab(VideoTab);
}

void VazIzuveWindowCtrl::photoToGifAction()
{
    selectTab(PhotosTab);
}

void VazIzuveWindowCtrl::selectTab(int tab)
{
    if (!m_videoMaker || !m_photoMaker) {
        return;
    }
    const bool photos = tab == PhotosTab;
    m_tabIndicator->moveToIndex(photos ? 1 : 0, true);
    (photos ? m_videoMaker->view() : m_photoMaker->view())->hide();
    (photos ? m_photoMaker->view() : m_videoMaker->view())->show();
    m_seleteTabType = photos ? PhotosTab : VideoTab;
    if (photos) {
        m_photoMaker->startPreview();
        m_videoMaker->stopPreview();
    } else {
        m_videoMaker->startPreview();
        m_photoMaker->stopPreview();
    }
    setButtonColor(photos ? m_photosTabButton : m_videoTabButton, ThemeColor::selectTextColor());
    setButtonColor(photos ? m_videoTabButton : m_photosTabButton, ThemeColor::normalTextColor());
    m_createButton->setEnabled(m_isCreateFinish && currentTabHasMaterial());
}

void VazIzuveWindowCtrl::disableCrateBtn()
{
    m_createButton->setEnabled(false);
    PhotoOrientationHelper::clearSpecifySize();
}

void VazIzuveWindowCtrl::startLoading()
{
    m_loading = true;
    m_loadingImage->startAnimating();
    m_loadingView->show();
    m_loadingView->raise();
    for (MGHoverButton* button : {m_addButton, m_videoTabButton, m_photosTabButton, m_createButton}) {
        button->setEnabled(false);
    }
    m_photoMaker->view()->hide();
}

void VazIzuveWindowCtrl::stopLoading()
{
    m_loading = false;
    m_loadingImage->stopAnimating();
    m_loadingView->hide();
    for (MGHoverButton* button : {m_addButton, m_videoTabButton, m_photosTabButton}) {
        button->setEnabled(true);
    }
    if (m_seleteTabType == PhotosTab) {
        m_photoMaker->view()->show();
    }
    m_createButton->setEnabled(m_isCreateFinish && currentTabHasMaterial());
}

QString VazIzuveWindowCtrl::prepareThumbnailWithPhotoPath(const QString& photoPath, const QString& folder, int serial)
{
    QMutexLocker lock(&g_thumbnailMutex);
    const QString thumbFolder = QDir(folder).filePath(kThumbFolder);
    if (!AppPaths::makePrivateFolder(thumbFolder)) {
        return {};
    }
    // One file per list entry: two photos of one name both stay. The content is JPEG whatever
    // the extension says.
    const QString frame =
        QDir(thumbFolder)
            .filePath(
                QStringLiteral("%1-%2").arg(serial, 3, 10, QLatin1Char('0')).arg(QFileInfo(photoPath).fileName()));
    const bool keep = UserDefaults::standard().boolForKey(kVAZIzuveKeepPhotoProportion);
    return PhotoOrientationHelper::fixPhotoOrientation(photoPath, frame, keep) == 0 ? frame : QString();
}

void VazIzuveWindowCtrl::addAction()
{
    if (!m_videoMaker || !m_photoMaker) {
        return;
    }
    m_photoOpenPath = AppPathConfiger::gifPhotoImportPath();
    if (m_photoOpenPath.isEmpty()) {
        m_photoOpenPath = AppPathConfiger::defaultPhotoSavePath();
    }
    const bool photos = m_seleteTabType == PhotosTab;
    const QStringList chosen =
        m_openPanel ? m_openPanel(this, m_photoOpenPath, photos ? kPhotoExtensions : kVideoExtensions, photos)
                    : QStringList();
    if (chosen.isEmpty()) {
        return;
    }
    m_photoOpenPath = QFileInfo(chosen.last()).absolutePath();
    AppPathConfiger::setGifPhotoImportPath(m_photoOpenPath);
    if (!photos) {
        m_createButton->setEnabled(m_videoMaker->loadMovieWithPath(chosen.last()) && m_isCreateFinish);
        return;
    }
    const int room = kMaxPhotoCount - m_photoMaker->count();
    if (room <= 0) {
        return;
    }
    const QString folder = sessionFolder();
    if (folder.isEmpty()) {
        IM_Logger::share().logError("The GIF maker has no private folder for its frames.");
        return;
    }
    QList<QPair<QString, int>> work;
    for (const QString& path : chosen.mid(0, room)) {
        work.append({path, ++m_frameSerial});
    }
    startLoading();
    QPointer<VazIzuveWindowCtrl> self(this);
    QThreadPool::globalInstance()->start([self, work, folder] {
        QStringList frames;
        for (const auto& [path, serial] : work) {
            if (const QString frame = prepareThumbnailWithPhotoPath(path, folder, serial); !frame.isEmpty()) {
                frames << frame;
            }
        }
        MainQueue::async([self, frames] {
            if (!self || !self->m_photoMaker) {
                return;
            }
            self->m_photoMaker->setPreviewSize(PhotoOrientationHelper::specifySize());
            if (!frames.isEmpty()) {
                self->m_photoMaker->addPhotoByArray(frames);
            }
            self->stopLoading();
            emit self->photosDidLoad(int(frames.size()));
        });
    });
}

QString VazIzuveWindowCtrl::renamePath(const QString& folder, const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString stem = info.completeBaseName();
    const QString ext = info.suffix();
    QDir().mkpath(folder);
    for (;;) {
        const int number = g_renameCounter.fetch_add(1);
        const QString candidate = QString::asprintf("%s/%s_%06d.%s", qUtf8Printable(folder), qUtf8Printable(stem),
                                                    number, qUtf8Printable(ext));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

void VazIzuveWindowCtrl::createGifAction()
{
    if (!m_isCreateFinish || !currentTabHasMaterial()) {
        return;
    }
    m_photoSavePath = AppPathConfiger::gifPhotoExportPath();
    const QString defaultName = kGifNameFormat.arg(CommonFunUI::bundleDisplayName());
    const QString proposed = QFileInfo(renamePath(m_photoSavePath, defaultName)).fileName();
    const QString chosen = m_savePanel ? m_savePanel(this, m_photoSavePath, proposed) : QString();
    if (chosen.isEmpty()) {
        return;
    }
    m_photoSavePath = QFileInfo(chosen).absolutePath();
    AppPathConfiger::setGifPhotoExportPath(m_photoSavePath);
    m_gifNamePath = QFileInfo(chosen).absoluteFilePath();

    m_isCreateFinish = false;
    m_createButton->setEnabled(false);
    m_progressBar->setDoubleValue(kStartProgress);
    m_progressText->setText(setAttributeText(
        QString(localized(kCreatingProgress)).replace(QLatin1String("%d%%"), QStringLiteral("0%")), {}));
    emit progressDidChange(kStartProgress, m_progressText->text());

    GenerationJob job;
    job.tab = m_seleteTabType;
    if (job.tab == VideoTab) {
        job.video = m_videoMaker->gifRequest();
        job.delay = kVideoFrameStep;
    } else {
        job.photoFrames = m_photoMaker->getGifArray();
        job.delay = PhotoMakerViewCtrl::delayTime();
    }
    job.gifNamePath = m_gifNamePath;
    job.photoSavePath = m_photoSavePath;
    job.toolPath = m_toolPath;
    addOverlayView();

    QPointer<VazIzuveWindowCtrl> self(this);
    QThreadPool::globalInstance()->start([self, job] {
        const auto progress = [self](double step) {
            MainQueue::async([self, step] {
                if (self) {
                    self->updateProgress(step);
                }
            });
        };
        QString gifPath;
        const int result = generateGIF(job, progress, &gifPath);
        if (result == 0) {
            progress(0.1);
        }
        MainQueue::async([self, result, gifPath] {
            if (!self) {
                return;
            }
            self->m_gifNamePath = gifPath;
            if (result == 0) {
                // Revealed before the result is shown.
                CommonFunUI::showFileInFinder(gifPath);
            }
            self->popUpUserTip(localized(result == 0 ? kOperationCompleted : kCreateFailed), result == 0);
            self->itemDownloadFinish(result);
        });
    });
}

int VazIzuveWindowCtrl::generateGIF(const GenerationJob& job, const std::function<void(double)>& progress,
                                    QString* gifPath)
{
    *gifPath = job.gifNamePath;
    // This run's own folder: the job file and the video frames, gone when the run ends.
    const QString runtime = AppPaths::privateRuntimeDir();
    QTemporaryDir work(QDir(runtime).filePath(QStringLiteral("makegif-XXXXXX")));
    QStringList frames;
    if (job.tab == VideoTab) {
        if (work.isValid()) {
            frames = VideoMakerViewCtrl::getGifArray(job.video, work.path());
        }
    } else {
        frames = job.photoFrames;
    }
    progress(0.2);

    AnimoraJob gif;
    gif.framePaths = frames;
    gif.delaySeconds = job.delay;
    if (QFileInfo(job.gifNamePath).suffix().compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0) {
        if (QFileInfo(job.gifNamePath).isFile()) {
            QFile::remove(job.gifNamePath); // the save panel asked about replacing it
        }
    } else {
        // A name typed without the extension: a fresh default name in the chosen folder.
        *gifPath = renamePath(job.photoSavePath, kGifNameFormat.arg(CommonFunUI::bundleDisplayName()));
    }
    gif.dstPath = *gifPath;
    const QString jobPath = work.isValid() ? work.filePath(kJobFileName) : QString();
    if (jobPath.isEmpty() || !PropertyList::writeFile(jobPath, gif.toMap(), PropertyList::Format::Xml)) {
        IM_Logger::share().logError("%s", kLogWriteJobFailed);
        return -1;
    }
    progress(0.1);
    const QString tool = job.toolPath;
    progress(0.1);
    progress(0.1);

    QProcess animora;
    animora.setProgram(tool);
    animora.setArguments({jobPath});
    animora.setProcessChannelMode(QProcess::SeparateChannels);
    animora.start();
    bool succeeded = false;
    if (animora.waitForStarted(30000)) {
        if (!animora.waitForFinished(kToolTimeoutMs)) {
            animora.kill();
            animora.waitForFinished(5000);
        }
        succeeded = animora.exitStatus() == QProcess::NormalExit && animora.exitCode() == 0;
        if (!succeeded) {
            IM_Logger::share().logError("Animora: %s", animora.readAllStandardError().trimmed().constData());
        }
    }
    // Only the tool's success and a file at the path together are a GIF: an older file that
    // could not be replaced is not this run's result.
    if (succeeded && QFileInfo(*gifPath).isFile()) {
        progress(0.1);
        return 0;
    }
    IM_Logger::share().logError("%s", kLogGenerateFailed);
    return -3;
}

QString VazIzuveWindowCtrl::setAttributeText(const QString& text, const QStringList& /*keys*/) const
{
    // Centred in the label's font (14) and `commonTextColor`; no words are highlighted here.
    return text;
}

double VazIzuveWindowCtrl::progressValue() const
{
    return m_progressBar->doubleValue();
}

QString VazIzuveWindowCtrl::progressText() const
{
    return m_progressText->text();
}

void VazIzuveWindowCtrl::updateProgress(double step, bool isSync)
{
    const double value = std::min(99.0, m_progressBar->doubleValue() + 10.0 * step);
    if (!isSync) {
        m_progressText->setText(setAttributeText(
            QString(localized(kCreatingProgress)).replace(QLatin1String("%d%%"), QStringLiteral("%1%").arg(int(value))),
            {}));
    }
    m_progressBar->setDoubleValue(value);
    emit progressDidChange(value, m_progressText->text());
}

void VazIzuveWindowCtrl::addOverlayView()
{
    m_overlayView->setGeometry(rect());
    m_overlayView->show();
    m_overlayView->raise();
    m_progressWindow->show();
}

void VazIzuveWindowCtrl::popUpUserTip(const QString& text, bool /*isSucc*/)
{
    m_progressText->setText(setAttributeText(text, {}));
    m_isCreateFinish = true;
    m_createButton->setEnabled(currentTabHasMaterial());
    m_progressBar->setDoubleValue(100);
    emit progressDidChange(100, m_progressText->text());
}

void VazIzuveWindowCtrl::itemDownloadFinish(int result)
{
    emit generationDidEnd(result);
    detachChildWin(result == 0);
}

void VazIzuveWindowCtrl::detachChildWin(bool isSucc)
{
    QPointer<VazIzuveWindowCtrl> self(this);
    QTimer::singleShot(isSucc ? kSuccessHoldMs : kFailureHoldMs, this, [self] {
        if (!self) {
            return;
        }
        self->m_overlayView->hide();
        self->m_progressWindow->hide();
        self->activateWindow();
        self->raise();
        emit self->progressWindowDidDetach();
    });
}

bool VazIzuveWindowCtrl::windowShouldClose()
{
    if (!m_isCreateFinish) {
        MGMessageBox::warning(localized(kCloseRefused), QString(), QString(), localized(kOK), QImage(),
                              frameGeometry());
        return false;
    }
    if (m_videoMaker) {
        m_videoMaker->stopPreview();
    }
    if (m_photoMaker) {
        m_photoMaker->stopPreview();
    }
    return true;
}

void VazIzuveWindowCtrl::reject()
{
    if (windowShouldClose()) {
        QDialog::reject();
    }
}
