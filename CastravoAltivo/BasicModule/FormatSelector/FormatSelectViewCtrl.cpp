/*
 * Builds and drives a format picker: tabs on top, a search field, a category column and a list of
 * formats. Choosing a tab fills the category list, choosing a category fills the format list, and
 * a click on a format passes a codec check before the delegate hears of it. Table rows carry no
 * data of their own: a row number is an index into m_subCategoryList or m_formatItemList, so list
 * and table must be rebuilt together. m_reloading silences the selection handlers meanwhile. A
 * null m_selectedCategory stands for the Recently tab.
 */
#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/FormatSelector/FSTabView.h"
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrlDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "BasicModule/FormatSelector/RecentlyTCV.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/TableView/HoverTableRowView.h"
#include "Foundation/CocoaControl/TableView/HoverTableView.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/CocoaControl/Window/QVWarningBox.h"
#include "Foundation/CocoaControl/Window/WarningBoxParameter.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using namespace FormatItemFormatSelector;

// A function-local static, built on first use and shared by all selectors in the process. It stays
// empty until setCodecAnswer() fills it, and willSelectedFormatItem() asks the format itself while
// it is empty.
std::function<int(const FormatItem&)>& codecAnswer()
{
    static std::function<int(const FormatItem&)> answer;
    return answer;
}

std::function<bool()>& vlcInstalledTest()
{
    static std::function<bool()> test;
    return test;
}

// While this is empty, willSelectedFormatItem() shows the application's own warning box.
std::function<void(const FormatCodecWarning&, QWidget*)>& warningPresenter()
{
    static std::function<void(const FormatCodecWarning&, QWidget*)> presenter;
    return presenter;
}

EncFormatMgr* catalogue()
{
    return EncFormatMgr::sharedManager();
}

// Makes a search key that ignores case and accents. "É" is decomposed into "E" and a combining
// accent, the accent is dropped as a non-spacing mark, and case folding leaves "e".
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            out.append(c);
        }
    }
    return out.toCaseFolded();
}

constexpr int kTabHeight = 36;
constexpr int kSearchRowHeight = 36;

} // namespace

void FormatSelectViewCtrl::setCodecAnswer(std::function<int(const FormatItem&)> answer)
{
    codecAnswer() = std::move(answer);
}

void FormatSelectViewCtrl::setVlcInstalledTest(std::function<bool()> test)
{
    vlcInstalledTest() = std::move(test);
}

void FormatSelectViewCtrl::setWarningPresenter(std::function<void(const FormatCodecWarning&, QWidget*)> presenter)
{
    warningPresenter() = std::move(presenter);
}

// Both sides are folded, so "cafe" finds "Café". An empty text is contained in any title.
bool FormatSelectViewCtrl::titleContains(const QString& title, const QString& text)
{
    return folded(title).contains(folded(text));
}

FormatSelectViewCtrl::FormatSelectViewCtrl(QObject* parent) : FormatSelectorContent(parent)
{
    buildView();
    applyTheme();
}

FormatSelectViewCtrl::~FormatSelectViewCtrl()
{
    // The tab view and the format list call back into this object through their delegates, so both
    // are detached before the view that holds them is torn down. The view has no parent widget and
    // is therefore deleted here.
    if (m_tabview) {
        m_tabview->setDelegate(nullptr);
    }
    if (m_tblvFormatList) {
        m_tblvFormatList->setExtendedDelegate(nullptr);
    }
    delete m_view;
}

void FormatSelectViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->resize(620, 440);
    m_view->setAutoFillBackground(true);
    // The shadow and the no-match note are not in the column layout; eventFilter() places them
    // again when the view changes.
    m_view->installEventFilter(this);
    auto* column = new QVBoxLayout(m_view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabview = new FSTabView(m_view);
    m_tabview->setFixedHeight(kTabHeight);
    m_tabview->setDelegate(this);
    column->addWidget(m_tabview);

    auto* searchRow = new QWidget(m_view);
    searchRow->setFixedHeight(kSearchRowHeight);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 4, 10, 4);
    searchLayout->addStretch(1);
    m_filter = new SearchField(searchRow);
    m_filter->setFixedWidth(200);
    searchLayout->addWidget(m_filter);
    column->addWidget(searchRow);
    connect(m_filter, &SearchField::searchTextChanged, this, [this] { updateFilter(); });

    // The lists' place keeps its height while the split view is hidden for the no-match note.
    auto* listArea = new QWidget(m_view);
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_splitView = new QSplitter(Qt::Horizontal, listArea);
    listLayout->addWidget(m_splitView);
    m_splitView->setHandleWidth(1);
    m_splitView->setChildrenCollapsible(true);
    m_inspectorView = new QWidget(m_splitView);
    m_inspectorView->setObjectName(QStringLiteral("category list view"));
    auto* inspectorLayout = new QVBoxLayout(m_inspectorView);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    m_tblvCategoryList = new HoverTableView(m_inspectorView);
    m_tblvCategoryList->verticalHeader()->setDefaultSectionSize(36);
    m_tblvCategoryList->setItemDelegate(new HoverTableRowView(false, m_tblvCategoryList));
    // Both models belong to the controller, not to the tables, so they are still alive while the
    // destructor deletes the view. They supply just the row count; what a row shows comes from the
    // cell widget set on it.
    m_categoryModel = new QStandardItemModel(0, 1, this);
    m_tblvCategoryList->setModel(m_categoryModel);
    inspectorLayout->addWidget(m_tblvCategoryList);
    m_tblvFormatList = new HoverTableView(m_splitView);
    m_tblvFormatList->verticalHeader()->setDefaultSectionSize(48);
    m_tblvFormatList->setItemDelegate(new HoverTableRowView(true, m_tblvFormatList));
    m_formatModel = new QStandardItemModel(0, 1, this);
    m_tblvFormatList->setModel(m_formatModel);
    m_tblvFormatList->setExtendedDelegate(this);
    // This order makes the category column index 0 and the format list index 1. The sizes set here
    // and in toggleRecently() rely on it, and the stretch factor gives extra width to the format
    // list.
    m_splitView->addWidget(m_inspectorView);
    m_splitView->addWidget(m_tblvFormatList);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setSizes({kInspectorWidth, 620 - kInspectorWidth});
    // The divider stands where the list puts it (148 points, or 0 for Recently): not by the mouse.
    m_splitView->handle(1)->setEnabled(false);
    m_splitView->handle(1)->setCursor(Qt::ArrowCursor);
    m_inspectorView->setMinimumWidth(0);
    column->addWidget(listArea, 1);

    // Must come after setModel(), which gives the table a new selection model; setting another
    // model later would leave this connection on the old one.
    connect(m_tblvCategoryList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        syncSelectedStyles(m_tblvCategoryList);
        if (m_reloading) {
            return;
        }
        const QModelIndexList rows = m_tblvCategoryList->selectionModel()->selectedRows();
        // setSelectedSubCategory() itself selects a row and so lands here again. It has stored the
        // new sub-category by then, so the comparison fails and the recursion ends. The row check
        // guards against a list shorter than the table.
        if (!rows.isEmpty() && rows.first().row() < m_subCategoryList.size() &&
            m_subCategoryList[rows.first().row()] != m_selectedSubCategory) {
            setSelectedSubCategory(m_subCategoryList[rows.first().row()]);
        }
    });
    // Return or a double click on a format keeps it among the recently used.
    connect(m_tblvFormatList, &QAbstractItemView::activated, this, &FormatSelectViewCtrl::setAsRecently);
    connect(m_tblvFormatList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        syncSelectedStyles(m_tblvFormatList);
        if (m_reloading) {
            return;
        }
        // An emptied selection changes nothing here: m_selectedFormatItem keeps the last format
        // chosen.
        const QModelIndexList rows = m_tblvFormatList->selectionModel()->selectedRows();
        if (!rows.isEmpty() && rows.first().row() < m_formatItemList.size()) {
            m_selectedFormatItem = m_formatItemList[rows.first().row()];
        }
    });

    m_bottomBar = new BackgroundView(m_view);
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto* barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    m_btnAddCustom = new MGHoverButton(m_bottomBar);
    m_btnAddCustom->setFixedHeight(30);
    barLayout->addWidget(m_btnAddCustom);
    barLayout->addStretch(1);
    column->addWidget(m_bottomBar);
    connect(m_btnAddCustom, &QAbstractButton::clicked, this, [this] { addCustom(); });

    m_theShadow = new ZRKBox(m_view);
    // The shadow lies over the lower edge of the lists, so clicks and wheel turns have to pass
    // through it to the rows beneath.
    m_theShadow->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_noteView = new QWidget(m_view);
    auto* noteLayout = new QVBoxLayout(m_noteView);
    m_imgNote = new QLabel(m_noteView);
    m_imgNote->setAlignment(Qt::AlignCenter);
    m_lblNote = new QLabel(m_noteView);
    m_lblNote->setAlignment(Qt::AlignCenter);
    noteLayout->addStretch(1);
    noteLayout->addWidget(m_imgNote);
    noteLayout->addWidget(m_lblNote);
    noteLayout->addStretch(1);
    m_noteView->hide();

    // Tabs: Recently, then the catalogue's categories in order.
    m_tabview->addTabViewItem(FSTabViewItem::tabViewItemWithLabel(tr("Recently"), kRecentlyCategoryID));
    // Without a catalogue m_categories stays empty and Recently is the sole tab. Each tab carries
    // its category ID, which tabviewDidSelectItem() and setFormatItemID() use to get from tab to
    // category and back.
    if (EncFormatMgr* formats = catalogue()) {
        m_categories = formats->formatCategorys();
    }
    for (const auto& category : m_categories) {
        auto item = FSTabViewItem::tabViewItemWithLabel(
            QCoreApplication::translate("FormatSelector", category->title().toUtf8().constData()), category->cID());
        item->setUserInfo(category->cID());
        m_tabview->addTabViewItem(item);
    }
    // Created after the loop because it takes the number of tabs from itemCount().
    auto* indicator = new FSTabIndicator(QRect(), uint64_t(m_tabview->itemCount()), 0);
    indicator->setColor(ThemeColor::lineIndicatorBG2());
    indicator->setIndicatorColor(ThemeColor::lineIndicatorColor2());
    m_tabview->setIndicatorHeight(2);
    m_tabview->setTabIndicator(indicator);
    layoutOverlay();
}

void FormatSelectViewCtrl::applyTheme()
{
    m_tabview->setBackgroundColor(ThemeColor::titleBarColor());
    m_tabview->setTitleColor(ThemeColor::color_B1B1B1());
    m_tabview->setTitleAlternateColor(ThemeColor::controlTextHighlightColor());
    // Palettes, not a style sheet: a sheet on the view would reach the custom-drawn scrollers.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    palette.setColor(QPalette::Base, ThemeColor::windowBackgroundColor().color());
    m_view->setPalette(palette);
    for (HoverTableView* table : {m_tblvCategoryList, m_tblvFormatList}) {
        table->setFrameShape(QFrame::NoFrame);
        table->setPalette(palette);
    }
    m_bottomBar->setBackgroundColor(ThemeColor::windowBackgroundColor());

    m_btnAddCustom->setDrawMode(2);
    m_btnAddCustom->setImageName(QStringLiteral("window"));
    m_btnAddCustom->setHoverSliceName(QStringLiteral("window-190_"));
    m_btnAddCustom->setDownSliceName(QStringLiteral("window-192_"));
    m_btnAddCustom->setIconImageName(QStringLiteral("MainSlice"));
    m_btnAddCustom->setIconSliceName(QStringLiteral("Slice-picture-72_"));
    m_btnAddCustom->setDownIconSliceName(QStringLiteral("Slice-picture-76_"));
    m_btnAddCustom->setTextColor(ThemeColor::color_B1B1B1());
    m_btnAddCustom->setText(tr("Create Custom"));
    // The width is measured from the translated text, so the text has to be set first.
    m_btnAddCustom->setFixedWidth(QFontMetrics(m_btnAddCustom->font()).horizontalAdvance(m_btnAddCustom->text()) + 30);

    for (HoverTableView* table : {m_tblvCategoryList, m_tblvFormatList}) {
        // The table takes ownership of the new scroller and deletes the bar it replaces.
        auto* scroller = new CustomizeScroller(Qt::Vertical, table);
        scroller->awakeFromNib();
        scroller->setSlotColor(ThemeColor::slotColor());
        table->setVerticalScrollBar(scroller);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    m_theShadow->setDrawOption(ZRKBox::VerticalGradient);
    m_theShadow->setGradient({{0.0, ThemeColor::windowBackgroundColor()}, {1.0, ThemeColor::gradientColorLow()}});

    m_lblNote->setText(tr("No matching format found"));
    m_lblNote->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColor::color_B1B1B1().color().name()));
    const QImage note =
        UIManager::sliceNamed(QStringLiteral("illustration-NotMatched"), QStringLiteral("illustration"));
    // Without the picture the note still works, showing its text alone.
    if (!note.isNull()) {
        m_imgNote->setPixmap(QPixmap::fromImage(note));
    }
}

// Places the two widgets that float over the lists. In a view of 620 by 440 with no bottom bar,
// the area starts at 72 and is 368 high, so area.bottom() is 439; the shadow then starts at 432
// and covers the last 8 pixel rows, 432 to 439.
void FormatSelectViewCtrl::layoutOverlay()
{
    const int bottom = m_bottomBar->isVisible() && m_bottomBar->height() > 0 ? m_bottomBar->height() : 0;
    const QRect area(0, kTabHeight + kSearchRowHeight, m_view->width(),
                     m_view->height() - kTabHeight - kSearchRowHeight - bottom);
    m_theShadow->setGeometry(0, area.bottom() - 7, m_view->width(), 8);
    m_theShadow->raise();
    m_noteView->setGeometry(area);
    m_noteView->raise();
}

bool FormatSelectViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // LayoutRequest is watched as well as Resize, since a change of the bottom bar's height moves
    // the lower edge of the lists while the view keeps its size. The event is passed on in either
    // case.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        layoutOverlay();
    }
    return FormatSelectorContent::eventFilter(watched, event);
}

// False for the Recently tab, which is held as a null category; an ID of -1 is treated the same
// way. Code that needs sub-categories or the search field tests this first.
bool FormatSelectViewCtrl::isRealCategory() const
{
    return m_selectedCategory && m_selectedCategory->cID() != kRecentlyCategoryID;
}

// Gives -1 while no format has been chosen.
int32_t FormatSelectViewCtrl::formatID() const
{
    return m_selectedFormatItem ? m_selectedFormatItem->iD() : -1;
}

// Walks from the format up to its sub-category and tab, then selects downwards: tab, sub-category,
// row. If the ID is unknown, a parent is absent or the row is not listed, it falls back to
// Recently when that has entries and to the video tab when it has none.
void FormatSelectViewCtrl::setFormatItemID(int32_t formatID)
{
    EncFormatMgr* formats = catalogue();
    const auto format = formats ? formats->formatItemForID(formatID) : nullptr;
    FormatCategory* sub = format ? format->category() : nullptr;
    FormatCategory* top = sub ? sub->category() : nullptr;
    if (top && m_tabview->selectItemWithTag(top->cID())) {
        // The search needs m_subCategoryList as setSelectedCategory() fills it for the new tab,
        // which is why the tab is selected first. The format knows its category by raw pointer,
        // while the selection wants the shared one, hence the comparison through get().
        for (const auto& each : m_subCategoryList) {
            if (each.get() == sub) {
                setSelectedSubCategory(each);
                break;
            }
        }
        for (int row = 0; row < m_formatItemList.size(); ++row) {
            if (m_formatItemList[row]->iD() == formatID) {
                selectRow(m_tblvFormatList, row);
                // Stored directly too, because selecting a row that is already selected emits no
                // signal. That is the case for row 0, which setSelectedSubCategory() has just
                // selected.
                m_selectedFormatItem = m_formatItemList[row];
                m_tblvFormatList->scrollRowToVisible(row, false);
                return;
            }
        }
    }
    const bool hasRecent = formats && !formats->recently().isEmpty();
    m_tabview->selectItemWithTag(hasRecent ? kRecentlyCategoryID : kVideoCategoryID);
}

void FormatSelectViewCtrl::tabviewDidSelectItem(FSTabView*, FSTabViewItem* item)
{
    // Stays null for a null item or an identifier that no catalogue category carries, and
    // setSelectedCategory() then shows the recently used formats.
    std::shared_ptr<FormatCategory> category;
    for (const auto& each : m_categories) {
        if (item && each->cID() == item->identifier()) {
            category = each;
        }
    }
    setSelectedCategory(category);
}

// Switches the whole selector to one tab. The category is stored first because toggleRecently(),
// the reloads and updateShownState() depend on it directly or through isRealCategory(). Null is a
// valid argument and selects Recently.
void FormatSelectViewCtrl::setSelectedCategory(const std::shared_ptr<FormatCategory>& category)
{
    m_selectedCategory = category;
    {
        // Emptying the field must not run updateFilter() in the middle of the switch, while
        // m_subCategoryList still belongs to the previous tab.
        const QSignalBlocker blocker(m_filter);
        m_filter->setStringValue(QString());
    }
    m_tblvCategoryList->setFocus();
    // Cleared so that a category without children does not keep the sub-category of the previous
    // tab.
    m_selectedSubCategory.reset();
    if (isRealCategory()) {
        toggleRecently(false);
        // Assigned before the reload, which builds one row for each entry of this list. The first
        // sub-category is then selected, and that fills the format list.
        m_subCategoryList = category->children();
        reloadCategoryList();
        if (!m_subCategoryList.isEmpty()) {
            setSelectedSubCategory(m_subCategoryList.first());
        }
    } else {
        toggleRecently(true);
        EncFormatMgr* formats = catalogue();
        m_formatItemList = formats ? formats->recently() : QList<std::shared_ptr<FormatItem>>();
        // With no real category this empties the category table. m_subCategoryList keeps its old
        // entries, which is harmless to the display because updateShownState() tests for Recently
        // separately.
        reloadCategoryList();
        reloadFormatList();
        if (!m_formatItemList.isEmpty()) {
            selectRow(m_tblvFormatList, 0);
            m_selectedFormatItem = m_formatItemList.first();
        }
    }
}

// Hides or restores the category column, the bottom bar and the shadow. With a column of 148 in a
// view 620 wide, Recently asks for sizes 0 and 620, and leaving it asks for 148 and 472.
void FormatSelectViewCtrl::toggleRecently(bool recently)
{
    if (recently) {
        // Guards the saved width: a second call while collapsed would otherwise measure the hidden
        // column. A measured width of 0 is replaced by kInspectorWidth, so that the column can
        // come back.
        if (!m_collapsed) {
            m_lastExpandedWith = m_inspectorView->width() > 0 ? m_inspectorView->width() : kInspectorWidth;
            m_collapsed = true;
            m_splitView->setSizes({0, m_view->width()});
        }
        m_bottomBar->setFixedHeight(0);
        m_theShadow->setVisible(false);
    } else {
        if (m_collapsed) {
            m_collapsed = false;
            m_splitView->setSizes({m_lastExpandedWith, m_view->width() - m_lastExpandedWith});
        }
        m_bottomBar->setFixedHeight(kBottomBarHeight);
        m_theShadow->setVisible(true);
    }
    // Runs last because the area it computes depends on the height just given to the bottom bar.
    layoutOverlay();
}

// Selects the sub-category's row, gathers its formats, rebuilds the format table and selects the
// first format. The sub-category must be in m_subCategoryList, so that list and its table have to
// be up to date before the call.
void FormatSelectViewCtrl::setSelectedSubCategory(const std::shared_ptr<FormatCategory>& subCategory)
{
    m_selectedSubCategory = subCategory;
    const int row = subCategory ? int(m_subCategoryList.indexOf(subCategory)) : -1;
    // Reached for null or for a sub-category not in the list. Only the category selection is
    // cleared; the format rows stay as they are. updateFilter() passes null when nothing matches,
    // and by then the lists are hidden behind the note.
    if (row < 0) {
        m_tblvCategoryList->clearSelection();
        return;
    }
    selectRow(m_tblvCategoryList, row);
    m_tblvCategoryList->scrollRowToVisible(row, false);
    const QString text = m_filter->stringValue().trimmed();
    m_formatItemList.clear();
    for (const auto& format : subCategory->formatItems()) {
        // In the device tab the search also narrows the formats: with "pad" typed, a sub-category
        // holding "Pad A" and "Phone B" lists just "Pad A". In the other tabs the search picks
        // sub-categories, and a chosen one shows its formats in full.
        if (m_selectedCategory && m_selectedCategory->cID() == kDeviceCategoryID && !text.isEmpty() &&
            !titleContains(format->title(), text)) {
            continue;
        }
        m_formatItemList.append(format);
    }
    reloadFormatList();
    if (!m_formatItemList.isEmpty()) {
        selectRow(m_tblvFormatList, 0);
        m_selectedFormatItem = m_formatItemList.first();
    }
}

void FormatSelectViewCtrl::setSelectedFormatItem(const std::shared_ptr<FormatItem>& format)
{
    m_selectedFormatItem = format;
    // Recently has no sub-categories, so a missing one matters only in a real category. A format
    // that is not in the current list is remembered, but the table's selection stays as it was.
    if (isRealCategory() && !m_selectedSubCategory) {
        m_tblvFormatList->clearSelection();
        return;
    }
    const int row = int(m_formatItemList.indexOf(format));
    if (row >= 0) {
        selectRow(m_tblvFormatList, row);
    }
}

void FormatSelectViewCtrl::updateFilter()
{
    if (!isRealCategory()) {
        return;
    }
    const QString text = m_filter->stringValue();
    // Filtering starts from the full set of children each time, not from the last result, so
    // deleting characters brings sub-categories back.
    const QList<std::shared_ptr<FormatCategory>> all = m_selectedCategory->children();
    m_subCategoryList.clear();
    for (const auto& sub : all) {
        bool keep = text.isEmpty();
        // Device sub-categories are kept when at least one of their formats matches; elsewhere the
        // sub-category's own title is compared. An empty text keeps them all.
        if (!keep && m_selectedCategory->cID() == kDeviceCategoryID) {
            for (const auto& format : sub->formatItems()) {
                keep = keep || titleContains(format->title(), text);
            }
        } else if (!keep) {
            keep = titleContains(sub->title(), text);
        }
        if (keep) {
            m_subCategoryList.append(sub);
        }
    }
    // The chosen sub-category survives if it still matches; otherwise the first match takes over.
    // Selecting the same one again is not idle, since it rebuilds the format rows for the new
    // search text.
    const auto previous = m_selectedSubCategory;
    reloadCategoryList();
    if (m_subCategoryList.isEmpty()) {
        setSelectedSubCategory(nullptr);
    } else if (previous && m_subCategoryList.contains(previous)) {
        setSelectedSubCategory(previous);
    } else {
        setSelectedSubCategory(m_subCategoryList.first());
    }
}

void FormatSelectViewCtrl::selectRow(HoverTableView* table, int row)
{
    // The selection is replaced first. The current index then follows with NoUpdate, so that
    // keyboard movement starts from this row without altering the selection again.
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

// Cells are widgets laid over the rows and do not see the table's selection, so their style is
// copied from it after each change. Rows without a suitable cell, as during a reload, are skipped.
void FormatSelectViewCtrl::syncSelectedStyles(HoverTableView* table)
{
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (auto* cell = qobject_cast<FormatCategoryTCV*>(table->indexWidget(table->model()->index(row, 0)))) {
            cell->setBackgroundStyle(table->selectionModel()->isRowSelected(row, QModelIndex()));
        }
    }
}

void FormatSelectViewCtrl::updateShownState()
{
    // False only when a category is selected and its list is empty, as after a search without a
    // match. The note then takes the place of the lists and the button is hidden too. Recently
    // never shows the note, even with no entries.
    const bool shown = !m_subCategoryList.isEmpty() || !m_selectedCategory;
    const bool recently = !isRealCategory();
    m_splitView->setVisible(shown || recently);
    m_theShadow->setVisible(shown && !recently);
    m_btnAddCustom->setVisible(shown);
    m_noteView->setVisible(!shown && !recently);
    layoutOverlay();
}

void FormatSelectViewCtrl::reloadCategoryList()
{
    // Set while rows vanish and reappear, so that the selection signals are not taken for a choice
    // by the user. The caller selects a row afterwards.
    m_reloading = true;
    m_tblvCategoryList->clearSelection();
    // Going through zero rows drops the old cell widgets, so none is left on a row that now means
    // another category.
    m_categoryModel->setRowCount(0);
    if (isRealCategory()) {
        m_categoryModel->setRowCount(int(m_subCategoryList.size()));
        for (int row = 0; row < m_subCategoryList.size(); ++row) {
            auto* cell = new FormatCategoryTCV;
            cell->setObjectName(FormatCategoryTCV::kIdentifier);
            cell->textField()->setText(m_subCategoryList[row]->title());
            cell->setToolTip(m_subCategoryList[row]->title());
            cell->setIconName(m_subCategoryList[row]->pixID());
            // The row has to exist already, since an invalid index is ignored. The table owns the
            // cell from here on.
            m_tblvCategoryList->setIndexWidget(m_categoryModel->index(row, 0), cell);
        }
    }
    m_reloading = false;
    updateShownState();
}

// Returns three texts in a fixed order, title, size or bit rate, and codecs; reloadFormatList()
// reads them by index 0, 1 and 2.
QStringList FormatSelectViewCtrl::formatTexts(const FormatItem& format) const
{
    tagEncodeParamEx record{};
    format.getDefaultSettings(&record);
    const FormatCategory* sub = format.category();
    // A format lacking a category or a parent gets -1 and is described like a video format.
    const int top = sub && sub->category() ? sub->category()->cID() : -1;
    if (top == kAudioCategoryID) {
        return {isLossless(format) ? tr("Lossless Quality") : format.title(),
                IsAutomaticOfEncParam(&record, kEncAutoAbr) ? tr("Smart Fit")
                                                            : QStringLiteral("%1 kbps").arg(format.audioBitrate()),
                QStringLiteral("%1,%2").arg(format.defaultAudioEncoders(), defaultChannel(format))};
    }
    return {isSameAsSource(format) ? tr("Same as source") : format.title(),
            IsAutomaticOfEncParam(&record, kEncAutoSize)
                ? tr("Original Resolution")
                : QStringLiteral("%1*%2").arg(format.width()).arg(format.height()),
            QStringLiteral("%1,%2").arg(format.defaultVideoEncoders(), format.defaultAudioEncoders())};
}

void FormatSelectViewCtrl::reloadFormatList()
{
    m_reloading = true;
    m_tblvFormatList->clearSelection();
    // The hovered row number refers to the old rows and would point at an unrelated format after
    // the rebuild.
    m_tblvFormatList->setHoveredRow(-1);
    m_formatModel->setRowCount(0);
    QList<std::shared_ptr<FormatItem>> rows;
    // Formats without a category are logged and dropped, since the cells below read the category's
    // title. The reduced list replaces m_formatItemList to keep rows and indexes equal: from A, B
    // and C with B dropped, row 1 is C in both.
    for (const auto& format : m_formatItemList) {
        if (!format->category()) {
            IM_Logger::share().logError("Empty category,what's wrong!!!!");
            continue;
        }
        rows.append(format);
    }
    m_formatItemList = rows;
    m_formatModel->setRowCount(int(rows.size()));
    const bool recently = !isRealCategory();
    for (int row = 0; row < rows.size(); ++row) {
        const auto& format = rows[row];
        const QStringList texts = formatTexts(*format);
        FormatDetailTCV* cell = recently ? new RecentlyTCV : new FormatDetailTCV;
        cell->setObjectName(recently ? RecentlyTCV::kIdentifier : FormatDetailTCV::kIdentifier);
        cell->setObjectValue(format);
        tagEncodeParamEx record{};
        format->getDefaultSettings(&record);
        // Custom formats get an icon by whether their settings disable video; the others bring
        // their own picture ID.
        cell->setIconName(format->isCustomFormat() ? (record.VideoDisable != 0 ? QStringLiteral("IconAudioCustom")
                                                                               : QStringLiteral("IconVideoCustom"))
                                                   : format->pixID());
        cell->textField()->setText(texts[0]);
        cell->lblSize()->setText(texts[1]);
        cell->lblAVEncoder()->setText(texts[2]);
        // Recently mixes formats from different categories, so its cells name the category. Each
        // one can be removed from the list there but not modified. In a real category the delete
        // button is offered for custom formats alone.
        if (recently) {
            static_cast<RecentlyTCV*>(cell)->lblCategory()->setText(format->category()->title());
            cell->btnModify()->hide();
            cell->setShouldHideDeleteBtn(false);
            // The lambda may hold the bare cell pointer because the button belongs to the cell, so
            // the connection ends when the cell is destroyed.
            connect(cell->btnDelete(), &QToolButton::clicked, this, [this, cell] { deleteRecently(cell); });
        } else {
            cell->setShouldHideDeleteBtn(!format->isCustomFormat());
            connect(cell->btnDelete(), &QToolButton::clicked, this, [this, cell] { deleteCustom(cell); });
            connect(cell->btnModify(), &QToolButton::clicked, this, [this, cell] { modify(cell); });
        }
        m_tblvFormatList->setIndexWidget(m_formatModel->index(row, 0), cell);
    }
    m_reloading = false;
}

void FormatSelectViewCtrl::tableViewDidClickedRow(NSTableViewExt* table, int row)
{
    if (table != m_tblvFormatList || row < 0 || row >= m_formatItemList.size()) {
        return;
    }
    // A copy of the shared pointer, so the format stays alive even if the warning or the delegate
    // causes the list to be rebuilt.
    const auto format = m_formatItemList[row];
    // Starts as false, because the check leaves it untouched when it is given a null format.
    bool allow = false;
    willSelectedFormatItem(format, &allow);
    if (allow) {
        if (m_delegate) {
            m_delegate->selectedSubCategoryID(format->iD());
        }
        return;
    }
    // A refused row loses its highlight. The delegate is not told, so it keeps the format it had
    // before.
    m_tblvFormatList->selectionModel()->select(m_formatModel->index(row, 0),
                                               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// Decides whether a format may be chosen and explains a refusal. The branches fill in the warning
// and a key for its link; the key alone decides, and an empty one means the format is allowed.
void FormatSelectViewCtrl::willSelectedFormatItem(const std::shared_ptr<FormatItem>& format, bool* isAllow)
{
    if (!format || !isAllow) {
        return;
    }
    FormatCodecWarning warning;
    QString key;
    // These QuickTime formats are judged by their codec only: one that passes does not go on to
    // the legal-risk branch, as the two exclude each other.
    if (format->isQuickTimeFormat() && !format->isShowQuickTimeOptions()) {
        const int code = codecAnswer() ? codecAnswer()(*format) : format->checkCodec();
        switch (code) {
        case kFormatCodecProResMissing:
            warning = {tr("The Apple ProRes Codec is missing.") +
                           tr("1.Install Finall Cut Pro/Compressor to get the codes."),
                       tr("2.Click here to download the codec package from Apple."),
                       {}};
            key = QStringLiteral("ProresCodecSupportURL");
            break;
        case kFormatCodecDNxHDMissing:
            warning = {tr("The  Avid DNxHD Codec is missing.") + tr("1.Install Avid Media Composer to get the codes."),
                       tr("2.Click here to download the codec package from Avid."),
                       {}};
            key = QStringLiteral("AvidCodecSupportURL");
            break;
        case kFormatCodecAICMissing:
            warning = {tr("The Apple Intermediate Codec is missing.") + tr("1.Install iMovie to get the codes."),
                       tr("2.Click here to download the codec package from Apple."),
                       {}};
            key = QStringLiteral("ProresCodecSupportURL");
            break;
        // Any other code leaves the key empty, so the format is accepted.
        default:
            break;
        }
    } else if (exitLegalRisk(*format) && isAllowRiskCodeImport()) {
        const bool hasVlc =
            vlcInstalledTest() ? vlcInstalledTest()() : hasInstalledAppWithBundleID(QStringLiteral("org.videolan.vlc"));
        if (!hasVlc) {
            warning = {tr("Quorvane Castravo Altivo does not support this type of codec.") +
                           tr("1.Install the VLC player."),
                       tr("2.Click here to download the codec package from VLC."),
                       {}};
            key = QStringLiteral("VlcPlayerSupportURL");
        }
    }
    if (key.isEmpty()) {
        *isAllow = true;
        return;
    }
    warning.link = CommonFunUI::bundleForKey(key).toString();
    *isAllow = false;
    QWidget* parent = m_view->window();
    // An installed presenter replaces the box entirely. The refusal is already stored, so its
    // outcome does not depend on how the warning is shown.
    if (warningPresenter()) {
        warningPresenter()(warning, parent);
        return;
    }
    // The application's warning box over the selector, centred, at 62 % of its height; it closes
    // when it loses focus or its link is opened.
    WarningBoxParameter box;
    box.ParentWin = parent;
    box.position_x = 0.5f;
    box.position_y = 0.62f;
    box.bResignClose = true;
    box.bClickURLtoClose = true;
    box.str_header = warning.header;
    box.str_text_c = warning.textC;
    box.str_url_c = warning.link;
    qv_show_warningbox(&box);
}

// Queued on the main queue so that the button's click can finish first. The guarded pointer
// becomes null if the selector is deleted in the meantime, and the selection is read when the
// block runs, not at the click.
void FormatSelectViewCtrl::addCustom()
{
    QPointer<FormatSelectViewCtrl> self(this);
    MainQueue::async([self] {
        if (!self || !self->m_delegate) {
            return;
        }
        const auto formats = self->m_selectedSubCategory ? self->m_selectedSubCategory->formatItems()
                                                         : QList<std::shared_ptr<FormatItem>>();
        // The first format of the sub-category is handed over, or -1 when there is none. The
        // second argument is true in the audio tab.
        const int32_t first = formats.isEmpty() ? -1 : formats.first()->iD();
        self->m_delegate->editSubCategoryItemID(first, self->m_selectedCategory &&
                                                           self->m_selectedCategory->cID() == kAudioCategoryID);
    });
}

void FormatSelectViewCtrl::modify(FormatDetailTCV* cell)
{
    const auto format = cell ? cell->objectValue() : nullptr;
    if (!format) {
        return;
    }
    QPointer<FormatSelectViewCtrl> self(this);
    // The ID is taken now because the cell may be gone when the queued block runs, for instance
    // after a rebuild of the list.
    const int32_t iD = format->iD();
    MainQueue::async([self, iD] {
        if (!self || !self->m_delegate) {
            return;
        }
        // An exception from the delegate is logged here and not allowed to travel up into the
        // event loop.
        try {
            self->m_delegate->editSubCategoryItemID(iD, self->m_selectedCategory &&
                                                            self->m_selectedCategory->cID() == kAudioCategoryID);
        } catch (const std::exception& e) {
            IM_Logger::share().logInfo("Exception raised when modify params : %s", e.what());
        }
    });
}

void FormatSelectViewCtrl::deleteCustom(FormatDetailTCV* cell)
{
    const auto format = cell ? cell->objectValue() : nullptr;
    // Only custom formats in a real category can be deleted, and only with a delegate, which does
    // the actual removal.
    if (!format || !format->category() || format->category()->cID() == kRecentlyCategoryID ||
        !format->isCustomFormat() || !m_delegate) {
        return;
    }
    FormatCategory* sub = format->category();
    const auto items = sub->formatItems();
    // The ID of the first format and the shared sub-category are both fetched before the deletion,
    // while the format's category pointer is known to be usable.
    const int32_t defaultID = items.isEmpty() ? -1 : items.first()->iD();
    std::shared_ptr<FormatCategory> subCategory;
    for (const auto& each : m_subCategoryList) {
        if (each.get() == sub) {
            subCategory = each;
        }
    }
    m_delegate->deleteCustomSubItemID(format->iD(), defaultID);
    // Selecting the sub-category again reads its formats afresh, so the deleted row disappears and
    // the first remaining format is selected.
    setSelectedSubCategory(subCategory);
}

// Removes the format from the recently used and shows that tab again from the catalogue. After
// deleting the second of three entries, two rows remain and the first is selected.
void FormatSelectViewCtrl::deleteRecently(FormatDetailTCV* cell)
{
    const auto format = cell ? cell->objectValue() : nullptr;
    if (!format) {
        return;
    }
    if (EncFormatMgr* formats = catalogue()) {
        formats->deleteRecentlyFormatWithId(format->iD());
    }
    // The view releases the old cells later, so the clicked one outlives its click.
    setSelectedCategory(nullptr);
}

QString FormatSelectViewCtrl::formatExportPathKey()
{
    // The settings key is the bundle name followed by a fixed suffix; exportConfig() looks up its
    // target path under it.
    return CommonFunUI::bundleForKey(kInfoPlistBundleName).toString() + kFormatExportPathKey;
}

// Returns true only after a successful export. With no path stored or no catalogue it returns
// false silently; a failed export is logged with the catalogue's message.
bool FormatSelectViewCtrl::exportConfig()
{
    const QString path = UserDefaults::standard().stringForKey(formatExportPathKey());
    EncFormatMgr* formats = catalogue();
    if (path.isEmpty() || !formats) {
        return false;
    }
    EncFormatMgrError error;
    if (!formats->exportCategorys(path, &error)) {
        IM_Logger::share().logError("Exporting the format categories failed: %s", qUtf8Printable(error.message));
        return false;
    }
    return true;
}

// Runs when a format is activated. It takes the selected row, not the activated index, and does
// nothing in Recently or without a selection.
void FormatSelectViewCtrl::setAsRecently()
{
    if (!isRealCategory()) {
        return;
    }
    const QModelIndexList rows = m_tblvFormatList->selectionModel()->selectedRows();
    if (!rows.isEmpty() && rows.first().row() < m_formatItemList.size()) {
        if (EncFormatMgr* formats = catalogue()) {
            formats->setRecentlyFormatForID(m_formatItemList[rows.first().row()]->iD());
        }
    }
}
