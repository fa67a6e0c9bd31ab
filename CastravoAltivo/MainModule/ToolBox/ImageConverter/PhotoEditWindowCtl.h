#pragma once

#include "MainModule/ToolBox/ImageConverter/CropView.h"

#include <QDialog>
#include <QImage>

#include <memory>

class ICThumbnailView;
class IM_ImageItemCtrl;
class ImageEffectView;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;

// The "Image Editor": the original picture with a crop overlay beside the output preview, a crop
// pane (turns, mirrorings, crop size fields, Reset, Align Center) and an effect pane (brightness,
// contrast, saturation, Reset), each with an optional "Apply to all". Every change goes straight
// into the picture's controller; the opener saves and restores around the run. GUI thread; the
// source is decoded on the global pool.
class PhotoEditWindowCtl : public QDialog, public CropViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 360;
    static constexpr int kPreviewHeight = 300;

    explicit PhotoEditWindowCtl(QWidget* parent = nullptr);
    ~PhotoEditWindowCtl() override;

    void setImageItemCtrl(std::shared_ptr<IM_ImageItemCtrl> item);
    void setSupportCropApplyToAll(bool support);
    void setSupportEffectApplyToAll(bool support);
    // 1 opens on the effect pane, anything else on the crop pane.
    void setBeginIndex(int index);
    int runModal();
    bool isCropApplyToAll() const;
    bool isEffectApplyToAll() const;

    // Actions.
    void rotateLeft();
    void rotateRight();
    void flipVertical();
    void flipHorizontal();
    void resetCrop();
    void resetEffect();
    void alignCenter();
    void cropFieldsDidEndEditing();

    // The crop a typed size gives, in pixels: each side brought into [min, max] (`*changed` says
    // which), the origin kept, and moved back where the size would reach past the picture's edge.
    static QRectF typedCropRect(const QRectF& current, int width, int height, const QSizeF& min, const QSizeF& max,
                                bool* widthChanged, bool* heightChanged);

    // Parts, for tests and the gallery.
    CropView* cropView() const { return m_cropView; }
    ICThumbnailView* originalPreview() const { return m_originalPreview; }
    ImageEffectView* outputPreview() const { return m_outputPreview; }
    QLineEdit* cropWidthField() const { return m_txtWidth; }
    QLineEdit* cropHeightField() const { return m_txtHeight; }
    QLabel* originalSizeLabel() const { return m_lblOriginalSizeValue; }
    MGHoverButton* cropButton() const { return m_cropBtn; }
    MGHoverButton* effectButton() const { return m_effectBtn; }
    MGHoverButton* okButton() const { return m_btnOk; }
    QSlider* brightnessSlider() const { return m_sldBrightness; }
    QWidget* cropPane() const { return m_cropPane; }
    QWidget* effectPane() const { return m_effectPane; }
    bool isLoaded() const { return m_loaded; }

signals:
    void imageDidLoad();

protected:
    void mediaCropViewDragEnd() override;

private:
    void selectBox(MGHoverButton* sender);
    void refreshCrop(QObject* cause);
    void refreshSliders();
    void sourceDidLoad(const QImage& image);
    void editsChanged();

    std::shared_ptr<IM_ImageItemCtrl> m_item;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_loaded = false;
    QStackedWidget* m_tabBox = nullptr;
    QWidget* m_cropPane = nullptr;
    QWidget* m_effectPane = nullptr;
    MGHoverButton* m_cropBtn = nullptr;
    MGHoverButton* m_effectBtn = nullptr;
    ICThumbnailView* m_originalPreview = nullptr;
    ImageEffectView* m_outputPreview = nullptr;
    CropView* m_cropView = nullptr;
    QLabel* m_lblOriginalSizeValue = nullptr;
    QLineEdit* m_txtWidth = nullptr;
    QLineEdit* m_txtHeight = nullptr;
    MGCheckButton* m_btnCropApplyToAll = nullptr;
    MGCheckButton* m_btnEffectApplyToAll = nullptr;
    QSlider* m_sldBrightness = nullptr;
    QSlider* m_sldContrast = nullptr;
    QSlider* m_sldSaturation = nullptr;
    MGHoverButton* m_btnOk = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
};
