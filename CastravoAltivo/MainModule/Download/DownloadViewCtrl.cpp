#include "MainModule/Download/DownloadViewCtrl.h"

#include "Basterra/IM_Logger.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Foundation/Common/SecretRedaction.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"

#include <QVBoxLayout>
#include <QWidget>

DownloadViewCtrl::DownloadViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DownloadView"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_downloading = std::make_unique<DownloadingViewCtr>();
    m_downloading->setDelegate(this);
    layout->addWidget(m_downloading->view());
}

DownloadViewCtrl::~DownloadViewCtrl()
{
    // The list's view is a child of ours: take it back so each owner deletes its own.
    if (m_downloading && m_downloading->view()) {
        m_downloading->view()->setParent(nullptr);
    }
    m_downloading.reset();
    delete m_view.data();
}

QWidget* DownloadViewCtrl::view()
{
    return m_view.data();
}

void DownloadViewCtrl::changeToDownloadingView()
{
    m_downloading->view()->show();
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
    return m_downloading->tasksCount() > 0;
}

void DownloadViewCtrl::downloadItemCountDidChanged() {}

void DownloadViewCtrl::mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    ++m_finishedCount;
    IM_Logger::share().logInfo("download finished: %s",
                               qUtf8Printable(SecretRedaction::forLog(task ? task->targetFileName() : QString())));
}
