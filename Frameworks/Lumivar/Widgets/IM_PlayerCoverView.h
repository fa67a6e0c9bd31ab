#pragma once

#include <QWidget>

#include <memory>

class IM_MediaItem;

// The base of the player's cover views: the view shown over the picture area for outputs
// without a picture. It holds whether the cover should show at all and the media item it stands
// for, and tracks the pointer over itself. Subclasses paint. GUI thread.
class IM_PlayerCoverView : public QWidget {
    Q_OBJECT
public:
    explicit IM_PlayerCoverView(QWidget* parent = nullptr);
    ~IM_PlayerCoverView() override;

    bool shouldDisplay() const { return bShouldDisplay_; }
    void setShouldDisplay(bool display);
    std::shared_ptr<IM_MediaItem> mediaItem() const { return mediaItem_; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item);
    bool isMouseInside() const { return m_mouseInside; }

signals:
    void mouseInsideChanged(bool inside);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool bShouldDisplay_ = false;
    std::shared_ptr<IM_MediaItem> mediaItem_;

private:
    bool m_mouseInside = false;
};
