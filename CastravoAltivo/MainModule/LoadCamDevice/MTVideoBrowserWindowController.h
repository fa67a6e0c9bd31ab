#pragma once

#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewControllerDelegate.h"
#include "MainModule/LoadCamDevice/MTMediaItem.h"
#include "MainModule/LoadCamDevice/MTPlayerEngine.h"
#include "MainModule/LoadCamDevice/MTPlayerViewControllerDelegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CMMenuItem;
class CustomPopUpButton;
class ICameraDeviceSource;
class IM_MediaItem;
class ImageBackgroundView;
class MTMediaBrowserViewController;
class MTPlayerViewController;
class MTVIdeoBrowserWindowContentView;
class MTVideoBrowserWindowControllerProtocal;
class QCheckBox;
class QDialog;
class QPushButton;
class cameraMediaItem;

inline const QString kLoadAVCHDToConverterNotification = QStringLiteral("LoadAVCHDToConverterNotification");

// The clip browser sheet: a pop-up of the connected cameras, the chosen camera's clips by day in
// the thumbnail grid, Select All, Cancel and Load, and the clip player taking over the window while
// a clip plays. Each camera's grid content, with its check states, is kept while the camera stays
// listed. The browser listens to the camera manager from its creation until its sheet ends and
// never changes a camera's own delegate. GUI thread.
class MTVideoBrowserWindowController : public QObject,
                                       public CameraDeviceManagerDelegate,
                                       public MTMediaBrowserViewControllerDelegate,
                                       public MTPlayerViewControllerDelegate {
    Q_OBJECT
public:
    using PlayerEngineFactory = std::function<std::unique_ptr<MTPlayerEngine>()>;
    static constexpr int kFooterHeight = 53;
    static constexpr int kWindowHeight = 600;
    static constexpr int kMargin = 20;
    // Sheet result codes.
    static constexpr int kCodeCancel = 0;
    static constexpr int kCodeLoad = 1;

    // `manager` must outlive the browser. Without `playerEngine` the player is Lumivar's.
    explicit MTVideoBrowserWindowController(ICameraDeviceSource& manager, PlayerEngineFactory playerEngine = {},
                                            QObject* parent = nullptr);
    ~MTVideoBrowserWindowController() override;

    // Not owned; clear it before it goes.
    void setDelegate(MTVideoBrowserWindowControllerProtocal* delegate) { m_delegate = delegate; }
    MTVideoBrowserWindowControllerProtocal* delegate() const { return m_delegate; }

    // The window, built on first use.
    QDialog* window();
    // Shows the browser as a sheet of `parent`; answers 0.
    int showCustomDialog(QWidget* parent);

    void initCameraParameter();
    void setSelectedCameraMediaItem(const std::shared_ptr<cameraMediaItem>& camera);
    void setSelectedCameraID(const QString& serialNumberID);
    // The pop-up's action.
    void cameraItemChanged(CMMenuItem* sender);
    void reloadPopupButtonMune();
    void updateCameraItemMenu();
    void updateSelectedCameraView();
    // Forgets the grid content of cameras no longer listed.
    void clearSourceDict();
    // The day a clip is filed under: its file's creation date as "yyyy-MM-dd".
    virtual QString getFileCreateStr(const IM_MediaItem& clip) const;
    QList<std::shared_ptr<IM_MediaItem>> getSelectedMediaItems() const;
    // Every clip of the selected camera, day by day as shown.
    QList<std::shared_ptr<IM_MediaItem>> getMediaItems() const;
    void selectAll();
    void loadAll();
    void cancle();
    void centerToMainWindow(QWidget* window);
    // The sheet ended: the browser stops listening and tells its delegate.
    bool windowShouldClose();

    std::shared_ptr<cameraMediaItem> selectedItem() const { return m_selectedItem; }
    const QList<std::shared_ptr<cameraMediaItem>>& cameraList() const { return m_cameraList; }
    MTMediaBrowserViewController* mediaBrowserViewController() const { return m_mediaBrowserViewController.get(); }
    MTPlayerViewController* playerViewController() const { return m_playerViewController.get(); }
    CustomPopUpButton* cameraListPopUpButton() const { return m_cameraListPopUpButton; }
    QCheckBox* checkBox() const { return m_checkBox; }
    QPushButton* loadButton() const { return m_loadButton; }
    QPushButton* cancleButton() const { return m_cancleButton; }
    QWidget* videoBrowserView() const;
    QWidget* videoView() const { return m_videoView; }

    // CameraDeviceManagerDelegate
    void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& item,
                               const std::shared_ptr<IM_MediaItem>& clip) override;
    // MTMediaBrowserViewControllerDelegate
    void allVideoDidSelected() override;
    void anyVideoDidDiselected() override;
    void playMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    // MTPlayerViewControllerDelegate
    void playDidStop() override;

private:
    void windowDidLoad();
    void windowDidDestroy();
    void endSheet(int code);
    void stopListening();

    ICameraDeviceSource& m_manager;
    PlayerEngineFactory m_playerEngine;
    QPointer<QDialog> m_window;
    MTVIdeoBrowserWindowContentView* m_videoBrowserView = nullptr;
    QWidget* m_videoView = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QPushButton* m_cancleButton = nullptr;
    QPushButton* m_loadButton = nullptr;
    CustomPopUpButton* m_cameraListPopUpButton = nullptr;
    ImageBackgroundView* m_imageBackGroundView = nullptr;
    std::unique_ptr<MTMediaBrowserViewController> m_mediaBrowserViewController;
    QList<std::shared_ptr<cameraMediaItem>> m_cameraList;
    std::shared_ptr<cameraMediaItem> m_selectedItem;
    QHash<QString, std::shared_ptr<MTMediaDayTable>> m_sourceDict;
    std::unique_ptr<MTPlayerViewController> m_playerViewController;
    MTVideoBrowserWindowControllerProtocal* m_delegate = nullptr;
    bool m_listening = false;
};
