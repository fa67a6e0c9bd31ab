#pragma once

#include <QTableView>

class NSTableViewExt;

// Hears every left click on a row of an NSTableViewExt. GUI thread.
class ExtendedTableViewDelegate {
public:
    virtual ~ExtendedTableViewDelegate() = default;
    virtual void tableViewDidClickedRow(NSTableViewExt* table, int row) = 0;
};

// A table that reports a left click on a row after its own selection handling; a click below the
// last row reports nothing. GUI thread.
class NSTableViewExt : public QTableView {
    Q_OBJECT
public:
    explicit NSTableViewExt(QWidget* parent = nullptr);

    ExtendedTableViewDelegate* extendedDelegate() const { return m_extendedDelegate; }
    // Not owned; must outlive the table or be reset.
    void setExtendedDelegate(ExtendedTableViewDelegate* delegate) { m_extendedDelegate = delegate; }

    // Scrolls `row` into view; animated, the row is centred with an origin never below 0.
    void scrollRowToVisible(int row, bool animation);
    // The centring origin for a row at `rowY` of `rowHeight` in a clip of `clipHeight`.
    static int centredOrigin(int rowY, int rowHeight, int clipHeight);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ExtendedTableViewDelegate* m_extendedDelegate = nullptr;
};
