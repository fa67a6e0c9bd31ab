/*
 * Paints a search field in layers: the inner cell's background, the left button image, the text,
 * and the right button image while the value is not empty. Both button areas and the text area are
 * cut from the same frame by kButtonAreaWidth, so a change to that width moves all three together.
 * The highlight flags only choose which of two stored images is drawn. The background uses the
 * inner cell's own draw mode, while m_drawMode counts only in drawWithSliceName().
 */
#include "Foundation/CocoaControl/Cell/MGSearchFieldCell.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QCoreApplication>

namespace {

void drawCentred(QPainter& painter, const QImage& image, const QRectF& area)
{
    // A null image, such as a slice that was not found, leaves the area untouched. Otherwise the
    // image keeps its own size in points and is not fitted to the area, so a large one overhangs
    // evenly: 16 points wide in an area from 0 to 22, it starts at 11 - 8 = 3.
    if (image.isNull()) {
        return;
    }
    const QSizeF size = image.deviceIndependentSize();
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, image);
}

} // namespace

// The inner cell is made here and is never null afterwards; the copy constructor and both drawing
// and cloning rely on that.
MGSearchFieldCell::MGSearchFieldCell() : m_backgroundCell(std::make_unique<MGTextFieldCell>())
{
    setDrawsBackground(false);
    m_backgroundCell->setStyle(MGTextFieldCellStyleThemed);
    m_imageName = QStringLiteral("MainSlice");
    setEditable(true);
    theme();
}

// The inner cell is copied, not shared, so changing the background of one cell leaves its copies
// alone. The members are listed by hand: a new one must be added here and in operator=, or clone()
// loses it.
MGSearchFieldCell::MGSearchFieldCell(const MGSearchFieldCell& other)
    : TextFieldCell(other), m_backgroundCell(std::make_unique<MGTextFieldCell>(*other.m_backgroundCell)),
      m_imageName(other.m_imageName), m_normalSliceName(other.m_normalSliceName),
      m_highlightSliceName(other.m_highlightSliceName), m_drawMode(other.m_drawMode),
      m_searchImage(other.m_searchImage), m_searchAlternateImage(other.m_searchAlternateImage),
      m_cancelImage(other.m_cancelImage), m_cancelAlternateImage(other.m_cancelAlternateImage),
      m_searchHighlighted(other.m_searchHighlighted), m_cancelHighlighted(other.m_cancelHighlighted)
{
}

MGSearchFieldCell& MGSearchFieldCell::operator=(const MGSearchFieldCell& other)
{
    if (this != &other) {
        // Copying first means that the inner cell is allocated before this object changes. After
        // the swap the old inner cell dies with `copy`, so a pointer taken earlier from
        // backgroundCell() is no longer valid.
        MGSearchFieldCell copy(other);
        TextFieldCell::operator=(copy);
        std::swap(m_backgroundCell, copy.m_backgroundCell);
        m_imageName = copy.m_imageName;
        m_normalSliceName = copy.m_normalSliceName;
        m_highlightSliceName = copy.m_highlightSliceName;
        m_drawMode = copy.m_drawMode;
        m_searchImage = copy.m_searchImage;
        m_searchAlternateImage = copy.m_searchAlternateImage;
        m_cancelImage = copy.m_cancelImage;
        m_cancelAlternateImage = copy.m_cancelAlternateImage;
        m_searchHighlighted = copy.m_searchHighlighted;
        m_cancelHighlighted = copy.m_cancelHighlighted;
    }
    return *this;
}

std::unique_ptr<TextFieldCell> MGSearchFieldCell::clone() const
{
    return std::make_unique<MGSearchFieldCell>(*this);
}

void MGSearchFieldCell::theme()
{
    m_searchImage = UIManager::sliceNamedInMain(QStringLiteral("SearchBtn_normal_"));
    m_searchAlternateImage = UIManager::sliceNamedInMain(QStringLiteral("SearchBtn_Hover_"));
    m_cancelImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-27_"));
    m_cancelAlternateImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-29_"));
    // The draw mode, placeholder and text colours are reset along with the images, so a caller's
    // own values must be set again after each call.
    m_drawMode = 1;
    setPlaceholderString(QCoreApplication::translate("Localizable", "Search"));
    setPlaceholderColor(ThemeColor::commonTextColor());
    setTextColor(ThemeColor::commonTextColor());
}

QRectF MGSearchFieldCell::searchButtonRectForBounds(const QRectF& bounds) const
{
    // Below 22 points the button shrinks to the bounds. Under 44 the two button areas overlap: at
    // width 30 this one covers 0 to 22 and the cancel one 8 to 30.
    return {bounds.x(), bounds.y(), std::min(kButtonAreaWidth, bounds.width()), bounds.height()};
}

QRectF MGSearchFieldCell::cancelButtonRectForBounds(const QRectF& bounds) const
{
    const qreal width = std::min(kButtonAreaWidth, bounds.width());
    return {bounds.right() - width, bounds.y(), width, bounds.height()};
}

QRectF MGSearchFieldCell::searchTextRectForBounds(const QRectF& bounds) const
{
    const QRectF platform(bounds.x() + kButtonAreaWidth, bounds.y(),
                          std::max<qreal>(0, bounds.width() - 2 * kButtonAreaWidth), bounds.height());
    // For bounds from 0 to 200 the platform area is 22 to 178; the left edge then moves by 5 and
    // the right by -3, giving 27 to 175, which is 148 wide.
    return platform.adjusted(5, 0, 5 - 8, 0);
}

QRectF MGSearchFieldCell::drawingRectForBounds(const QRectF& bounds) const
{
    return verticallyCentered(searchTextRectForBounds(bounds), cellSizeForBounds(bounds).height());
}

QColor MGSearchFieldCell::resolvedTextColor() const
{
    // A cell with no text colour set falls back to the theme's common one.
    return textColor().isNull() ? ThemeColor::commonTextColor().color() : textColor().color();
}

void MGSearchFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    // Only the inner cell's background is asked for; its drawWithFrame() would paint the inner
    // cell's own text as well.
    m_backgroundCell->drawBackgroundWithFrame(painter, frame);
    drawInteriorWithFrame(painter, frame);
}

void MGSearchFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    drawCentred(painter, m_searchHighlighted ? m_searchAlternateImage : m_searchImage,
                searchButtonRectForBounds(frame));
    // During editing or selecting the cell leaves out its own text, so that it does not show
    // beneath the editor's. The buttons are still drawn.
    if (!isEditingOrSelecting()) {
        TextFieldCell::drawInteriorWithFrame(painter, frame);
    }
    if (!stringValue().isEmpty()) {
        drawCentred(painter, m_cancelHighlighted ? m_cancelAlternateImage : m_cancelImage,
                    cancelButtonRectForBounds(frame));
    }
}

void MGSearchFieldCell::drawWithSliceName(QPainter& painter, const QString& sliceName, const QRectF& frame) const
{
    MGTextFieldCell::drawSlice(painter, sliceName, m_imageName, frame, m_drawMode, false);
}

void MGSearchFieldCell::setUpFieldEditorAttributes(FieldEditor& editor) const
{
    TextFieldCell::setUpFieldEditorAttributes(editor);
    // Set after the base call, so this colour wins over one the base may have set.
    editor.setInsertionPointColor(ThemeColor::commonTextColor().color());
}
