#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class ChrysanthemumLayer;


// The clip player's view: black behind the video, the transport bar and the close button raised
// over the player's picture view (shown on hover while playing) and a loading spinner.
class MTPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit MTPlayerView(QWidget* parent = nullptr);

    // Not owned; children of this view.
    void setControls(QWidget* transportBar, QWidget* closeButton);
    // Places the transport bar (centred, 16 from the bottom) and the close button (top left) and
    // raises both over every other child, the player's picture view included.
    void addControlView();
    void setLoadingHidden(bool hidden);
    bool isLoadingShown() const;

    bool bPlaying() const { return m_playing; }
    void setBPlaying(bool playing);
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setControlsShown(bool shown);

    QPointer<QWidget> m_transportBar;
    QPointer<QWidget> m_closeButton;
    ChrysanthemumLayer* m_spinner = nullptr;
    bool m_playing = true;
    QImage m_backgroundImage;
};
