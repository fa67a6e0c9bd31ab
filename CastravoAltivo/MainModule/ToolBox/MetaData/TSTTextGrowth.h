#pragma once

#include <QSizeF>
#include <QTextEdit>

#include <cstdint>

// A plain-text field that grows in height with its text and keeps its top edge (direction 0); it
// is never made lower than it was created. Every change of its frame is announced with
// frameDidChange, which the editor watches to move the views below. GUI thread.
class TSTTextGrowth : public QTextEdit {
    Q_OBJECT
public:
    explicit TSTTextGrowth(const QRect& frame, QWidget* parent = nullptr);

    // Sets the text as code does (no edit) and fits the frame to it.
    void setStringValue(const QString& text);
    QString stringValue() const { return toPlainText(); }
    bool useAutoLayout() const { return m_useAutoLayout; }
    void setUseAutoLayout(bool use) { m_useAutoLayout = use; }
    uint32_t direction() const { return m_direction; }
    void setDirection(uint32_t direction) { m_direction = direction; }
    bool isEditing() const { return m_isEditing; }
    QSizeF originalSize() const { return m_originalSize; }

    // While editing: the typed text's height plus 5 points, cached; after editing the cached size.
    QSizeF intrinsicContentSize();
    // The set text's height at the frame's width.
    virtual QSizeF intrinsicContentSize1() const;
    void adjustFrame(bool editing);

signals:
    void frameDidChange(const QRect& oldFrame, const QRect& newFrame);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_useAutoLayout = false;
    uint32_t m_direction = 0;
    bool m_hasLastIntrinsicSize = false;
    bool m_isEditing = false;
    QSizeF m_originalSize;
    QSizeF m_lastIntrinsicSize;
};
