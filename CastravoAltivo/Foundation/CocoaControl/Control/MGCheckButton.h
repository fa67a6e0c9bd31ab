#pragma once

#include "Foundation/CocoaControl/Cell/MGCheckBoxCell.h"

#include <QAbstractButton>

#include <memory>

// Image sets of `setCheckBoxStyle`.
enum MGCheckBoxStyle { MGCheckBoxStyleCheckBox = 0, MGCheckBoxStyleRadio = 1 };

// The application's check box and radio button, drawn by its MGCheckBoxCell from the slices of
// "MainSlice". States are on (1), off (0) and mixed (-1); a click turns the button on, or off
// when it was on, and emits clicked(). The feedback reporter reaches it only through setState,
// state, setTitle and setTextColor. GUI thread.
class MGCheckButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MGCheckButton(QWidget* parent = nullptr);
    ~MGCheckButton() override;

    // Null once replaced by a plain cell (setCell(nullptr)): the platform's check box is drawn and
    // the cell's properties read empty.
    MGCheckBoxCell* cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<MGCheckBoxCell> cell);

    int state() const;
    void setState(int state);
    QString title() const { return text(); }
    void setTitle(const QString& title) { setText(title); }

    // Sets the eight on and off images of the style; any other style changes nothing.
    void setCheckBoxStyle(int style);

    ThemeColor textColor() const;
    void setTextColor(const ThemeColor& color);
    ThemeColor bgColor() const;
    void setBgColor(const ThemeColor& color);

    QImage normalImageOnState() const;
    void setNormalImageOnState(const QImage& image);
    QImage normalImageOffState() const;
    void setNormalImageOffState(const QImage& image);
    QImage alterImageOnState() const;
    void setAlterImageOnState(const QImage& image);
    QImage alterImageOffState() const;
    void setAlterImageOffState(const QImage& image);
    QImage hoverImageOnState() const;
    void setHoverImageOnState(const QImage& image);
    QImage hoverImageOffState() const;
    void setHoverImageOffState(const QImage& image);
    QImage disableImageOnState() const;
    void setDisableImageOnState(const QImage& image);
    QImage disableImageOffState() const;
    void setDisableImageOffState(const QImage& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void setMouseFlags(bool over, bool down);

    std::unique_ptr<MGCheckBoxCell> m_cell;
    int m_plainState = MGCheckButtonStateOff; // the state while there is no cell
};
