#pragma once

#include "MainModule/AppEntry/IDownloadPage.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloading/DownloadingViewCtrDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DownloadedViewCtrl;
class DownloadingViewCtr;
class MGHoverButton;
class QLabel;
class QStackedWidget;
class SearchField;

// The Download page of the main window: the downloading list and the finished list under the two
// tab buttons "Downloading" and "Finished", with the items-count label and the finished list's
// search field; it is the delegate of both lists and hands each finished task on. Links from the
// main window go to the downloading list, without the options dialog. Owns both lists and its
// own view. GUI thread.
class DownloadViewCtrl : public QObject,
                         public IDownloadPage,
                         public DownloadingViewCtrDelegate,
                         public DownloadedViewCtrlDelegate {
    Q_OBJECT
public:
    explicit DownloadViewCtrl(QObject* parent = nullptr);
    ~DownloadViewCtrl() override;

    DownloadingViewCtr* downloadingViewCtr() const { return m_downloading.get(); }
    DownloadedViewCtrl* downloadedViewCtrl() const { return m_downloaded.get(); }
    // Finished tasks handed on so far.
    int finishedCount() const { return m_finishedCount; }

    // The tabs: the list shown in the body, and the button that shows each.
    MGHoverButton* downloadingBtn() const { return m_downloadingBtn; }
    MGHoverButton* downloadedBtn() const { return m_downloadedBtn; }
    bool isShowingFinished() const;
    void switchDispalyContent(MGHoverButton* button);
    QLabel* stateInfoLable() const { return m_stateInfoLable; }
    SearchField* searchField() const { return m_searchField; }
    void theme();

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
    // DownloadedViewCtrlDelegate.
    void downloadedItemCountDidChange() override;

private:
    void setDownloadChangedImage(bool finishedActive);
    void startShowView();

    QPointer<QWidget> m_view;
    std::unique_ptr<DownloadingViewCtr> m_downloading;
    std::unique_ptr<DownloadedViewCtrl> m_downloaded;
    QWidget* m_headBox = nullptr;
    QStackedWidget* m_bodyBox = nullptr;
    MGHoverButton* m_downloadingBtn = nullptr;
    MGHoverButton* m_downloadedBtn = nullptr;
    QLabel* m_stateInfoLable = nullptr;
    SearchField* m_searchField = nullptr;
    int m_finishedCount = 0;
};
