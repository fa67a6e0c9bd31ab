#pragma once

#include "MainModule/AppEntry/IDownloadPage.h"
#include "MainModule/Download/Downloading/DownloadingViewCtrDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DownloadingViewCtr;

// The Download page of the main window: for now its downloading list only, whose delegate it is.
// Links from the main window go to the list, without the options dialog. Owns the list and its
// own view. GUI thread.
class DownloadViewCtrl : public QObject, public IDownloadPage, public DownloadingViewCtrDelegate {
    Q_OBJECT
public:
    explicit DownloadViewCtrl(QObject* parent = nullptr);
    ~DownloadViewCtrl() override;

    DownloadingViewCtr* downloadingViewCtr() const { return m_downloading.get(); }
    // Finished tasks so far, in order (the finished list takes them once it exists).
    int finishedCount() const { return m_finishedCount; }

    // IDownloadPage.
    QWidget* view() override;
    void changeToDownloadingView() override;
    void addMediaDownloadTask(const QString& link, const QVariantMap& params) override;
    void addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& page,
                               const QVariantMap& params) override;
    bool isHasTask() const override;

    // DownloadingViewCtrDelegate.
    void downloadItemCountDidChanged() override;
    void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task) override;

private:
    QPointer<QWidget> m_view;
    std::unique_ptr<DownloadingViewCtr> m_downloading;
    int m_finishedCount = 0;
};
