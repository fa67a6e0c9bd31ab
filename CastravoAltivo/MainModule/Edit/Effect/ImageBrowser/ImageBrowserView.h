#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QMap>
#include <QSizeF>

#include <cstdint>

class ImageBrowserCell;
class ImageBrowserDataSource;
class ImageBrowserDelegate;
class ImageBrowserItem;
class ImageBrowserModel;

// A grid of image cells with titles over a data source, in the application's colours: an
// icon-mode list whose cells an ImageBrowserCell draws. Items wrap left to right in rows; each
// takes the cell size plus the spacing between cells. The background is the theme's
// `popWinBackgroundColor`, read at each paint. GUI thread.
class ImageBrowserView : public QListView {
    Q_OBJECT
public:
    // Cell style bits.
    static constexpr int kCellsStyleOutlined = 2;
    static constexpr int kCellsStyleTitled = 4;

    struct TitleAttributes {
        QFont font;
        QColor foreground = Qt::white;
        Qt::Alignment alignment = Qt::AlignHCenter;
        Qt::TextElideMode elideMode = Qt::ElideRight;
    };

    explicit ImageBrowserView(QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    // Not owned; reset them before they go away.
    ImageBrowserDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ImageBrowserDataSource* dataSource);
    ImageBrowserDelegate* delegate() const { return m_delegate; }
    void setDelegate(ImageBrowserDelegate* delegate) { m_delegate = delegate; }
    // Asks the data source again; the selection is dropped and cached images are read anew.
    void reloadData();

    QSizeF cellSize() const { return m_cellSize; }
    void setCellSize(const QSizeF& size);
    QSizeF intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(const QSizeF& spacing);
    int cellsStyleMask() const { return m_cellsStyleMask; }
    void setCellsStyleMask(int mask);
    // With empty selection refused, a click beside the cells or a deselecting click keeps the
    // selection (once there is one).
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    // Reordering and dropping onto items are not offered here: the flags are stored only.
    bool allowsReordering() const { return m_allowsReordering; }
    void setAllowsReordering(bool allows) { m_allowsReordering = allows; }
    bool allowsDroppingOnItems() const { return m_allowsDroppingOnItems; }
    void setAllowsDroppingOnItems(bool allows) { m_allowsDroppingOnItems = allows; }
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }

    // Drawn under the background layer; seen only where that layer has no colour.
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& color);
    TitleAttributes titleAttributes() const { return m_titleAttributes; }
    void setTitleAttributes(const TitleAttributes& attributes);
    TitleAttributes highlightedTitleAttributes() const { return m_highlightedTitleAttributes; }
    void setHighlightedTitleAttributes(const TitleAttributes& attributes);

    // Item indexes, ascending.
    QList<int64_t> selectionIndexes() const;
    // Not reported to the delegate. Indexes out of range are left out.
    void setSelectionIndexes(const QList<int64_t>& indexes, bool byExtendingSelection = false);
    int64_t numberOfItems() const;
    // The cell frame of an item in the viewport's coordinates; empty out of range.
    QRect itemFrameAtIndex(int64_t index) const;
    // -1 when no cell frame holds the point (viewport coordinates).
    int64_t indexOfItemAtPoint(const QPoint& point) const;
    const ImageBrowserItem* itemAtIndex(int64_t index) const;
    // The item's image as read from its path; null when it cannot be read.
    QImage imageAtIndex(int64_t index) const;

    // Tool tips over the cell frames of items; the frames are looked up when the tip is asked.
    void removeAllToolTips();
    void addToolTipForItem(int64_t index, const QString& text);
    QString toolTipAtPoint(const QPoint& point) const;
    int toolTipCount() const { return int(m_toolTips.size()); }

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void applyGeometry();
    void selectionDidChange(const QItemSelection& selected, const QItemSelection& deselected);

    ImageBrowserModel* m_model = nullptr;
    ImageBrowserCell* m_cell = nullptr;
    ImageBrowserDataSource* m_dataSource = nullptr;
    ImageBrowserDelegate* m_delegate = nullptr;
    QSizeF m_cellSize{100, 100};
    QSizeF m_intercellSpacing{10, 10};
    int m_cellsStyleMask = 0;
    bool m_allowsEmptySelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_allowsReordering = false;
    bool m_allowsDroppingOnItems = false;
    bool m_animates = false;
    ThemeColor m_backgroundColor;
    QColor m_selectionColor{Qt::blue};
    TitleAttributes m_titleAttributes;
    TitleAttributes m_highlightedTitleAttributes;
    QMap<int64_t, QString> m_toolTips;
    mutable QHash<QString, QImage> m_images;
    int m_settingSelection = 0;
    QList<int64_t> m_lastSelection;
};
