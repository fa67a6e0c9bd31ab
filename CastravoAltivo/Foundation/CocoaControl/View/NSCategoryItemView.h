#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QVariantAnimation;

// A side-bar entry: an icon, a label, a record-count badge and a turning refresh mark. The mark
// turns from creation on (one turn a second) and is only shown or hidden; a new count pulses the
// badge's text from 12 to 15 points and back. GUI thread.
class NSCategoryItemView : public QWidget {
    Q_OBJECT
public:
    NSCategoryItemView(const QRect& frame, const QString& label, QWidget* parent = nullptr);
    ~NSCategoryItemView() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label)
    {
        m_label = label;
        update();
    }
    QImage icon4Normal() const { return m_icon4Normal; }
    void setIcon4Normal(const QImage& icon)
    {
        m_icon4Normal = icon;
        update();
    }
    QImage icon4Selected() const { return m_icon4Selected; }
    void setIcon4Selected(const QImage& icon)
    {
        m_icon4Selected = icon;
        update();
    }
    // Yellow (Qt::yellow) gives the unselected badge its disabled picture.
    QColor recordBackgroundColor() const { return m_recordBackgroundColor; }
    void setRecordBackgroundColor(const QColor& color) { m_recordBackgroundColor = color; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // 0 hides the badge; above 999 it reads "...".
    void setNumber(uint64_t number);
    void showRotationAnimation(bool show);

    // What the view shows now, for its owner and tests.
    bool isBadgeVisible() const { return m_badgeVisible; }
    QString badgeText() const { return m_badgeText; }
    QString badgeImageName() const;
    QString rotationImageName() const;
    QColor countTextColor() const;
    bool isRotationVisible() const { return m_rotationVisible; }
    QRectF badgeRect() const;
    QRectF rotationRect() const;

    // The application image of that name, or null when the resources have none.
    static QImage applicationImage(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QImage m_icon4Normal;
    QImage m_icon4Selected;
    QColor m_recordBackgroundColor;
    bool m_selected = false;
    bool m_badgeVisible = false;
    bool m_rotationVisible = false;
    QString m_badgeText;
    qreal m_rotationDegrees = 0;
    qreal m_countFontSize = 12;
    QPointer<QVariantAnimation> m_rotation;
    QPointer<QVariantAnimation> m_pulse;
};
