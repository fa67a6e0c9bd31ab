#pragma once

#include "MainModule/Convert/Convertering/IVideoCompressWindow.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrlDelegate.h"

#include <QDialog>
#include <QVariantMap>

#include <memory>

class BackgroundView;
class IM_MediaItem;
class MGHoverButton;
class VCompressSettingViewCtrl;

// "Your preferred output size": a target size and resolution for one row of the conversion list,
// in a compression settings view without format and reduction. The caller gives the row's
// dictionary, runs the dialog with the row's item and, on 1, reads compressParam() and applies it
// (MediaItemExtended::setCompressionInfo). One dialog per use, made without a parent and owned by
// the caller. GUI thread.
class VCompressWndCtrl : public QDialog, public VCompressSettingViewCtrlDelegate, public IVideoCompressWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kBottomHeight = 56;

    explicit VCompressWndCtrl(QWidget* parent = nullptr);
    ~VCompressWndCtrl() override;

    void setCompressParam(const QVariantMap& param) override;
    QVariantMap compressParam() const override;
    // Centres the dialog over the application's main window and runs it: 1 after OK, 0 after
    // Cancel or the close box.
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    // What runModalWithMediaItem does before the modal run: the item in place, the view loaded.
    void prepareWithMediaItem(const std::shared_ptr<IM_MediaItem>& item);

    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }
    void setMediaItem(const std::shared_ptr<IM_MediaItem>& item) { m_mediaItem = item; }
    VCompressSettingViewCtrl* settingViewCtrl() const { return m_settingViewCtrl; }
    MGHoverButton* btnReset() const { return m_btnReset; }
    MGHoverButton* btnOK() const { return m_btnOK; }

    void clickBtnReset();
    void clickBtnOk();
    void clickBtnCancel();

    // VCompressSettingViewCtrlDelegate: the preview needs nothing from the dialog.
    void didClickPreview(VCompressSettingViewCtrl* /*sender*/) override {}

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    VCompressSettingViewCtrl* m_settingViewCtrl = nullptr;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    QWidget* m_contentBox = nullptr;
    BackgroundView* m_bottomBox = nullptr;
    MGHoverButton* m_btnReset = nullptr;
    MGHoverButton* m_btnOK = nullptr;
};
