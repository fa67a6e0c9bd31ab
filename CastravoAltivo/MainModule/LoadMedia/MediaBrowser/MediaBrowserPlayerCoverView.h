#pragma once

#include "Lumivar/Widgets/IM_PlayerCoverView.h"

#include <QImage>
#include <QMutex>

// The preview's cover for files without a picture: the cover image scaled over the whole view.
// The cover may be set from any thread; the view paints on the GUI thread.
class MediaBrowserPlayerCoverView : public IM_PlayerCoverView {
    Q_OBJECT
public:
    explicit MediaBrowserPlayerCoverView(QWidget* parent = nullptr);
    ~MediaBrowserPlayerCoverView() override;

    QImage cover() const;
    void setCover(const QImage& cover);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QMutex m_mutex;
    QImage m_cover;
};
