#pragma once

#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "Foundation/CocoaControl/Control/ImagePopupButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class ICameraDeviceSource;
class QLabel;

// A background with a centred picture and a camera chooser laid over it: the chooser's menu lists
// the cameras of the camcorder import and keeps current through its notifications; choosing a
// camera, or clicking the chooser's main area, asks the import to show that camera. The chooser
// is hidden while there is no camera. Layout follows the view's bottom-left coordinates: the
// chooser sits 25 points above the picture's bottom edge. GUI thread.
class PopupBackgroundView : public QWidget, public CameraDeviceManagerDelegate, public ImagePopupButtonDelegate {
    Q_OBJECT
public:
    // `source` is not owned and outlives the view; null lists no camera.
    explicit PopupBackgroundView(ICameraDeviceSource* source, QWidget* parent = nullptr);
    ~PopupBackgroundView() override;

    // The menu title of a camera: the product name, after the vendor name when there is one.
    static QString titleForCamera(const cameraMediaItem& item);

    void setInSertImage(const QImage& image);
    // Sizes the chooser to the named image, shows it over the view, registers with the camcorder
    // import and lists its cameras. An empty name does nothing.
    void addImagePopupButton(const QString& imageName);
    void refreshCameraMenuItem();
    void menuItemAction(CMMenuItem* item);

    void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void clickPopupButton(ImagePopupButton* button) override;

    ThemeColor bgColor() const { return m_bgColor; }
    void setBgColor(const ThemeColor& color);
    QImage bgImage() const { return m_bgImage; }
    void setBgImage(const QImage& image);

    ImagePopupButton* chooser() const { return m_chooser; }
    QLabel* imageView() const { return m_imageView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCamera(const CMMenuItem* item, const char* from);
    void layoutPicture();

    ICameraDeviceSource* m_source = nullptr;
    bool m_registered = false;
    QImage m_insertImage;
    ThemeColor m_bgColor;
    QImage m_bgImage;
    QPointer<ImagePopupButton> m_chooser;
    QPointer<QLabel> m_imageView;
};
