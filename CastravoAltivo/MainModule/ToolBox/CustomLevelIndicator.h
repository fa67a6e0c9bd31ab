#pragma once

#include <QString>
#include <QWidget>

class CustomLevelIndicatorDelegate;

// A rating indicator of five steps (0 to 5 stars) that tells its delegate when its value changes,
// by a click or by setIntValue. GUI thread.
class CustomLevelIndicator : public QWidget {
    Q_OBJECT
public:
    static inline const QString kIntValueDidChangeNotification = QStringLiteral("IntValueDidChangeNotification");
    static constexpr int kMaxValue = 5;

    explicit CustomLevelIndicator(QWidget* parent = nullptr);

    int intValue() const { return m_value; }
    // Clamped to 0..5; an unchanged value reports nothing.
    void setIntValue(int value);
    // Not owned.
    CustomLevelIndicatorDelegate* delegate() const { return m_delegate; }
    void setDelegate(CustomLevelIndicatorDelegate* delegate) { m_delegate = delegate; }

    // The value a click at x gives: the step under it, 0 left of the first.
    int valueAt(qreal x) const;
    QSize sizeHint() const override { return {5 * 16, 16}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    CustomLevelIndicatorDelegate* m_delegate = nullptr;
};
