#pragma once

#include <QWidget>

// A hairline progress bar: the track in `progressColor`, the done part in `color_7B4DBC`.
// GUI thread.
class ThinProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ThinProgressView(QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    // A fraction; 1 or more is kept as 0.999.
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
};
