#pragma once

#include "MainModule/Edit/Effect/EffectWindowPane.h"

#include "Questrel/tagRECT.h"
#include "Questrel/tagRotationData.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class BackgroundView;
class CMMenuItem;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;

// The Crop pane of the edit window: rotation and flips, the crop rectangle's size (typed, or
// followed while the overlay is dragged), centring, and the output's aspect mode. Every change goes
// to the preview's effect player at once; the crop rectangle itself goes through the window, which
// owns the overlay. Loading keeps a copy of the item's crop, rotation and aspect records, which
// undo puts back. GUI thread.
class CropViewController : public QObject, public EffectWindowPane {
    Q_OBJECT
public:
    static constexpr int32_t kSmallestSide = 20;
    // The aspect menu's tags 0 to 5 are display resize methods; 6 is "Crop Size".
    static constexpr int64_t kAspectCropSize = 6;

    explicit CropViewController(QObject* parent = nullptr);
    ~CropViewController() override;

    // EffectWindowPane
    QWidget* view() const override { return m_view; }
    void setPlayerViewCtrl(PlayerViewController* ctrl) override { m_playerViewCtrl = ctrl; }
    void setDelegate(EffectWindowPaneDelegate* delegate) override { m_delegate = delegate; }
    void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) override;
    bool isChanged() const override { return m_isChanged; }
    void undoChanges() override;

    // Reads the preview's item and keeps its records to put back.
    void loadSettings();
    // The overlay is dragged: the size fields follow (video pixels).
    void cropRectDidChangeSize(double width, double height);

    // Actions of the controls.
    void clickAspectBtn();
    void rotate(QObject* sender);
    void clickReset();
    void clickApplyToAllBtn();
    void clickAlignCenter();
    // Either size field finished editing.
    void controlTextDidEndEditing();

    // The centred rectangle of a `cw` × `ch` crop in a W × H picture (integer halves; the axes
    // round differently, so odd spare space need not split evenly).
    static tagRECT alignedCenterRect(int32_t sourceWidth, int32_t sourceHeight, const tagRECT& current);

    // The controls, for the window's tests and the end-to-end drive.
    MGHoverButton* btnLeftRotate() const { return m_btnLeftRotate; }
    MGHoverButton* btnRightRotate() const { return m_btnRightRotate; }
    MGHoverButton* btnFlip() const { return m_btnFlip; }
    MGHoverButton* btnVertical() const { return m_btnVertical; }
    QLabel* sourceSizeField() const { return m_sourceSizeField; }
    QLineEdit* txtCropWidth() const { return m_txtCropWidth; }
    QLineEdit* txtCropHeight() const { return m_txtCropHeight; }
    MGPullDownButton* btnAspectRatio() const { return m_btnAspectRatio; }
    MGHoverButton* btnReset() const { return m_btnReset; }
    MGHoverButton* btnApplyAll() const { return m_btnApplyAll; }
    MGHoverButton* btnAlignCenter() const { return m_btnAlignCenter; }
    QSize maxSize() const { return m_maxSize; }

private:
    void buildView();
    std::shared_ptr<IM_MediaItem> currentItem() const;
    void showSourceSize(const IM_MediaItem& item);
    void freeSnapshots();

    EffectWindowPaneDelegate* m_delegate = nullptr;
    PlayerViewController* m_playerViewCtrl = nullptr;
    QPointer<QWidget> m_view;
    QLabel* m_rotationLabel = nullptr;
    MGHoverButton* m_btnLeftRotate = nullptr;
    MGHoverButton* m_btnRightRotate = nullptr;
    MGHoverButton* m_btnFlip = nullptr;
    MGHoverButton* m_btnVertical = nullptr;
    std::array<BackgroundView*, 3> m_splitLines{};
    QLabel* m_sourceSizeLabel = nullptr;
    QLabel* m_sourceSizeImage = nullptr;
    QLabel* m_sourceSizeField = nullptr;
    QLabel* m_cropSizeLabel = nullptr;
    QLineEdit* m_txtCropWidth = nullptr;
    QLabel* m_sizeCross = nullptr;
    QLineEdit* m_txtCropHeight = nullptr;
    QLabel* m_aspectLabel = nullptr;
    MGPullDownButton* m_btnAspectRatio = nullptr;
    MGHoverButton* m_btnReset = nullptr;
    MGHoverButton* m_btnApplyAll = nullptr;
    MGHoverButton* m_btnAlignCenter = nullptr;

    bool m_isChanged = false;
    std::optional<tagRECT> m_cropSnapshot;
    std::optional<tagRotationData> m_rotationSnapshot;
    int32_t m_savedResizeModel = 1;
    bool m_savedIsIRMCropSize = false;
    QSize m_maxSize;
};
