/*
 * Joins a cell that paints the search field with a child line editor that takes the typing. The
 * editor is where text changes start: its textChanged signal copies the text into the cell,
 * repaints and emits searchTextChanged, and stringValue then reads the cell. Mouse events outside
 * the editor are tested against the cell's button rectangles, for highlights and for clicks. The
 * editor's geometry comes from the cell too, and is set again at each resize.
 */
#include "Foundation/CocoaControl/Cell/SearchField.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"

#include "Platform/NotificationCenter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

SearchField::SearchField(QWidget* parent) : QWidget(parent), m_cell(std::make_unique<MGSearchFieldCell>())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_editor = new FieldEditor(this);
    // Must come before the placeholder is cleared, because the attributes handed over can include
    // a placeholder. The theme observer keeps the same order.
    m_cell->setUpFieldEditorAttributes(*m_editor);
    // The cell draws the placeholder while the field is empty and not focused.
    m_editor->setPlaceholderText(QString());
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_cell->setStringValue(text);
        update();
        emit searchTextChanged(text);
    });
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { emit searchRequested(stringValue()); });
    placeEditor();
    // The images come from the slice sheets, which a theme change registers again.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        m_cell->theme();
        m_cell->setUpFieldEditorAttributes(*m_editor);
        m_editor->setPlaceholderText(QString());
        update();
    });
}

SearchField::~SearchField()
{
    // The observer's callback captures this, so it must not outlive the widget.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString SearchField::stringValue() const
{
    return m_cell->stringValue();
}

void SearchField::setStringValue(const QString& value)
{
    // Goes through the editor, whose textChanged updates the cell, so a change made from code is
    // reported like typing.
    m_editor->setText(value);
}

QSize SearchField::sizeHint() const
{
    return QSize(180, 24);
}

void SearchField::placeEditor()
{
    const QRectF text = m_cell->searchTextRectForBounds(QRectF(rect()));
    // Rounds outwards to whole pixels, so the editor covers the entire text rectangle.
    m_editor->setGeometry(text.toAlignedRect());
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The editor draws the text itself; the cell draws only the placeholder while it is empty.
    m_cell->setEditingOrSelecting(!stringValue().isEmpty() || m_editor->hasFocus());
    m_cell->drawWithFrame(painter, QRectF(rect()));
}

void SearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEditor();
}

void SearchField::updateHover(const QPointF& point)
{
    const QRectF bounds(rect());
    const bool overSearch = m_cell->searchButtonRectForBounds(bounds).contains(point);
    // The clear button counts only while there is text, here and in mousePressEvent.
    const bool overCancel = !stringValue().isEmpty() && m_cell->cancelButtonRectForBounds(bounds).contains(point);
    // Repaints only when a highlight changes, not on every mouse move.
    if (overSearch != m_cell->isSearchButtonHighlighted() || overCancel != m_cell->isCancelButtonHighlighted()) {
        m_cell->setSearchButtonHighlighted(overSearch);
        m_cell->setCancelButtonHighlighted(overCancel);
        update();
    }
    setCursor(overSearch || overCancel ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void SearchField::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
    QWidget::mouseMoveEvent(event);
}

void SearchField::mousePressEvent(QMouseEvent* event)
{
    const QRectF bounds(rect());
    if (event->button() == Qt::LeftButton) {
        if (!stringValue().isEmpty() && m_cell->cancelButtonRectForBounds(bounds).contains(event->position())) {
            // Clearing emits searchTextChanged with the empty text first; searchRequested follows,
            // when the cell is already empty.
            m_editor->clear();
            emit searchRequested(QString());
        } else if (m_cell->searchButtonRectForBounds(bounds).contains(event->position())) {
            emit searchRequested(stringValue());
        }
        // Reached by every left press, on a button or not, so typing can go on after a clear or a
        // search.
        m_editor->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SearchField::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so updateHover would leave a button
    // highlighted.
    m_cell->setSearchButtonHighlighted(false);
    m_cell->setCancelButtonHighlighted(false);
    update();
    QWidget::leaveEvent(event);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The focus sits in the editor, not in this widget, and paintEvent decides by it whether the
    // cell counts as editing. The event itself is passed on.
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}
