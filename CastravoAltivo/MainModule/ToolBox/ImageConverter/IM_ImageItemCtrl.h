#pragma once

#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>

inline const QString kKeepOriginalSize = QStringLiteral("kKeepOriginalSize");

// Conversion status of one picture.
enum ImageItemStatus : int64_t {
    ImageItemStatusNone = 0,
    ImageItemStatusConverting = 1,
    ImageItemStatusConverted = 2,
    ImageItemStatusFailed = 3,
    ImageItemStatusCancelled = 4,
};

// One picture of the image converter with what the user chose for it: whether it takes part, the
// crop (pixels of the upright picture, origin bottom left), turns and mirrorings (an EXIF
// orientation code applied after the crop), colour controls, output type, size and quality, and
// its status. GUI thread, except that `convert` (and what it calls) runs on a batch worker while
// the window keeps the picture from being edited.
class IM_ImageItemCtrl {
public:
    explicit IM_ImageItemCtrl(std::shared_ptr<IM_ImageItem> item);
    static std::shared_ptr<IM_ImageItemCtrl> imageItemCtrl(std::shared_ptr<IM_ImageItem> item)
    {
        return std::make_shared<IM_ImageItemCtrl>(std::move(item));
    }

    const std::shared_ptr<IM_ImageItem>& imageItem() const { return m_item; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    int64_t status() const { return m_status; }
    void setStatus(int64_t status) { m_status = status; }
    QString outputFormat() const { return m_outputFormat; }
    void setOutputFormat(const QString& format) { m_outputFormat = format; }
    QVariantMap convertOpts() const { return m_convertOpts; }
    // With "kKeepOriginalSize" on, the size follows cropSizeTransformed.
    void setConvertOpts(const QVariantMap& opts);
    void resetOutputSizeWithCropRect();

    QRectF orignalRect() const;
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF& rect) { m_cropRect = rect; }
    QSizeF cropSizeTransformed() const;
    uint64_t imageOrientation() const { return m_orientation; }
    void setImageOrientation(uint64_t code) { m_orientation = code; }
    // Quarter turns (false clockwise) and mirrorings (false left to right) of the output.
    void rotate(bool counterClockwise);
    void flip(bool vertical);
    void resetCrop();
    void resetEffect();
    double brightness() const { return m_brightness; }
    double contrast() const { return m_contrast; }
    double saturation() const { return m_saturation; }
    void setBrightness(double value);
    void setContrast(double value);
    void setSaturation(double value);
    void save();
    void restore();

    // The edited picture at full size (crop, orientation, colour); null when it cannot be decoded.
    QImage createEffectedImage() const;
    // The edited picture at the output size (its own size when the resize fails).
    QImage createPreConvertImage() const;
    void recacheThumbnail();
    QImage thumbnail() const;
    // "jpg -> png(640 x 480)".
    QString outputInfo() const;
    // Writes the output file at the item's dstFilePath; false with lastError/lastErrorCode set.
    bool convert();
    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastError() const { return m_lastError; }

private:
    std::shared_ptr<IM_ImageItem> m_item;
    bool m_checked = true;
    std::atomic<int64_t> m_status{ImageItemStatusNone};
    QString m_outputFormat;
    QVariantMap m_convertOpts;
    QRectF m_cropRect;
    uint64_t m_orientation = 1;
    double m_brightness = 0.0;
    double m_contrast = 1.0;
    double m_saturation = 1.0;
    QVariantMap m_savedEdits;
    QImage m_thumbnail;
    int m_lastErrorCode = 0;
    QString m_lastError;
};
