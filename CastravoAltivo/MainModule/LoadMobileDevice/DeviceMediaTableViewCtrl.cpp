/*
 * Shows an array of media nodes as table rows and keeps three things in step: the table's
 * selection, the nodes' own selected flags and the select-all box. A new array enters through
 * reloadDataWithItems, is stored under the mutex, copied into the Model and handed to
 * downloadThumnail, whose worker posts repaints back to the main queue. Selection changes end in
 * tableSelectionChanged, which writes the flags and tells the delegate; m_applyingSelection mutes
 * it while a reset or sort is half done. m_generation tells a worker that its array was replaced.
 * Widgets are built lazily, so reloadDataWithItems, selectAll and sortByColumn call view() first.
 */
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableHeaderView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/ImageExtensions.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMobileDevice/DeviceMediaPreviewDelegate.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTexts.h"
#include "MainModule/LoadMobileDevice/DeviceMediaViewConstants.h"
#include "Platform/MainQueue.h"

#include "Devorin/IMedia.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

using namespace DeviceMediaViewConstants;

namespace {

using DeviceMediaTexts::localized;

// The picture column: the node's picture, 70 x 70, centred in the cell.
class ImageCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Replaces the base painting outright, so a null image leaves the cell without any drawing
    // from here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (image.isNull()) {
            return;
        }
        const int side = DeviceMediaTableViewCtrl::kImageSide;
        // QRect::center() rounds down for an even size, hence the + 1. In a rect 90 wide starting
        // at 0 the centre is 44, so the picture starts at 44 - 35 + 1 = 10 and leaves 10 pixels on
        // both sides.
        const QRect target(option.rect.center().x() - side / 2 + 1, option.rect.center().y() - side / 2 + 1, side,
                           side);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
        painter->restore();
    }
};

} // namespace

// The rows as the table reads them; every value comes from the controller's array.
class DeviceMediaTableViewCtrl::Model : public QAbstractTableModel {
public:
    // The controller is both parent and owner, so m_owner stays valid for the model's whole life.
    explicit Model(DeviceMediaTableViewCtrl* owner) : QAbstractTableModel(owner), m_owner(owner) {}

    // Takes a fresh copy of the controller's array. mediaTracks() locks the controller's mutex, so
    // the caller must not hold it. The reset also empties the selection model, which does so
    // without emitting selectionChanged; callers have to bring flags and box up to date
    // themselves.
    void reset()
    {
        beginResetModel();
        m_rows = m_owner->mediaTracks();
        endResetModel();
    }
    // Redraws every cell (thumbnails arrived) without touching the selection.
    void refresh()
    {
        // With no rows the last index would be row -1, which is invalid.
        if (!m_rows.isEmpty()) {
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
        }
    }
    // Gives null for a row outside the copy, which data() and tableSelectionChanged test for.
    std::shared_ptr<QVMediaNode> node(int row) const
    {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    // There is no setData here: the check mark is read from the node's isSelected, which
    // tableSelectionChanged writes from the table's selection.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == ColumnState) {
            flags |= Qt::ItemIsUserCheckable;
        }
        return flags;
    }

    // The check and picture columns answer their single role and return early; the roles below the
    // first switch therefore concern the text columns alone.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto row = node(index.row());
        if (!row) {
            return {};
        }
        switch (index.column()) {
        case ColumnState:
            return role == Qt::CheckStateRole ? QVariant(int(row->isSelected() ? Qt::Checked : Qt::Unchecked))
                                              : QVariant();
        case ColumnImage:
            if (role == Qt::DecorationRole) {
                // The image is looked up on each request, so a thumbnail stored in the node by the
                // worker replaces the placeholder at the next repaint.
                const QImage image = row->artworkImage();
                return image.isNull() ? UIManager::sliceNamed(kNoThumbnailSlice, kIllustrationSheet) : image;
            }
            return {};
        default:
            break;
        }
        if (role == Qt::ForegroundRole) {
            return QColor(ThemeColor::commonTextColor());
        }
        if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        // The tooltip shares the display text, so a title cut off in its cell can still be read in
        // full.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
            return {};
        }
        // Titles are the device's text: shown as plain text only.
        switch (index.column()) {
        case ColumnName:
            return row->title();
        case ColumnTime:
            return GetTimeString(row->duration());
        case ColumnSize:
            return convertSizeToMacOSString(row->size());
        case ColumnDateModify:
            return dateText(row->dateModify());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        switch (section) {
        case ColumnName:
            return localized("Name");
        case ColumnTime:
            return localized("Time");
        case ColumnSize:
            return localized("Size");
        case ColumnDateModify:
            return localized("Date Modified");
        default:
            // An empty string keeps the check and picture headers blank, where the base class
            // would supply a section number.
            return QString();
        }
    }

private:
    DeviceMediaTableViewCtrl* m_owner;
    NodeList m_rows;
};

// The order must match the Column enum, so that an enum value works as an index: ColumnTime is 3
// and entry 3 is "time".
const QStringList& DeviceMediaTableViewCtrl::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("state"), QStringLiteral("image"), QStringLiteral("name"),
                                         QStringLiteral("time"),  QStringLiteral("size"),  QStringLiteral("dateModify")};
    return identifiers;
}

// The counter is shared rather than a plain member because a running walk keeps its own reference
// and may read it after the controller is gone.
DeviceMediaTableViewCtrl::DeviceMediaTableViewCtrl(QObject* parent)
    : QObject(parent), m_generation(std::make_shared<std::atomic<uint64_t>>(0))
{
}

DeviceMediaTableViewCtrl::~DeviceMediaTableViewCtrl()
{
    // A walk under way stops at its next row.
    m_generation->fetch_add(1);
    // Null if the view was never built. Otherwise the table must stop calling back into this
    // object before it is torn down.
    if (m_tableView) {
        m_tableView->setExtenalDelegate(nullptr);
        m_tableView->setTableDelegate(nullptr);
        m_tableView->viewport()->removeEventFilter(this);
    }
    // Takes the table, its header, the select-all box and the play button along as descendants.
    // The model is a child of the controller and goes later, in the QObject destructor, so it
    // outlives the table that reads it.
    delete m_view.data();
}

// An invalid date gives an empty cell. The locale and the format are worked out at the first valid
// date and kept for the rest of the run.
QString DeviceMediaTableViewCtrl::dateText(const QDateTime& date)
{
    if (!date.isValid()) {
        return QString();
    }
    static const QLocale locale = [] {
        const QStringList languages = QLocale::system().uiLanguages();
        return languages.isEmpty() ? QLocale() : QLocale(languages.first());
    }();
    static const QString format = [] {
        QString f = locale.dateFormat(QLocale::ShortFormat);
        // Turns "M/d/yy" into "M/d/yyyy". The test matters because replacing "yy" in a format that
        // already has "yyyy" would double it to eight letters.
        if (!f.contains(QStringLiteral("yyyy"))) {
            f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        }
        return f;
    }();
    return locale.toString(date.date(), format);
}

QWidget* DeviceMediaTableViewCtrl::view()
{
    // theme() touches the table, the box and the button, so it has to follow buildView().
    if (!m_view) {
        buildView();
        theme();
    }
    return m_view;
}

QVCustomTableView* DeviceMediaTableViewCtrl::tableView()
{
    view();
    return m_tableView;
}

MGCheckButton* DeviceMediaTableViewCtrl::selectAllButton()
{
    view();
    return m_selectAll;
}

QPushButton* DeviceMediaTableViewCtrl::playButton()
{
    view();
    return m_playButton;
}

// Creates the widgets and wires them up. The model is set before the header is sized and before
// selectionModel() is used, because the sections come from the model and setModel installs a new
// selection model.
void DeviceMediaTableViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DeviceMediaTableView"));
    m_view->resize(760, 380);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QVCustomTableView(m_view);
    m_model = new Model(this);
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setExtenalDelegate(this);
    m_tableView->setTableDelegate(this);
    m_tableView->setItemDelegateForColumn(ColumnState, new TableViewCheckCell(m_tableView));
    m_tableView->setItemDelegateForColumn(ColumnImage, new ImageCell(m_tableView));
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tableView->setHeaderViewHeight(kHeaderHeight);
    m_tableView->setHeaderNeedDrawDivider(false);
    m_tableView->setHeaderNeedDrawTopLine(false);
    m_tableView->setHeaderNeedDrawBottomLine(false);
    m_tableView->setEmptyRowImage(UIManager::sliceNamed(kEmptySlice, kIllustrationSheet));
    m_tableView->setShowGrid(true);
    QHeaderView* header = m_tableView->horizontalHeader();
    // This sets the mode of every section, so the stretch for the name column has to come after
    // it. The fixed columns take 40 + 90 + 100 + 100 + 130 = 460 pixels, and the name column gets
    // what is left.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(ColumnState, 40);
    header->resizeSection(ColumnImage, 90);
    header->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    header->resizeSection(ColumnTime, 100);
    header->resizeSection(ColumnSize, 100);
    header->resizeSection(ColumnDateModify, 130);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // Clicks on the check and picture headers are ignored. Repeated clicks on Name give ascending,
    // descending, ascending; moving on to Size starts at ascending again.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < ColumnName) {
            return;
        }
        const Qt::SortOrder order =
            column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortByColumn(column, order);
    });
    // No layout manages the box inside the header, so it is placed again whenever the header's
    // geometry or a section width changes.
    connect(header, &QHeaderView::geometriesChanged, this, [this] { placeSelectAllBox(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { placeSelectAllBox(); });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableSelectionChanged(); });
    layout->addWidget(m_tableView);

    m_selectAll = new MGCheckButton(header);
    m_selectAll->setCheckBoxStyle(MGCheckBoxStyleCheckBox);
    m_selectAll->setState(0);
    m_selectAll->setFixedSize(18, 18);
    // Reads the box's state and changes the table's selection to match.
    connect(m_selectAll, &MGCheckButton::clicked, this, [this] { selectAll(); });

    // On the table's viewport: moving onto the button does not leave the table.
    m_playButton = new QPushButton(m_tableView->viewport());
    m_playButton->setObjectName(QStringLiteral("DeviceMediaPlayButton"));
    m_playButton->setFixedSize(kPlayButtonSide, kPlayButtonSide);
    m_playButton->setFlat(true);
    // Keeps the keyboard focus where it was when the button is clicked.
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_playButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_playButton->hide();
    connect(m_playButton, &QPushButton::clicked, this, [this] { clickPlayButton(); });

    m_tableView->viewport()->installEventFilter(this);
    placeSelectAllBox();
}

// Reads the colours anew on each call, so it can be repeated after a theme change; before the view
// exists it does nothing.
void DeviceMediaTableViewCtrl::theme()
{
    if (!m_view) {
        return;
    }
    const QColor background = ThemeColor::backgroundColor();
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    // The table draws its own selection fill: selected rows keep the common text colour.
    palette.setColor(QPalette::HighlightedText, ThemeColor::commonTextColor());
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor());
    m_tableView->setPalette(palette);
    m_tableView->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background: %2; border: none; }")
                                   .arg(QColor(ThemeColor::mediaInfoboxLineColor()).name(), background.name()));
    m_tableView->setHeaderBackgroundColor(ThemeColor::windowBackgroundColor());
    m_tableView->setHeaderTextColor(ThemeColor::commonTextColor());
    m_selectAll->setCheckBoxStyle(MGCheckBoxStyleCheckBox);
    const QImage play = UIManager::sliceNamedInMain(kPlaySlice);
    m_playButton->setIcon(QIcon(QPixmap::fromImage(play)));
    m_playButton->setIconSize(play.size());
    // The model hands out the text colour while cells are painted, so a repaint is enough to pick
    // up a new one.
    m_tableView->viewport()->update();
}

void DeviceMediaTableViewCtrl::placeSelectAllBox()
{
    // The header's signals are connected before the box is created and may arrive in between.
    if (!m_selectAll) {
        return;
    }
    QHeaderView* header = m_tableView->horizontalHeader();
    const int x = header->sectionViewportPosition(ColumnState);
    const int width = header->sectionSize(ColumnState);
    // Centres the box in the check column's header: a section 40 wide and a box 18 wide leave 11
    // pixels on either side.
    m_selectAll->move(x + (width - m_selectAll->width()) / 2, (header->height() - m_selectAll->height()) / 2);
    m_selectAll->raise();
}

// Returns a copy taken under the lock, so the caller can go through it without holding the mutex.
DeviceMediaTableViewCtrl::NodeList DeviceMediaTableViewCtrl::mediaTracks() const
{
    QMutexLocker lock(&m_mutex);
    return m_mediaTracks;
}

QList<int> DeviceMediaTableViewCtrl::thumbnailReloadRows() const
{
    QMutexLocker lock(&m_mutex);
    return m_reloadRows;
}

// Stores the array, shows it and starts a thumbnail walk. The order counts: the lock is released
// before resetModel, because Model::reset locks the same non-recursive mutex again through
// mediaTracks.
void DeviceMediaTableViewCtrl::reloadDataWithItems(const NodeList& items)
{
    view();
    {
        QMutexLocker lock(&m_mutex);
        // Nodes are compared by pointer and in order, so the same nodes in another order count as
        // a new array. m_hasItems lets a first, empty array through although it equals the initial
        // empty list.
        if (m_hasItems && items == m_mediaTracks) {
            return;
        }
        m_mediaTracks = items;
        m_hasItems = true;
        m_reloadRows.clear();
    }
    hidePlayButton();
    resetModel();
    // fetch_add returns the old value, so with the counter at 4 this array becomes generation 5
    // and a walk holding 4 stops. The counter rises even if no walk follows, so an empty array
    // ends an earlier walk too.
    const uint64_t generation = m_generation->fetch_add(1) + 1;
    // The first node decides for the whole array whether a walk starts.
    if (!items.isEmpty() && items.first()->deviceMedia()) {
        downloadThumnail(items, generation);
    }
}

// The flag holds back notifications during the reset; the explicit call then reports once. As the
// reset emptied the selection, that call clears isSelected on the new nodes, so a new array starts
// with nothing selected.
void DeviceMediaTableViewCtrl::resetModel()
{
    m_applyingSelection = true;
    m_model->reset();
    m_applyingSelection = false;
    tableSelectionChanged();
}

void DeviceMediaTableViewCtrl::downloadThumnail(const NodeList& nodes, uint64_t generation)
{
    std::shared_ptr<std::atomic<uint64_t>> current = m_generation;
    QPointer<DeviceMediaTableViewCtrl> guard(this);
    // Counted before the worker starts, so isFetchingThumbnails() is true as soon as this method
    // returns.
    m_walks.fetch_add(1);
    // Runs on a pool thread and may outlive the controller, so the worker part uses its captured
    // copies and leaves members alone. `this` is dereferenced in the main queue hops alone, after
    // the guard has been tested.
    auto walk = [this, nodes, generation, current, guard] {
        const int last = int(nodes.size()) - 1;
        for (int row = 0; row <= last; ++row) {
            // Tested once per row, so a download already under way is waited for before the walk
            // ends.
            if (current->load() != generation) {
                break;
            }
            const auto& node = nodes.at(row);
            const std::shared_ptr<IMedia> media = node->deviceMedia();
            if (!media) {
                break;
            }
            const QString artwork = node->artworkPath();
            // Fetches a thumbnail if the node has no picture, names a path and no file exists
            // there. An existing file is skipped, not loaded.
            if (node->artworkImage().isNull() && !artwork.isEmpty() && !QFileInfo::exists(artwork)) {
                const auto task =
                    media->downloadThumbnail(artwork, QSize(kDownloadSide, kDownloadSide), nullptr, std::any());
                if (task) {
                    // Blocks this worker, so the walk fetches one thumbnail at a time. Without a
                    // task the read below still runs, and a null picture leaves the node
                    // unchanged.
                    task->waitDone();
                }
                QImageReader reader(artwork);
                const QImage picture = reader.read();
                if (!picture.isNull()) {
                    const QImage square =
                        ImageExtend::prepareSquareThumbnail(picture, QSizeF(kThumbnailSide, kThumbnailSide));
                    node->setArtworkImage(square);
                    // Overwrites the file at the path just read with the smaller square; later
                    // walks find it there and skip the download.
                    square.save(artwork, "JPEG");
                }
            }
            // Counts rows walked, whether or not they needed a download. Twelve rows give reloads
            // after 0, 5, 10 and 11; with eleven rows, row 10 meets both conditions and is queued
            // once.
            if (row % kReloadEvery == 0 || row == last) {
                MainQueue::async([this, guard, current, generation, row] {
                    // Tested again here because the array may have been replaced, or the
                    // controller destroyed, between queueing and running.
                    if (!guard || current->load() != generation) {
                        return;
                    }
                    {
                        QMutexLocker lock(&m_mutex);
                        m_reloadRows << row;
                    }
                    // A widget without a parent is its own window, so the repaint is skipped until
                    // the view has been placed in one. The row is recorded above either way.
                    if (m_view && m_view->window() != m_view.data()) {
                        m_model->refresh();
                    }
                });
            }
        }
        // Every hop above was queued before this one, so a watcher sees the walk's reloads first.
        MainQueue::async([this, guard] {
            if (guard) {
                m_walks.fetch_sub(1);
            }
        });
    };
    QThreadPool::globalInstance()->start(std::move(walk));
}

// Collects all rows into one selection so that a single select call replaces the old one, instead
// of one change per row. An empty list clears the selection.
void DeviceMediaTableViewCtrl::selectRows(const QList<int>& rows)
{
    QItemSelection selection;
    for (int row : rows) {
        selection.select(m_model->index(row, 0), m_model->index(row, ColumnCount - 1));
    }
    m_tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Changes the selection alone; the flags and the delegate follow through selectionChanged and
// tableSelectionChanged.
void DeviceMediaTableViewCtrl::selectAll()
{
    view();
    const int state = m_selectAll->state();
    if (state == 1) {
        QList<int> rows;
        for (int row = 0; row < m_model->rowCount(QModelIndex()); ++row) {
            rows << row;
        }
        selectRows(rows);
    } else if (state == 0) {
        m_tableView->clearSelection();
    }
}

// Writes the selection into the nodes, then updates the box, repaints and tells the delegate, in
// that order, so the delegate finds the flags already current.
void DeviceMediaTableViewCtrl::tableSelectionChanged()
{
    if (m_applyingSelection || !m_model) {
        return;
    }
    const QList<int> selected = m_tableView->selectedRowIndexes();
    const int rows = m_model->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        if (const auto node = m_model->node(row)) {
            node->setIsSelected(selected.contains(row));
        }
    }
    // Without the rows > 0 test an empty table, with 0 of 0 selected, would tick the box.
    if (rows > 0 && selected.size() == rows) {
        m_selectAll->setState(1);
    } else if (selected.isEmpty()) {
        m_selectAll->setState(0);
    }
    // The check cells are painted from isSelected, so they need a repaint after the flags change.
    // dataChanged leaves the selection alone, so this does not call back into this method.
    m_model->refresh();
    if (m_delegate) {
        m_delegate->controlSelectionDidChanged(m_tableView, selected);
    }
}

// Remembers the selected nodes by pointer, reorders the array, resets the model and selects the
// same nodes at their new rows. The generation is not raised: a walk under way goes on in its own
// order, which does no harm since it works on nodes and refresh() repaints every row.
void DeviceMediaTableViewCtrl::sortByColumn(int column, Qt::SortOrder order)
{
    view();
    if (column < ColumnName || column >= ColumnCount) {
        return;
    }
    // Stored here rather than in the click handler, so a sort started from code also decides what
    // the next header click does.
    m_sortColumn = column;
    m_sortOrder = order;
    QList<std::shared_ptr<QVMediaNode>> chosen;
    NodeList sorted;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& node : m_mediaTracks) {
            if (node->isSelected()) {
                chosen << node;
            }
        }
        sorted = m_mediaTracks;
        const auto less = [column](const std::shared_ptr<QVMediaNode>& a, const std::shared_ptr<QVMediaNode>& b) {
            switch (column) {
            case ColumnName:
                return a->title().localeAwareCompare(b->title()) < 0;
            case ColumnTime:
                return a->duration() < b->duration();
            case ColumnSize:
                return a->size() < b->size();
            default:
                // The range check above leaves ColumnDateModify as the one column that gets here.
                return a->dateModify() < b->dateModify();
            }
        };
        // Descending swaps the arguments instead of negating the result, which keeps the
        // comparison strict as std::stable_sort requires. Equal rows keep their current order both
        // ways: sizes A 10, B 10, C 5 become C, A, B ascending and A, B, C descending.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
        });
        m_mediaTracks = sorted;
    }
    m_tableView->horizontalHeader()->setSortIndicatorShown(true);
    m_tableView->horizontalHeader()->setSortIndicator(column, order);
    hidePlayButton();
    // Covers both the reset, which drops the selection, and the reselection, so the delegate hears
    // once, with the final rows.
    m_applyingSelection = true;
    m_model->reset();
    QList<int> rows;
    for (int row = 0; row < sorted.size(); ++row) {
        if (chosen.contains(sorted.at(row))) {
            rows << row;
        }
    }
    selectRows(rows);
    m_applyingSelection = false;
    tableSelectionChanged();
    if (!rows.isEmpty()) {
        m_tableView->scrollTo(m_model->index(rows.first(), ColumnName));
    }
}

// Rows follow the current sort order, so the index handed on fits what mediaTracks() returns now.
void DeviceMediaTableViewCtrl::tableViewDoubleClickRow(QVCustomTableView*, int row)
{
    if (row >= 0 && row < m_model->rowCount(QModelIndex()) && m_delegate) {
        m_delegate->controlDidClickAtIndex(m_tableView, row);
    }
}

void DeviceMediaTableViewCtrl::tableViewMouseEnterAtRow(QVCustomTableView*, int) {}

void DeviceMediaTableViewCtrl::tableViewMouseExist(QVCustomTableView*, QEvent*)
{
    // Forgets the row as well as hiding the button, so no click target remains once the mouse has
    // left.
    m_rowUnderMouse = -1;
    hidePlayButton();
}

bool DeviceMediaTableViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tableView && watched == m_tableView->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            mouseMovedTo(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    }
    // Mouse moves are observed, not consumed, so the table still handles them itself.
    return QObject::eventFilter(watched, event);
}

// Remembers the row for clickPlayButton, even over other columns, and shows the button while the
// point lies in that row's picture cell. rowAt gives -1 below the last row, which hides it.
void DeviceMediaTableViewCtrl::mouseMovedTo(const QPoint& viewportPoint)
{
    const int row = m_tableView->rowAt(viewportPoint.y());
    m_rowUnderMouse = row >= 0 && row < m_model->rowCount(QModelIndex()) ? row : -1;
    if (m_rowUnderMouse < 0) {
        hidePlayButton();
        return;
    }
    const QRect cell = m_tableView->visualRect(m_model->index(m_rowUnderMouse, ColumnImage));
    if (!cell.contains(viewportPoint)) {
        hidePlayButton();
        return;
    }
    // In a cell of 90 x 80 the 42 pixel button sits 24 from the left and 19 from the top.
    const QPoint origin = cell.topLeft() + QPoint((cell.width() - kPlayButtonSide) / 2,
                                                  (cell.height() - kPlayButtonSide) / 2);
    m_playButton->move(origin);
    m_playButton->show();
    m_playButton->raise();
}

void DeviceMediaTableViewCtrl::hidePlayButton()
{
    if (m_playButton) {
        m_playButton->hide();
    }
}

void DeviceMediaTableViewCtrl::clickPlayButton()
{
    IM_Logger::share().logInfo("tableViewDidClick:%d", m_rowUnderMouse);
    // The row dates from the last mouse move and the array may have become shorter since, so its
    // range is tested again.
    if (m_rowUnderMouse >= 0 && m_rowUnderMouse < m_model->rowCount(QModelIndex()) && m_delegate) {
        m_delegate->controlDidClickAtIndex(m_tableView, m_rowUnderMouse);
    }
}
