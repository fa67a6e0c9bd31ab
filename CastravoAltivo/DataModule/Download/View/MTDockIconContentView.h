#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

// The application's launcher tile: the application icon and, while a task count above 0 is set,
// a badge in the lower right with a progress pie, the count and a ring. One instance per process.
// Drawing uses the tile's bottom-left coordinates (w × h from the view's size). A count above 0
// also sets the window icon and the launcher count; at 0 nothing is pushed, so the conversions'
// launcher progress stays as it is. GUI thread.
class MTDockIconContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 128;

    static MTDockIconContentView& shareDockIconContentView();

    float progress() const { return m_progress; }
    int64_t num() const { return m_num; }
    void setProgressNum(float progress, int64_t num);

    // The tile as drawn now, kSide × kSide.
    QImage renderTile() const;
    // The same drawing for any icon, progress and count.
    static QImage renderTile(const QImage& logo, float progress, int64_t num, int side = kSide);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MTDockIconContentView(const QImage& image, float progress, int64_t num);
    static void draw(class QPainter& painter, const QImage& logo, float progress, int64_t num, int w, int h);

    float m_progress = 0;
    int64_t m_num = 0;
    QImage m_logoImage;
};
