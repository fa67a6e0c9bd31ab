#pragma once

#include <QPointer>
#include <QWidget>

class ChrysanthemumLayer;
class QLabel;
class QVariantAnimation;

// What the player window shows behind the picture while none is shown: standing by, music, an
// error, connecting to a cast device (running lights), loading (the spinner), playing on a device.
// Pictures from the "illustration" sheet. The connecting, loading and playing looks are set later
// on the main queue and may be asked for from any thread; the others at once, on the GUI thread.
class MediaPlayerBackgroundView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationWidth = 750;
    static constexpr int kAnimationHeight = 410;

    enum class Look { None, StandBy, Music, Error, Connecting, Loading, PlayingOnDevice };

    explicit MediaPlayerBackgroundView(QWidget* parent = nullptr);

    void showNoneAnimation();
    void showStandByAnimation();
    void showMusicAnimation();
    void showErrorAnimation(const QString& message);
    void showConnectAnimation(const QString& deviceName);
    void showLoadingAnimation();
    void showPlayingAnimation(const QString& deviceName);

    Look look() const { return m_look; }
    QString caption() const;
    bool isCaptionShown() const;
    QWidget* animationView() const { return m_animationView; }
    QWidget* moniter() const { return m_moniter; }
    QWidget* castSource() const { return m_castSource; }
    QWidget* connectLights() const { return m_connectLights; }
    ChrysanthemumLayer* chrysanthemum() const { return m_chrysanthemum; }
    // The light picture each of the twelve lights shows now.
    QStringList lightSlices() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setMoniterSlice(const QString& slice, bool centred);
    void setLightStep(int step);
    // A rectangle in the animation view's upward coordinates as Qt's.
    static QRect flippedInAnimation(const QRectF& rect);

    QWidget* m_animationView = nullptr;
    QWidget* m_moniter = nullptr;
    QLabel* m_tips = nullptr;
    QWidget* m_castSource = nullptr;
    QWidget* m_connectLights = nullptr;
    QList<QWidget*> m_lights;
    QVariantAnimation* m_lightAnimation = nullptr;
    ChrysanthemumLayer* m_chrysanthemum = nullptr;
    Look m_look = Look::None;
};
