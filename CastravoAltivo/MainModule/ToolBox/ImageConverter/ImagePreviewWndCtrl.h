#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

class IM_ImageItemCtrl;
class QLabel;
class SpinnerIndicator;

// The picture as it will be written (edits and output size), made on the global pool while a
// spinner turns. The picture controller must outlive the window's run. GUI thread.
class ImagePreviewWndCtrl : public QDialog {
    Q_OBJECT
public:
    explicit ImagePreviewWndCtrl(QWidget* parent = nullptr);
    ~ImagePreviewWndCtrl() override;
    void setImageItemCtrl(std::shared_ptr<IM_ImageItemCtrl> item);
    const std::shared_ptr<IM_ImageItemCtrl>& imageItemCtrl() const { return m_item; }
    int runModal() { return exec(); }
    QImage shownImage() const { return m_image; }
    SpinnerIndicator* indicator() const { return m_indicator; }

signals:
    // The background picture arrived (null when it could not be made).
    void previewDidLoad();

private:
    std::shared_ptr<IM_ImageItemCtrl> m_item;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QLabel* m_effectView = nullptr;
    SpinnerIndicator* m_indicator = nullptr;
    QImage m_image;
};
