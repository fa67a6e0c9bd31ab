// The Transfer page's waiting files: the notice, its pop-up list and the per-row delete button.
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaAdditions/StringEnhance.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/ATBorderView.h"
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Transfer/DeviceTransfer/View/TransTaskCell.h"
#include "MainModule/Transfer/TransferViewCtrl.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// Shows the files that wait for a device: a counted notice, a table in a pop-up and one delete
// button that moves between the rows. The table's model reads m_waitTransferItemList through a
// pointer, so a removal ends in reloadWaitTable(), which resets the model and resizes the content.
// Mouse events from the table's viewport set m_focusRowIndex, and deleteTask() takes out the file
// at that index. Adding files changes only the list; the notice and the table catch up in
// goToConnectView() or showWaitTransferView().
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The waiting files as the pop-up's table reads them.
class WaitListModel : public QAbstractListModel {
public:
    // Keeps a pointer to the page's list, not a copy. The list must exist whenever the table asks
    // for data, and a change in its length must be followed by reset(), or the view works with the
    // old row count.
    WaitListModel(const QList<std::shared_ptr<DownloadedItem>>* items, QObject* parent)
        : QAbstractListModel(parent), m_items(items)
    {
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_items->size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Lookups outside the list give nothing.
        if (!index.isValid() || index.row() < 0 || index.row() >= m_items->size()) {
            return {};
        }
        if (role == Qt::UserRole) {
            // The QVariant holds a shared_ptr, so the item stays alive while the delegate paints
            // it.
            return QVariant::fromValue(m_items->at(index.row()));
        }
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    // Called after the list has already changed; the view then drops its old indexes and asks for
    // the row count again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QList<std::shared_ptr<DownloadedItem>>* m_items;
};

} // namespace

void TransferViewCtrl::setupWaitTransferUI()
{
    // Has no parent until showWaitTransferView() puts it in the pop-up window, so the destructor
    // deletes it itself if the pop-up was never opened.
    m_arrowView = new ATBorderView;
    m_arrowView->resize(kPopupWidth, TransTaskCell::kRowHeight + kPopupArrowHeight + 8);
    m_tableView = new QTableView(m_arrowView);
    m_waitModel = new WaitListModel(&m_waitTransferItemList, this);
    m_tableView->setModel(m_waitModel);
    m_tableView->setItemDelegate(new TransTaskCell(m_tableView));
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->setDefaultSectionSize(TransTaskCell::kRowHeight);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setShowGrid(true);
    m_tableView->setFrameShape(QFrame::NoFrame);
    // Without tracking, moves would arrive only while a mouse button is held and the delete button
    // would not follow the pointer.
    m_tableView->setMouseTracking(true);
    // An item view receives its mouse events on the viewport, and waitTableMouseMoved() expects
    // viewport coordinates.
    m_tableView->viewport()->installEventFilter(this);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableView->setPalette(palette);
    m_tableView->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; }").arg(ThemeColor::splitterLineColor().color().name()));

    // A sibling of the table, not a child of its viewport, so row positions must be mapped to
    // m_arrowView before the button is moved.
    m_deleteButton = new QPushButton(m_arrowView);
    m_deleteButton->setFlat(true);
    m_deleteButton->setFixedSize(kDeleteButtonSize, kDeleteButtonSize);
    m_deleteButton->setIconSize(QSize(kDeleteButtonSize, kDeleteButtonSize));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteTask(); });
    connect(m_deleteButton, &QPushButton::pressed, this, [this] {
        m_deleteButton->setIcon(
            QIcon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-33_")))));
    });
    connect(m_deleteButton, &QPushButton::released, this, [this] {
        m_deleteButton->setIcon(
            QIcon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-31_")))));
    });
}

// Null items are kept out here, which is why the other methods use the entries unchecked.
// Duplicates are found by pointer: two objects with the same path both stay.
void TransferViewCtrl::addDownloadedItem(const QList<std::shared_ptr<DownloadedItem>>& items)
{
    for (const auto& item : items) {
        if (item && !m_waitTransferItemList.contains(item)) {
            m_waitTransferItemList.append(item);
        }
    }
}

void TransferViewCtrl::deleteTransferWaitItems(const DownloadNode::NodeList& nodes)
{
    QStringList paths;
    for (const auto& node : nodes) {
        if (node && node->downloadItem()) {
            paths << node->downloadItem()->filePath();
        }
    }
    // One path can remove several entries. The remaining files keep their order.
    m_waitTransferItemList.erase(std::remove_if(m_waitTransferItemList.begin(), m_waitTransferItemList.end(),
                                                [&paths](const std::shared_ptr<DownloadedItem>& item) {
                                                    return std::any_of(
                                                        paths.cbegin(), paths.cend(), [&](const QString& p) {
                                                            return StringEnhance::inCaseCompare(item->filePath(), p);
                                                        });
                                                }),
                                 m_waitTransferItemList.end());
    reloadWaitTable();
}

QString TransferViewCtrl::waitingNotice(int count, const QString& firstPreferredLanguage)
{
    const char* text = count == 1 && firstPreferredLanguage == QLatin1String("en")
                           ? "%d file is waiting to be transferred to your device."
                           : "%d file(s) are waiting to be transferred to your device.";
    // The number goes in after translation, because the lookup needs the text with its %d. With
    // "en", 1 picks the singular; with "en-US", 1 picks the "file(s)" text, as does 3 with "en".
    return localized(text).replace(QLatin1String("%d"), QString::number(count));
}

void TransferViewCtrl::updateVideoCountLabel()
{
    // Builds the page if needed, so that the notice's widgets exist below.
    view();
    if (m_waitTransferItemList.isEmpty()) {
        m_boxWaitTransfer->hide();
        return;
    }
    const QStringList languages = QLocale().uiLanguages();
    m_lblWaitTransfer->setStringValue(
        waitingNotice(int(m_waitTransferItemList.size()), languages.isEmpty() ? QString() : languages.first()));
    m_lblWaitTransfer->resetAttributedString();
    // Measured after the new text is set: a text 200 pixels wide gives a label of 212.
    m_lblWaitTransfer->setFixedWidth(m_lblWaitTransfer->fontMetrics().horizontalAdvance(m_lblWaitTransfer->text()) +
                                     12);
    m_boxWaitTransfer->show();
}

void TransferViewCtrl::reloadWaitTable()
{
    // Before the first view() there is no table yet; setupWaitTransferUI() gives the model the
    // same list later.
    if (!m_waitModel) {
        return;
    }
    static_cast<WaitListModel*>(m_waitModel)->reset();
    // An empty list still gets the height of one row, and more than six rows scroll. Ten files
    // give 6 * 42 = 252 for the table and 252 + 8 + 10 = 270 for the whole content.
    const int rows = std::clamp(int(m_waitTransferItemList.size()), 1, kPopupMaxRows);
    const int tableHeight = rows * TransTaskCell::kRowHeight;
    m_arrowView->resize(kPopupWidth, tableHeight + 8 + kPopupArrowHeight);
    m_tableView->setGeometry(4, 4, kPopupWidth - 8, tableHeight);
    // An open pop-up keeps its bottom edge, where the arrow's tip is, and changes at the top.
    // QRect::bottom() is one less than y + height, hence the + 1: going from 270 high at y 100 to
    // 228 moves y to 142.
    if (m_popupWindow && m_popupWindow->isVisible() && !m_popupWindow->isZooming()) {
        const QRect frame = m_popupWindow->geometry();
        m_popupWindow->setGeometry(frame.x(), frame.bottom() + 1 - m_arrowView->height(), m_arrowView->width(),
                                   m_arrowView->height());
    }
}

void TransferViewCtrl::showWaitTransferView()
{
    // Closing first clears the focused row and ends a running zoom; with the window hidden,
    // reloadWaitTable() leaves its geometry alone.
    closeWaitPopup();
    reloadWaitTable();
    // The size the list needs, taken before the window makes its content its own size.
    const QSize size = m_arrowView->size();
    if (!m_popupWindow) {
        m_popupWindow = new ATPopupWindow;
        m_popupWindow->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        m_popupWindow->setAttribute(Qt::WA_TranslucentBackground);
        m_popupWindow->setContentView(m_arrowView);
        m_popupWindow->installEventFilter(this);
    }
    // Centred over the label, its bottom (the arrow's tip) on the label's top.
    const QPoint labelTop = m_lblWaitTransfer->mapToGlobal(QPoint(0, 0));
    m_popupWindow->setGeometry(labelTop.x() + m_lblWaitTransfer->width() / 2 - size.width() / 2,
                               labelTop.y() - size.height(), size.width(), size.height());
    // Puts back the size that was saved before setContentView().
    m_arrowView->setGeometry(QRect(QPoint(0, 0), size));
    if (QWidget* window = m_view ? m_view->window() : nullptr) {
        // Lets eventFilter() close the pop-up when the main window is minimized; closeWaitPopup()
        // takes this filter off again.
        window->installEventFilter(this);
    }
    m_popupWindow->popup();
}

// Each widget is checked, so this can run before the page is built and from the destructor.
void TransferViewCtrl::closeWaitPopup()
{
    if (m_view && m_view->window()) {
        m_view->window()->removeEventFilter(this);
    }
    if (m_deleteButton) {
        m_deleteButton->hide();
    }
    m_focusRowIndex = -1;
    if (m_popupWindow && m_popupWindow->isVisible()) {
        m_popupWindow->interruptZoom();
        m_popupWindow->hide();
    }
}

void TransferViewCtrl::placeDeleteButton(int row)
{
    const QRect cell = m_tableView->visualRect(m_waitModel->index(row, 0));
    const QPoint origin = m_tableView->viewport()->mapTo(m_arrowView, cell.topLeft());
    // The button's left edge is 30 pixels from the cell's right edge, which leaves 14 beside its
    // 16 pixels; vertically it is centred.
    m_deleteButton->move(origin.x() + cell.width() - 30, origin.y() + (cell.height() - kDeleteButtonSize) / 2);
    m_deleteButton->show();
    m_deleteButton->raise();
}

void TransferViewCtrl::waitTableMouseMoved(const QPoint& position)
{
    const int row = m_tableView->rowAt(position.y());
    // Below the last row rowAt() gives -1, and deleteTask() does nothing with that index.
    m_focusRowIndex = row;
    if (row >= 0) {
        placeDeleteButton(row);
    }
}

void TransferViewCtrl::waitTableMouseExited()
{
    if (m_deleteButton) {
        m_deleteButton->hide();
    }
}

// Removes the file of the focused row, then finds the row for the next click. With three files,
// deleting row 1 lets the next file move up under the button, which stays; deleting row 2 moves
// the focus and the button to row 1.
void TransferViewCtrl::deleteTask()
{
    if (m_focusRowIndex < 0 || m_focusRowIndex >= m_waitTransferItemList.size()) {
        return;
    }
    m_waitTransferItemList.removeAt(qsizetype(m_focusRowIndex));
    // Must come before placeDeleteButton(), which reads the row's position from the reset table.
    reloadWaitTable();
    updateVideoCountLabel();
    if (m_focusRowIndex < m_waitTransferItemList.size()) {
        return;
    }
    // The last file is gone: updateVideoCountLabel() has hidden the notice, and the pop-up closes
    // too.
    if (m_waitTransferItemList.isEmpty()) {
        m_deleteButton->hide();
        m_focusRowIndex = -1;
        closeWaitPopup();
        return;
    }
    m_focusRowIndex = m_waitTransferItemList.size() - 1;
    placeDeleteButton(int(m_focusRowIndex));
}
