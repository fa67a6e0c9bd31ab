// The converting list as its table's data source: dragging and dropping rows, files and
// media-browser picks, the right click, and the hover buttons of the row under the pointer.

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/View/ConverterTableView.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/LoadMedia/MediaAdderInfoObject.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedClassRegistry.h"
#include "Platform/KeyedUnarchiver.h"

#include <QApplication>
#include <QCursor>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

// The loader's acceptance tests: dropped files, and media-browser picks (one disc only).
constexpr int32_t kAcceptFileDrop = 0;
constexpr int32_t kAcceptMediaBrowserDrop = 15;
// Dropped paths reach the intake a moment after the drop, once the drag has ended everywhere.
constexpr int kReceiveFilesDelayMs = 100;

// The indexes of dragged rows as the "MediaListDragType" pasteboard holds them.
class DraggedRowIndexes : public KeyedCodable {
public:
    static inline const QString kClassName = QStringLiteral("MediaListDragIndexes");

    explicit DraggedRowIndexes(QList<int> indexes) : m_indexes(std::move(indexes)) {}
    // A value that does not convert to an int comes back as 0, which would name the first row, so
    // one failure marks the whole object invalid. The loop still runs to the end; read() then
    // rejects everything instead of moving a partial set. An empty list stays valid here and is
    // turned down later by moveRowsToRow().
    explicit DraggedRowIndexes(KeyedUnarchiver& coder)
    {
        for (const QVariant& value : coder.decodeValueForKey(QStringLiteral("indexes")).toList()) {
            bool ok = false;
            const int index = value.toInt(&ok);
            m_valid = m_valid && ok;
            m_indexes << index;
        }
    }
    QString className() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        QVariantList values;
        for (const int index : m_indexes) {
            values << index;
        }
        // The key has to match the one the decoding constructor reads.
        coder.encodeValue(values, QStringLiteral("indexes"));
    }
    const QList<int>& indexes() const { return m_indexes; }
    bool isValid() const { return m_valid; }

    // Gives nothing when the archive does not decode, holds an object of another class or contains
    // an index that is not a number. Whether the indexes fit the list is left to moveRowsToRow().
    static std::optional<QList<int>> read(const QByteArray& archive)
    {
        // The class name is registered before the first decode, and just once however many drops
        // follow.
        static std::once_flag once;
        std::call_once(once, [] { KeyedClassRegistry::shared().registerClass<DraggedRowIndexes>(kClassName); });
        const auto decoded =
            std::dynamic_pointer_cast<DraggedRowIndexes>(KeyedUnarchiver::unarchiveObjectWithData(archive));
        if (!decoded || !decoded->isValid()) {
            return std::nullopt;
        }
        return decoded->indexes();
    }

private:
    QList<int> m_indexes;
    bool m_valid = true;
};

// Picks without a URL string are left out, so the result can be empty even when the pasteboard
// carries picks.
QStringList mediaBrowserPaths(const QMimeData& pasteboard)
{
    QStringList paths;
    for (const auto& pick : MediaAdderInfoObject::readFromPasteboard(pasteboard)) {
        if (!pick->urlString().isEmpty()) {
            paths << pick->urlString();
        }
    }
    return paths;
}

// Keeps local files only, as plain paths; a dragged web address is skipped, and a drop of nothing
// else gives an empty list.
QStringList droppedFilePaths(const QMimeData& pasteboard)
{
    QStringList paths;
    for (const QUrl& url : pasteboard.urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

QWidget* ConvertingViewCtrl::tableViewItemViewOfIndex(ConverterTableView*, int64_t index)
{
    return tableViewItemViewOfIndex(index);
}

void ConvertingViewCtrl::tableViewRightClick(ConverterTableView*, const QPoint& point, int)
{
    tableViewRightClick(point);
}

// ---- drags of rows

bool ConvertingViewCtrl::tableViewWriteRowsWithIndexes(ConverterTableView*, const QList<int>& rows,
                                                       QMimeData& pasteboard)
{
    if (!m_isCanDrog || rows.isEmpty()) {
        return false;
    }
    // Every row of the drag must be selected. One unselected row cancels the whole drag, so a
    // partial set is never written.
    const QList<int64_t> selected = selectedRowIndexes();
    for (const int row : rows) {
        if (!selected.contains(row)) {
            return false;
        }
    }
    // The pasteboard gets positions, not items, so they hold only for this list in its present
    // order.
    const DraggedRowIndexes indexes(rows);
    pasteboard.setData(kMediaListDragType, KeyedArchiver::archivedDataWithRootObject(&indexes));
    return true;
}

Qt::DropAction ConvertingViewCtrl::tableViewValidateDrop(ConverterTableView*, const QMimeData& pasteboard,
                                                         const QObject* source, int)
{
    // No drop is offered while a modal widget is up, a sheet is attached to the list's window or
    // dragging is switched off.
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (QApplication::activeModalWidget() || WindowCommon::hasAttachedSheet(window) || !m_isCanDrog) {
        return Qt::IgnoreAction;
    }
    // The formats are tried in a fixed order: own rows, media-browser picks, then file URLs. Data
    // that carries several is judged by the first match, and tableViewAcceptDrop() keeps the same
    // order.
    if (pasteboard.hasFormat(kMediaListDragType)) {
        // Row indexes mean something only to the table they came from.
        const bool ownRows = source && (source == m_tableView || source == m_tableView->viewport());
        return ownRows ? Qt::MoveAction : Qt::IgnoreAction;
    }
    if (pasteboard.hasFormat(kMediaBrowserAdderPasteboardType)) {
        return MediaLoaderCtr::isShouldAcceptDragWithType(kAcceptMediaBrowserDrop, mediaBrowserPaths(pasteboard))
                   ? Qt::CopyAction
                   : Qt::IgnoreAction;
    }
    if (pasteboard.hasUrls()) {
        return MediaLoaderCtr::isShouldAcceptDragWithType(kAcceptFileDrop, droppedFilePaths(pasteboard))
                   ? Qt::CopyAction
                   : Qt::IgnoreAction;
    }
    return Qt::IgnoreAction;
}

bool ConvertingViewCtrl::tableViewAcceptDrop(ConverterTableView*, const QMimeData& pasteboard, const QObject* source,
                                             int row)
{
    if (!m_isCanDrog) {
        return false;
    }
    if (pasteboard.hasFormat(kMediaListDragType)) {
        if (!source || (source != m_tableView && source != m_tableView->viewport())) {
            IM_Logger::share().logError("%s rows dragged from another table are refused", __func__);
            return false;
        }
        const std::optional<QList<int>> indexes = DraggedRowIndexes::read(pasteboard.data(kMediaListDragType));
        // The drop still counts as taken although no row moves; the table is just refreshed.
        if (!indexes) {
            IM_Logger::share().logError("%s the dragged rows cannot be read", __func__);
            refreshConvertingTableview();
            return true;
        }
        return moveRowsToRow(*indexes, row);
    }
    const QStringList paths = pasteboard.hasFormat(kMediaBrowserAdderPasteboardType) ? mediaBrowserPaths(pasteboard)
                                                                                     : droppedFilePaths(pasteboard);
    if (paths.isEmpty()) {
        return false;
    }
    // The paths are captured by value because the pasteboard belongs to the drag and may be gone
    // when the timer fires. With this object as the timer's context, the call is dropped if the
    // list is destroyed first.
    QTimer::singleShot(kReceiveFilesDelayMs, this, [this, paths] { renewReciveFiles(paths); });
    return true;
}

void ConvertingViewCtrl::renewReciveFiles(const QStringList& paths)
{
    loaderDragFiles(paths);
}

// Moves the given rows, as one block in list order, to the gap before `row`, where the list's size
// means after the last row. Returns false when nothing moves. For A B C D E F with rows 1 and 3
// dropped at 5, the target is 3 and the result is A C E B D F.
bool ConvertingViewCtrl::moveRowsToRow(const QList<int>& indexList, int row)
{
    // Sorting and removing duplicates lets the first and last entries stand for the range check
    // and for the test of an unbroken block below.
    QList<int> indexes = indexList;
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    const int count = int(m_mediaNodeArray.size());
    // The indexes come from a pasteboard: anything that does not name rows of this list moves nothing.
    if (indexes.isEmpty() || indexes.first() < 0 || indexes.last() >= count || row < 0 || row > count) {
        IM_Logger::share().logError("%s refused: rows %d..%d to %d in a list of %d", __func__,
                                    indexes.isEmpty() ? -1 : indexes.first(), indexes.isEmpty() ? -1 : indexes.last(),
                                    row, count);
        return false;
    }
    const int first = indexes.first();
    const int moved = int(indexes.size());
    // An unbroken block dropped inside itself or at either edge stays where it is: rows 2 to 4
    // dropped at 2, 3, 4 or 5 change nothing. Rows with gaps between them go on, since the drop
    // gathers them.
    if (indexes.last() == first + moved - 1 && row >= first && row <= first + moved) {
        return false;
    }
    // The played row is remembered by object, because its index may name another row after the
    // move.
    const std::shared_ptr<MediaItemViewCtr> played = m_playIndex >= 0 ? rowAt(m_playIndex) : nullptr;
    QList<std::shared_ptr<MediaItemViewCtr>> block;
    for (const int index : indexes) {
        block << m_mediaNodeArray.at(index);
    }
    // Removal runs from the highest index down so that the lower ones stay valid.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
        m_mediaNodeArray.removeAt(*it);
    }
    // `row` was counted with the moved rows still in place. Each of them above the gap shifts it
    // up by one, so dropping rows 1 and 3 at 5 inserts at 3.
    const int below = int(std::count_if(indexes.cbegin(), indexes.cend(), [row](int index) { return index < row; }));
    const int target = row - below;
    for (int i = 0; i < block.size(); ++i) {
        m_mediaNodeArray.insert(target + i, block.at(i));
    }
    if (played) {
        m_playIndex = indexOfRow(played.get());
    }
    QList<int64_t> selection;
    for (int i = 0; i < moved; ++i) {
        selection << target + i;
    }
    // The refresh comes first, so the new positions are selected in the new order.
    refreshConvertingTableview();
    selectRows(selection);
    return true;
}

// ---- hover buttons

MGHoverButton* ConvertingViewCtrl::hoverPlayButton() const
{
    return m_playButton;
}

MGHoverButton* ConvertingViewCtrl::hoverDeleteButton() const
{
    return m_deleteBtn;
}

// One pair of buttons serves the whole list and moves from row to row. The click handlers
// therefore find their row through the button's current parent, not through a stored index.
void ConvertingViewCtrl::buildActionButtons()
{
    m_playButton = new MGHoverButton(m_view);
    m_playButton->setObjectName(QStringLiteral("hoverPlayButton"));
    m_playButton->hide();
    m_deleteBtn = new MGHoverButton(m_view);
    m_deleteBtn->setObjectName(QStringLiteral("hoverDeleteButton"));
    m_deleteBtn->hide();
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { playButtonClick(); });
    connect(m_deleteBtn, &QAbstractButton::clicked, this, [this] { clickDeleteBtn(); });
}

void ConvertingViewCtrl::themeActionButtons()
{
    if (!m_playButton || !m_deleteBtn) {
        return;
    }
    UIManager::setupHoverButtonThemeInMain(
        m_deleteBtn, QStringLiteral("Slice-picture-43_,Slice-picture-43_,Slice-picture-45_,Slice-picture-45_"));
    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-334_"));
}

// Without `from` the buttons are taken back from whichever row holds them; with it, only from that
// widget, so a row being torn down does not take them off another one.
void ConvertingViewCtrl::removeActionButtons(const QWidget* from)
{
    // "Removed" buttons stay with the list's view, hidden, so a row view that goes takes none along.
    for (MGHoverButton* button : {m_playButton.data(), m_deleteBtn.data()}) {
        if (!button || button->parentWidget() == m_view) {
            continue;
        }
        if (!from || button->parentWidget() == from) {
            button->hide();
            button->setParent(m_view);
        }
    }
}

void ConvertingViewCtrl::mouseMoved(ConverterTableView*, const QPoint& windowLocation)
{
    updateActionView(windowLocation);
}

void ConvertingViewCtrl::mouseExited(ConverterTableView*)
{
    // The play button's parent answers for both, since showActionViewForItem() hands out the pair
    // together.
    if (m_playButton && m_playButton->parentWidget() != m_view) {
        removeActionButtons();
    }
}

void ConvertingViewCtrl::updateActionView(const QPoint& windowLocation)
{
    if (!m_view) {
        return;
    }
    // The location is in window coordinates and the table looks rows up in viewport coordinates.
    // Below the last row, or anywhere else without a row, the buttons go back to the list's view.
    const QPoint point = m_tableView->viewport()->mapFrom(m_view->window(), windowLocation);
    const int row = m_tableView->rowAtPoint(point);
    const auto node = rowAt(row);
    if (!node) {
        removeActionButtons();
        return;
    }
    showActionViewForItem(*node, row);
}

void ConvertingViewCtrl::showActionViewForItem(MediaItemViewCtr& row, int64_t)
{
    row.addPlayBtn(m_playButton);
    row.addDeleteBtn(m_deleteBtn);
}

void ConvertingViewCtrl::clickDeleteBtn()
{
    const auto row = m_deleteBtn ? findMediaItemByView(m_deleteBtn->parentWidget()) : nullptr;
    if (!row) {
        return;
    }
    // The shared pointer keeps the row alive while it is being deleted.
    mediaItemWillDelete(row.get());
    if (m_view) {
        // The rows may have shifted under a pointer that did not move, so no mouse event would
        // bring the buttons to the row now beneath it. The cursor position is read afresh instead.
        updateActionView(m_view->window()->mapFromGlobal(QCursor::pos()));
    }
}

void ConvertingViewCtrl::playButtonClick()
{
    if (const auto row = m_playButton ? findMediaItemByView(m_playButton->parentWidget()) : nullptr) {
        mediaItemwillPlay(row.get());
    }
}
