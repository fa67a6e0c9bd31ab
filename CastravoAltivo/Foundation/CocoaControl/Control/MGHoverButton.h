#pragma once

#include "Foundation/CocoaControl/Control/MGHoverButtonCell.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QAbstractButton>

#include <memory>

// Display presets of `setButtonDisplayType`.
enum MGHoverButtonDisplayType {
    MGHoverButtonDisplayTypeLowGray = 1,
    MGHoverButtonDisplayTypeFill = 2,
    MGHoverButtonDisplayTypeDialog = 3,
    MGHoverButtonDisplayTypeSettings = 4,
    MGHoverButtonDisplayTypePage = 5,
    MGHoverButtonDisplayTypeStroke = 6,
};

// The application's standard push button, drawn entirely from slices and theme colours by its
// cell. The button keeps the hover and pressed flags from the mouse; a button of type 1 stays
// pressed after a click until its owner calls setLockButtonState(false). GUI thread.
class MGHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MGHoverButton(QWidget* parent = nullptr);
    // With another cell class (MGHoverButtonCellEx).
    MGHoverButton(std::unique_ptr<MGHoverButtonCell> cell, QWidget* parent = nullptr);
    ~MGHoverButton() override;

    MGHoverButtonCell* cell() const { return m_cell.get(); }

    void setButtonDisplayType(int type);

    void setTextColor(const ThemeColor& color);
    // The title's current colour, or the control text colour when it has none.
    QColor textColor() const;

    int drawMode() const { return m_cell->drawMode(); }
    void setDrawMode(int mode) { m_cell->setDrawMode(mode); }
    QString imageName() const { return m_cell->imageName(); }
    void setImageName(const QString& name) { m_cell->setImageName(name); }
    QString normalSliceName() const { return m_cell->normalSliceName(); }
    void setNormalSliceName(const QString& name) { m_cell->setNormalSliceName(name); }
    QString hoverSliceName() const { return m_cell->hoverSliceName(); }
    void setHoverSliceName(const QString& name) { m_cell->setHoverSliceName(name); }
    QString downSliceName() const { return m_cell->downSliceName(); }
    void setDownSliceName(const QString& name) { m_cell->setDownSliceName(name); }
    QString disableSliceName() const { return m_cell->disableSliceName(); }
    void setDisableSliceName(const QString& name) { m_cell->setDisableSliceName(name); }
    QString iconImageName() const { return m_cell->iconImageName(); }
    void setIconImageName(const QString& name) { m_cell->setIconImageName(name); }
    QString iconSliceName() const { return m_cell->iconSliceName(); }
    void setIconSliceName(const QString& name) { m_cell->setIconSliceName(name); }
    QString hoverIconSliceName() const { return m_cell->hoverIconSliceName(); }
    void setHoverIconSliceName(const QString& name) { m_cell->setHoverIconSliceName(name); }
    QString downIconSliceName() const { return m_cell->downIconSliceName(); }
    void setDownIconSliceName(const QString& name) { m_cell->setDownIconSliceName(name); }
    ThemeColor bgColor() const { return m_cell->bgColor(); }
    void setBgColor(const ThemeColor& color) { m_cell->setBgColor(color); }
    ThemeColor borderColor() const { return m_cell->borderColor(); }
    void setBorderColor(const ThemeColor& color) { m_cell->setBorderColor(color); }
    int buttonType() const { return m_cell->buttonType(); }
    void setButtonType(int type) { m_cell->setButtonType(type); }
    bool lockButtonState() const { return m_cell->lockButtonState(); }
    // false first clears the hover and pressed flags. No redraw.
    void setLockButtonState(bool locked);
    bool drawRedOval() const { return m_cell->drawRedOval(); }
    // Redraws at once.
    void setDrawRedOval(bool draw);
    void setIconOffset(const QPointF& offset) { m_cell->setIconOffset(offset); }
    void setIconPadding(qreal padding) { m_cell->setIconPadding(padding); }
    QSizeF iconDrawSize() const;

    // The disabled icon of an MGHoverButtonCellEx; nothing (null) for other cells.
    void setDisabledIconSliceName(const QString& name);
    QString disabledIconSliceName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<MGHoverButtonCell> m_cell;
};
