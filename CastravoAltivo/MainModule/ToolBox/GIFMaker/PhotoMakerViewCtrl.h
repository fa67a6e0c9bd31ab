#pragma once

#include "MainModule/ToolBox/GIFMaker/PhotoImageObject.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserDataSource.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class CustomizeScroller;
class QLabel;
class QWidget;
class VazIzuveImageBrowserView;

// What the photos tab asks of its window. GUI thread; not owned.
class PhotoMakerWindow {
public:
    virtual ~PhotoMakerWindow() = default;
    // The list became empty: no GIF can be made, and the next photo sets a new frame size.
    virtual void disableCrateBtn() = 0;
};

// The GIF maker's photos tab: the ordered list of frame files (at most 20, the window admits no
// more), a strip to reorder and remove them, and a preview cycling through them at the photo
// delay. Owns its view. GUI thread.
class PhotoMakerViewCtrl : public QObject, public VazIzuveImageBrowserDataSource {
    Q_OBJECT
public:
    static constexpr int kViewWidth = 720;
    static constexpr int kViewHeight = 440;
    static constexpr int kPreviewColumn = 370;
    static constexpr int kPreviewSide = 320;

    explicit PhotoMakerViewCtrl(QObject* parent = nullptr);
    ~PhotoMakerViewCtrl() override;

    QWidget* view() const { return m_view; }
    void setVazIzuveWindowCtrl(PhotoMakerWindow* window) { m_window = window; }

    // Appends frame files (paths or file URLs' texts) in order.
    void addPhotoByArray(const QStringList& paths);
    // The frame paths in list order.
    QStringList getGifArray() const;
    int count() const { return int(m_photoDatasource.size()); }
    // Sizes the preview for frames of `size` (zero: 320 × 240).
    void setPreviewSize(const QSizeF& size);
    void startPreview();
    void stopPreview();
    bool isPreviewing() const { return m_previewTimer.isActive(); }
    // Seconds a photo is shown: "VAZIzuveDelayTime" / 1000, or 0.5 when that is 0 or absent.
    static double delayTime();

    int numberOfItemsInImageBrowser(VazIzuveImageBrowserView* browser) override;
    const PhotoImageObject* imageBrowserItemAtIndex(VazIzuveImageBrowserView* browser, int index) override;
    void imageBrowserRemoveItemsAtIndexes(VazIzuveImageBrowserView* browser, const QList<int>& indexes) override;
    bool imageBrowserMoveItemsAtIndexes(VazIzuveImageBrowserView* browser, const QList<int>& indexes,
                                        int destination) override;

    // Parts, for tests and the gallery.
    int preViewIndex() const { return m_preViewIndex; }
    QLabel* previewImageView() const { return m_previewImage; }
    VazIzuveImageBrowserView* imageBrowser() const { return m_browser; }
    QLabel* tipLabel() const { return m_tip; }
    QWidget* settingsBox() const { return m_settingsBox; }

private:
    void buildView();
    void updateDatasource();
    void previewGif();
    void showPreviewImage(int index);
    void updateEmptyState();

    QPointer<QWidget> m_view;
    QWidget* m_settingsBox = nullptr;
    QLabel* m_previewImage = nullptr;
    VazIzuveImageBrowserView* m_browser = nullptr;
    CustomizeScroller* m_scroller = nullptr;
    QLabel* m_tip = nullptr;
    std::vector<std::unique_ptr<PhotoImageObject>> m_photoDatasource;
    int m_preViewIndex = -1;
    QTimer m_previewTimer;
    PhotoMakerWindow* m_window = nullptr;
};
