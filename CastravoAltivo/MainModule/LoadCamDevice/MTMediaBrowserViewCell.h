#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>

class MTMediaBrowserViewCellDelegate;
class QLabel;

inline const QString kMTMediaBrowserViewCellIdentifier = QStringLiteral("com.quorvane.MTMediaBrowserViewCell");

// The thumbnail grid's base cell: a picture over a text line, drawn on the thumbnail frame in the
// thumbnail style (0); the plain style (1) has neither and may draw a bottom separator. Cells are
// recycled by the grid through pools keyed by their reuse identifier. GUI thread.
class MTMediaBrowserViewCell : public QWidget {
    Q_OBJECT
public:
    enum Style : int32_t { StyleThumbnail = 0, StylePlain = 1 };

    MTMediaBrowserViewCell(int32_t style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    // The plain style with the default identifier.
    explicit MTMediaBrowserViewCell(QWidget* parent = nullptr);

    // Back to a blank cell before reuse.
    virtual void reset();
    // In the cell's bottom-left coordinates.
    QRectF imageRect() const;
    QRectF textLabelRect() const;
    QLabel* imageView() const { return m_imageView; }
    QLabel* textLabel() const { return m_textLabel; }
    // The picture, scaled to fill the image view on both axes.
    void setImage(const QImage& image);

    int32_t style() const { return m_style; }
    int32_t separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(int32_t style) { m_separatorStyle = style; }
    int32_t selectionStyle() const { return m_selectionStyle; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    QString reuseableIdentify() const { return m_reuseIdentifier; }
    void setReuseableIdentify(const QString& identifier) { m_reuseIdentifier = identifier; }
    MTMediaBrowserViewCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(MTMediaBrowserViewCellDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Qt's rectangle of a rectangle given in the cell's bottom-left coordinates.
    QRect toWidget(const QRectF& rect) const;

private:
    void layoutParts();

    int32_t m_style = StylePlain;
    int32_t m_separatorStyle = 1;
    int32_t m_selectionStyle = 0;
    bool m_selected = false;
    QString m_reuseIdentifier;
    QLabel* m_imageView = nullptr;
    QLabel* m_textLabel = nullptr;
    MTMediaBrowserViewCellDelegate* m_delegate = nullptr;
};
