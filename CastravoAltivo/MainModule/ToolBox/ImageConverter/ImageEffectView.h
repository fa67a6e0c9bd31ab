#pragma once

#include "MainModule/ToolBox/ImageConverter/ImageFilter.h"

#include <QImage>
#include <QWidget>

#include <memory>

class IM_ImageItemCtrl;

// The output preview: the source with the picture's crop, orientation and colour controls, in
// the edit order, fitted on black. GUI thread.
class ImageEffectView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setImage(const QImage& image) { m_image = image; }
    void setItemCtrl(std::shared_ptr<IM_ImageItemCtrl> item) { m_item = std::move(item); }
    const std::shared_ptr<IM_ImageItemCtrl>& itemCtrl() const { return m_item; }
    const ImageFilter& imageFilter() const { return m_filter; }
    // Rebuilds the filtered picture from the controller's edits.
    void updatePreview();
    // The picture as drawn (before fitting); for tests.
    QImage outputImage() const { return m_filter.createOutputImage(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    std::shared_ptr<IM_ImageItemCtrl> m_item;
    ImageFilter m_filter;
};
