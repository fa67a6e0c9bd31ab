#pragma once

#include "MainModule/ToolBox/MetaData/MTImageDownloaderDelegate.h"

#include <QImage>
#include <QString>
#include <QWidget>

class MTImageDownloaderCenter;
class MTWebImageViewDelegate;
class QTimer;
class SimpleHUDView;

inline const QString kMGWebImageViewPathDidChangeNotification = QStringLiteral("mgweb image view path did change");

// The artwork view: shows the picture of a local file or of a web address, which the downloader
// centre fetches while the view shows its busy overlay. A picture may also be dropped on it. An
// answer for an address the view no longer shows is ignored. GUI thread.
class MTWebImageView : public QWidget, public MTImageDownloaderDelegate {
    Q_OBJECT
public:
    // The overlay goes by itself after this long.
    static constexpr int kMaskTimeoutMs = 30000;

    // `center` (not owned) defaults to the shared centre.
    explicit MTWebImageView(QWidget* parent = nullptr, MTImageDownloaderCenter* center = nullptr);

    void setImagePath(const QString& path);
    QString imagePath() const { return m_imagePath; }
    // Shows the image (the empty default for a null one) and tells the delegate.
    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    // The file to store with the tags: a new picture file (PNG bytes under a ".TIFF" name) when a
    // picture is shown; else the web address not yet fetched; else empty.
    QString saveImage();
    void onImagePathChanged();

    // Not owned.
    void setDelegate(MTWebImageViewDelegate* delegate) { m_delegate = delegate; }
    MTWebImageViewDelegate* delegate() const { return m_delegate; }

    void addMaskEffect();
    void removeMaskEffect();
    void maskEffectCheck();
    SimpleHUDView* maskView() const { return m_maskView; }
    QTimer* maskTimer() const { return m_maskTimer; }

    void imageDownloaderDidStartDownloadImage(const QString& address) override;
    void imageDownloaderDidSuccessDownloadImageData(const QByteArray& data, const QString& address) override;
    void imageDownloaderDidFailedDownloadImage(const QString& address) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(class QDragEnterEvent* event) override;
    void dropEvent(class QDropEvent* event) override;

private:
    MTImageDownloaderCenter& center() const;

    MTImageDownloaderCenter* m_center;
    QString m_imagePath;
    QImage m_image; // null: the empty default
    MTWebImageViewDelegate* m_delegate = nullptr;
    SimpleHUDView* m_maskView = nullptr;
    QTimer* m_maskTimer = nullptr;
};
