#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class QVariantAnimation;

// A window that opens with a springy zoom of a picture of its content: from 0.01 to 1.25 in
// 0.2 s, down to 0.8 in 0.1 s, settling at 1.0 in 0.1 s. During the zoom the window is twice its
// size about the same centre and shows only the picture; at the end, or when the zoom is
// interrupted, the content view, the focus and the frame are put back. GUI thread.
class ATPopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit ATPopupWindow(QWidget* parent = nullptr);
    ~ATPopupWindow() override;

    // The view filling the window; owned by the window.
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* view);

    void popup();
    bool isZooming() const { return m_oldContentView != nullptr; }
    // Stops a running zoom and puts everything back, as an animation stopped before its end does.
    void interruptZoom();

    // The picture's transform for a scale: about its centre horizontally, its top edge kept.
    static QTransform transformForScale(qreal scale, qreal height);
    qreal currentScale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class AnimationView;

    void addAnimationToScale(qreal scale, int durationMs);
    void animationDidStop(bool finished);
    void cleanupAndRestoreViews();

    QPointer<QWidget> m_contentView;
    QRect m_originalWindowFrame;
    QRect m_originalLayerFrame;
    QPointer<QWidget> m_oldContentView;
    QPointer<QWidget> m_oldFirstResponder;
    QPointer<AnimationView> m_animationView;
    QPointer<QVariantAnimation> m_animation;
    QPixmap m_picture;
    qreal m_scale = 1;
    bool m_growing = false;
    bool m_shrinking = false;
    bool m_restoring = false;
};
