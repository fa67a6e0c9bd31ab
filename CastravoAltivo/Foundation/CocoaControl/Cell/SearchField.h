#pragma once

#include "Foundation/CocoaControl/Cell/MGSearchFieldCell.h"

#include <QWidget>

class FieldEditor;

// The themed search field: an MGSearchFieldCell with a field editor over its text area. Typing
// reports every change; Return or a click on the magnifier asks for a search; the clear button
// empties the field. GUI thread.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);
    ~SearchField() override;

    MGSearchFieldCell* cell() const { return m_cell.get(); }
    FieldEditor* editor() const { return m_editor; }

    QString stringValue() const;
    void setStringValue(const QString& value);

    QSize sizeHint() const override;

signals:
    void searchTextChanged(const QString& text);
    void searchRequested(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateHover(const QPointF& point);
    void placeEditor();

    std::unique_ptr<MGSearchFieldCell> m_cell;
    FieldEditor* m_editor = nullptr;
};
