#include "MainModule/Download/DownloadViewCtrl.h"

#include "Basterra/IM_Logger.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/SecretRedaction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kHeadHeight = 40;
constexpr int kTabMargin = 4;

// A tab button in its three-part slice, sized to its title.
void styleTab(MGHoverButton* button, const QString& slice)
{
    button->setDrawMode(1);
    button->setImageName(QStringLiteral("window"));
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    button->setTextColor(ThemeColor::colorWithSelector(QStringLiteral("color_CACACA")));
    button->update();
}

void fill(QWidget* widget, const QString& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ThemeColor::colorWithSelector(colour).color());
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

DownloadViewCtrl::DownloadViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DownloadView"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_headBox = new QWidget(m_view);
    m_headBox->setObjectName(QStringLiteral("DownloadHeadBox"));
    m_headBox->setFixedHeight(kHeadHeight);
    auto* head = new QHBoxLayout(m_headBox);
    head->setContentsMargins(12, 6, 12, 6);
    head->setSpacing(2);
    m_downloadingBtn = new MGHoverButton(m_headBox);
    m_downloadingBtn->setText(localized("Downloading"));
    m_downloadedBtn = new MGHoverButton(m_headBox);
    m_downloadedBtn->setText(localized("Finished"));
    for (MGHoverButton* button : {m_downloadingBtn, m_downloadedBtn}) {
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kTabMargin + 24;
        button->setFixedSize(width, 28);
        head->addWidget(button);
    }
    head->addStretch(1);
    m_stateInfoLable = new QLabel(m_headBox);
    m_stateInfoLable->setObjectName(QStringLiteral("stateInfoLable"));
    head->addWidget(m_stateInfoLable);
    m_searchField = new SearchField(m_headBox);
    m_searchField->setFixedWidth(180);
    head->addWidget(m_searchField);
    layout->addWidget(m_headBox);

    m_bodyBox = new QStackedWidget(m_view);
    layout->addWidget(m_bodyBox, 1);

    m_downloading = std::make_unique<DownloadingViewCtr>();
    m_downloading->setDelegate(this);
    m_downloaded = std::make_unique<DownloadedViewCtrl>();
    m_downloaded->setDelegate(this);
    m_downloaded->setSearchFeild(m_searchField);
    m_bodyBox->addWidget(m_downloading->view());
    m_bodyBox->addWidget(m_downloaded->view());

    connect(m_downloadingBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(m_downloadingBtn); });
    connect(m_downloadedBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(m_downloadedBtn); });
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
    theme();
    // Finished first when nothing downloads and something has finished.
    const bool finishedFirst = m_downloading->tasksCount() == 0 && !m_downloaded->downloadedNodeArr().isEmpty();
    switchDispalyContent(finishedFirst ? m_downloadedBtn : m_downloadingBtn);
}

DownloadViewCtrl::~DownloadViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The lists' views are children of ours: take them back so each owner deletes its own.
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

QWidget* DownloadViewCtrl::view()
{
    return m_view.data();
}

void DownloadViewCtrl::theme()
{
    fill(m_headBox, QStringLiteral("darkerBoxContentColor"));
    fill(m_bodyBox, QStringLiteral("darkerBoxContentColor"));
    QPalette palette = m_stateInfoLable->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::colorWithSelector(QStringLiteral("commonTextColor")).color());
    m_stateInfoLable->setPalette(palette);
    setDownloadChangedImage(isShowingFinished());
}

bool DownloadViewCtrl::isShowingFinished() const
{
    return m_bodyBox->currentWidget() == m_downloaded->view();
}

void DownloadViewCtrl::setDownloadChangedImage(bool finishedActive)
{
    styleTab(m_downloadingBtn, finishedActive ? QStringLiteral("window-118_") : QStringLiteral("window-120_"));
    styleTab(m_downloadedBtn, finishedActive ? QStringLiteral("window-128_") : QStringLiteral("window-129_"));
}

void DownloadViewCtrl::switchDispalyContent(MGHoverButton* button)
{
    const bool finished = button == m_downloadedBtn;
    setDownloadChangedImage(finished);
    if (finished) {
        m_downloadedBtn->setDrawRedOval(false);
        m_bodyBox->setCurrentWidget(m_downloaded->view());
    } else {
        m_bodyBox->setCurrentWidget(m_downloading->view());
    }
    startShowView();
}

void DownloadViewCtrl::startShowView()
{
    if (isShowingFinished()) {
        if (DownloadTableView* table = m_downloaded->tableView()) {
            table->setFocus();
        }
        m_downloaded->refreshDownloadedTableView();
    } else {
        if (DownloadTableView* table = m_downloading->tableView()) {
            table->setFocus();
        }
        downloadItemCountDidChanged();
    }
}

void DownloadViewCtrl::changeToDownloadingView()
{
    switchDispalyContent(m_downloadingBtn);
}

void DownloadViewCtrl::addMediaDownloadTask(const QString& link, const QVariantMap& params)
{
    m_downloading->addMediaDownloadTask(link, params);
}

void DownloadViewCtrl::addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& page,
                                             const QVariantMap& params)
{
    m_downloading->addMediaDownloadTasks(entries, page, params);
}

bool DownloadViewCtrl::isHasTask() const
{
    return m_downloading->tasksCount() > 0 || m_downloaded->isHasConvertingTask();
}

void DownloadViewCtrl::downloadItemCountDidChanged()
{
    if (isShowingFinished()) {
        return;
    }
    const int count = m_downloading->tasksCount();
    m_stateInfoLable->setText(count < 1 ? QString()
                                        : localized("%d items").replace(QLatin1String("%d"), QString::number(count)));
}

void DownloadViewCtrl::downloadedItemCountDidChange()
{
    if (!m_bodyBox || !isShowingFinished()) {
        return;
    }
    const uint64_t count = m_downloaded->displayItemCount();
    m_stateInfoLable->setText(count < 1 ? QString()
                                        : localized("%d items").replace(QLatin1String("%d"), QString::number(count)));
}

void DownloadViewCtrl::mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    ++m_finishedCount;
    IM_Logger::share().logInfo("download finished: %s",
                               qUtf8Printable(SecretRedaction::forLog(task ? task->targetFileName() : QString())));
    if (!isShowingFinished()) {
        m_downloadedBtn->setDrawRedOval(true);
    }
    m_downloaded->addNodeByMediaDownloadTask(task);
    downloadItemCountDidChanged();
}
