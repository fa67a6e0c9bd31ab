/*
 * Opens a window by zooming a still picture of its content instead of the live widgets. popup()
 * grabs the content view into a pixmap, hides the view, enlarges the window and adds an
 * AnimationView that draws the pixmap at m_scale. Each stage is one QVariantAnimation whose
 * finished signal leads to animationDidStop, which picks the next stage from m_growing and
 * m_shrinking. A non-null m_oldContentView marks a running zoom; cleanupAndRestoreViews clears it
 * after putting the frame, view and focus back.
 */
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"

#include <QApplication>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal kStartScale = 0.01;
constexpr qreal kGrowScale = 1.25;
constexpr qreal kShrinkScale = 0.8;
constexpr int kGrowMs = 200;
constexpr int kSettleMs = 100;

} // namespace

// Paints the window's picture at the layer frame under the zoom's transform.
class ATPopupWindow::AnimationView : public QWidget {
public:
    AnimationView(ATPopupWindow* window) : QWidget(window), m_window(window) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRectF layer = m_window->m_originalLayerFrame;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the picture's centre first, and the zoom transform is combined with
        // that, so scaling works about the centre.
        painter.translate(layer.center());
        painter.setTransform(transformForScale(m_window->m_scale, layer.height()), true);
        painter.drawPixmap(QRectF(-layer.width() / 2, -layer.height() / 2, layer.width(), layer.height()),
                           m_window->m_picture, QRectF(m_window->m_picture.rect()));
    }

private:
    ATPopupWindow* m_window;
};

ATPopupWindow::ATPopupWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ATPopupWindow::~ATPopupWindow()
{
    if (m_animation) {
        m_animation->stop();
    }
}

void ATPopupWindow::setContentView(QWidget* view)
{
    if (m_contentView == view) {
        return;
    }
    delete m_contentView.data();
    m_contentView = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void ATPopupWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_contentView && !isZooming()) {
        // Skipped during a zoom, because the window then has its enlarged frame and the content
        // must not be stretched to it.
        m_contentView->setGeometry(rect());
    }
    if (m_animationView) {
        m_animationView->setGeometry(rect());
    }
}

QTransform ATPopupWindow::transformForScale(qreal scale, qreal height)
{
    if (scale == 1) {
        return {};
    }
    // Qt's y runs down: keeping the top edge moves the scaled picture up by what it lost in half.
    QTransform transform;
    // For height 100 and scale 0.8 the shift is -10: the top edge, at -50 from the centre, scales
    // to -40 and lands on -50 again.
    transform.translate(0, -(height - height * scale) / 2);
    transform.scale(scale, scale);
    return transform;
}

void ATPopupWindow::popup()
{
    if (isZooming()) {
        if (m_animation) {
            m_animation->stop();
        }
        // The old zoom must be undone before geometry() is read below, or the enlarged frame would
        // be saved as the original one.
        cleanupAndRestoreViews();
    }
    if (isVisible()) {
        hide();
    }
    if (!m_contentView) {
        show();
        return;
    }
    // Set before the frame changes, so that isZooming() already holds when resizeEvent runs.
    m_oldContentView = m_contentView;
    m_oldFirstResponder = focusWidget();
    m_picture = m_contentView->grab(m_contentView->rect());
    const QRect visible = m_contentView->rect();

    m_originalWindowFrame = geometry();
    const QSize size = m_originalWindowFrame.size();
    // A 100x60 window grows to 200x120 and the picture sits at (50, 30), which is where the
    // content was on screen. The added margin leaves room for the 1.25 stage.
    m_originalLayerFrame = visible.translated(size.width() / 2, size.height() / 2);
    m_contentView->hide();
    setGeometry(
        m_originalWindowFrame.adjusted(-size.width() / 2, -size.height() / 2, size.width() / 2, size.height() / 2));
    auto* view = new AnimationView(this);
    view->setGeometry(rect());
    view->show();
    m_animationView = view;
    m_scale = kStartScale;

    show();
    raise();
    activateWindow();
    m_growing = true;
    addAnimationToScale(kGrowScale, kGrowMs);
}

void ATPopupWindow::addAnimationToScale(qreal scale, int durationMs)
{
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_scale);
    animation->setEndValue(scale);
    animation->setDuration(durationMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        if (m_animationView) {
            m_animationView->update();
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, scale] {
        // The exact end value is stored before the next stage starts, since that stage takes
        // m_scale as its start value.
        m_scale = scale;
        animationDidStop(true);
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ATPopupWindow::interruptZoom()
{
    if (!isZooming()) {
        return;
    }
    if (m_animation) {
        // Stopping before the end emits no finished signal, so the restore has to be called
        // directly.
        m_animation->stop();
    }
    animationDidStop(false);
}

void ATPopupWindow::animationDidStop(bool finished)
{
    if (!finished) {
        m_scale = 1;
        cleanupAndRestoreViews();
    } else if (m_growing) {
        m_growing = false;
        m_shrinking = true;
        addAnimationToScale(kShrinkScale, kSettleMs);
    } else if (m_shrinking) {
        m_shrinking = false;
        addAnimationToScale(1.0, kSettleMs);
    } else {
        cleanupAndRestoreViews();
    }
}

void ATPopupWindow::cleanupAndRestoreViews()
{
    // m_restoring keeps a nested call from restoring a second time while m_oldContentView is still
    // set.
    if (m_oldContentView && !m_restoring) {
        m_restoring = true;
        setUpdatesEnabled(false);
        setGeometry(m_originalWindowFrame);
        // Set by hand because resizeEvent still sees a running zoom here and leaves the content
        // alone.
        m_oldContentView->setGeometry(rect());
        m_oldContentView->show();
        if (m_oldFirstResponder) {
            m_oldFirstResponder->setFocus();
        }
        m_oldContentView = nullptr;
        m_oldFirstResponder = nullptr;
        delete m_animationView.data();
        m_picture = QPixmap();
        setUpdatesEnabled(true);
        m_restoring = false;
    }
    m_growing = false;
    m_shrinking = false;
}

void ATPopupWindow::hideEvent(QHideEvent* event)
{
    // Hidden in the middle of the zoom: the real content goes back at once.
    interruptZoom();
    QWidget::hideEvent(event);
}
