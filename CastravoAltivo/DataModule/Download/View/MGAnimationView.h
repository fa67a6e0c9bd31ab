#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class MGAnimationView;

// Told when the frame animation starts and stops; both optional. GUI thread.
class MGAnimationViewDelegate {
public:
    virtual ~MGAnimationViewDelegate() = default;
    virtual void animationDidStart(MGAnimationView* view) { (void)view; }
    virtual void animationDidStop(MGAnimationView* view, bool finished)
    {
        (void)view;
        (void)finished;
    }
};

// The busy frame animation beside a playlist's name: the frames "DownloadAnimcation-1" to "-6" of
// "MainSlice" (missing ones skipped) shown in turn, one cycle per duration. A start always begins
// again at the first frame; a stopped view draws nothing. GUI thread.
class MGAnimationView : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kForever = 4294967295u;

    explicit MGAnimationView(QWidget* parent = nullptr);
    ~MGAnimationView() override;

    // Null images are skipped.
    void setAnimationImages(const QList<QImage>& images);
    QList<QImage> animationImages() const { return m_frames; }

    // 0.5 seconds a cycle, for good.
    void startAnimation();
    void startAnimationWithDuration(double seconds, uint32_t repeatCount);
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }

    QMarginsF fillMargins() const { return m_fillMargins; }
    void setFillMargins(const QMarginsF& margins);

    // Not owned.
    MGAnimationViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MGAnimationViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadDefaultFrames();
    void step();

    QList<QImage> m_frames;
    QTimer m_timer;
    int m_frame = 0;
    uint64_t m_stepsLeft = 0;
    QMarginsF m_fillMargins;
    MGAnimationViewDelegate* m_delegate = nullptr;
};
