/*
 * Runs the pane that picks a clip's subtitle (an embedded track, an attached file, none or all
 * kept) and styles it. The player's media item holds the state and the widgets mirror it. A choice
 * is written to the item, loadSubTitleDidChange hands it to the player and refreshes the style
 * controls, and reloadTable redraws the ticks. Style edits go to the player directly.
 * initExternalSubtitleFromMediaItem has to run first, since it takes the snapshot that
 * resetExternalSubtitleToMediaItem writes back; m_isChanged tells whether anything was altered in
 * between.
 */
#include "MainModule/Edit/Effect/SubtitleViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleTrackTable.h"
#include "Foundation/CocoaControl/Cell/CustomSliderCell.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/CocoaControl/View/TipsViewCtrl.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "MainModule/Edit/Effect/OnlyIntegerValueFormatter.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Looks the text up in the "Localizable" context; a text without a translation comes back as it
// was passed, so the English strings double as keys.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The well's colour while the item has none.
const QColor kDefaultWellColor(47, 43, 44);

constexpr int kLabelWidth = 90;
constexpr int kFieldX = 110;
constexpr int kFieldWidth = 200;
constexpr int kRowHeight = 24;
// Both sliders run from 0 to this. The position code converts with a literal 100, so another
// maximum here would no longer make full travel equal 1.0.
constexpr int kSliderMaximum = 100;

// Sets two roles because labels paint their text with WindowText and line edits with Text. The
// theme colour is resolved at this call and the palette keeps the plain result.
void setTextColor(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.color());
    palette.setColor(QPalette::Text, color.color());
    widget->setPalette(palette);
}

QLabel* makeCaption(QWidget* parent, const QString& text, int x, int y, int width = kLabelWidth)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, kRowHeight);
    setTextColor(label, ThemeColor::commonTextColor());
    return label;
}

// A read-only field also gives up focus, so neither Tab nor a click stops at a field that can't be
// typed in.
QLineEdit* makeField(QWidget* parent, int x, int y, int width, bool readOnly)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(x, y, width, kRowHeight);
    field->setReadOnly(readOnly);
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    field->setPalette(palette);
    if (readOnly) {
        field->setFocusPolicy(Qt::NoFocus);
    }
    return field;
}

// The slice names are lookup keys, so their spelling, "_Nomal_" included, must stay as it is. The
// hover part is a parameter because it differs between buttons: "SearchFrameBtn" takes "_Honver_",
// the font and colour buttons "_Hover_".
MGHoverButton* makeSliceButton(QWidget* parent, const QString& prefix, const QString& hover)
{
    auto* button = new MGHoverButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    UIManager::setupHoverButtonTheme(
        button, QStringLiteral("MainSlice"),
        UIStyle::styleWithSliceNames({prefix + QStringLiteral("_Nomal_"), prefix + hover,
                                      prefix + QStringLiteral("_Down_"), prefix + QStringLiteral("_Disabled_")}));
    return button;
}

// Differs from makeSliceButton in the key for the normal state, "_Normal_" here, so the two can't
// share one prefix scheme.
MGHoverButton* makeArrowButton(QWidget* parent, const QString& prefix)
{
    auto* button = new MGHoverButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    UIManager::setupHoverButtonTheme(
        button, QStringLiteral("MainSlice"),
        UIStyle::styleWithSliceNames({prefix + QStringLiteral("_Normal_"), prefix + QStringLiteral("_Hover_"),
                                      prefix + QStringLiteral("_Down_"), prefix + QStringLiteral("_Disabled_")}));
    return button;
}

MGHoverButton* makeTipButton(QWidget* parent)
{
    auto* tip = new MGHoverButton(parent);
    tip->setFocusPolicy(Qt::NoFocus);
    tip->setDrawMode(0);
    tip->setImageName(QStringLiteral("multiTrack"));
    tip->setNormalSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-12"));
    tip->setHoverSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-14"));
    tip->setDownSliceName(QStringLiteral("zrk11-2-slicex5907x4efd-4-13"));
    return tip;
}

} // namespace

// ---- the subtitle state

SubtitleViewController::SubtitleState SubtitleViewController::SubtitleState::of(const IM_MediaItem& item)
{
    SubtitleState state;
    // The object behind the pointer is assigned, not the pointer, since the player goes on editing
    // the item's own one. The item must have both its style and its media info: they are
    // dereferenced unchecked.
    state.style = *item.externalSubtitle();
    state.indexOfSelectedSubtitle = item.indexOfSelectedSubtitle();
    state.selectedSubtitleID = item.iDOfSelectedSubtitle();
    state.externalIndex = item.externalSubtitlePathIndexInArray();
    state.useExternal = item.useExternalSubtitle();
    state.isNoSubtitle = item.isNoSubtitle();
    state.isKeepAll = item.isKeepAllSubtitle();
    state.multiTrack = item.mediaInfo()->bMultiTrack;
    state.externalPaths = item.externalSubtitlePathArray();
    state.tracks = item.mediaInfo()->subtitleTracks;
    state.externalEntries = item.mediaInfo()->externalSubtitles;
    return state;
}

// The inverse of `of`: a field added to one has to be added to the other, or "No" would leave it
// changed. The path list goes in before the index that points into it.
void SubtitleViewController::SubtitleState::writeTo(IM_MediaItem& item) const
{
    *item.externalSubtitle() = style;
    item.mediaInfo()->subtitleTracks = tracks;
    item.mediaInfo()->externalSubtitles = externalEntries;
    item.mediaInfo()->bMultiTrack = multiTrack;
    item.setExternalSubtitlePathArray(externalPaths);
    item.setIndexOfSelectedSubtitle(indexOfSelectedSubtitle);
    item.setIDOfSelectedSubtitle(selectedSubtitleID);
    item.setExternalSubtitlePathIndexInArray(externalIndex);
    item.setUseExternalSubtitle(useExternal);
    item.setIsNoSubtitle(isNoSubtitle);
    item.setIsKeepAllSubtitle(isKeepAll);
}

// ---- set-up

SubtitleViewController::SubtitleViewController(QObject* parent) : QObject(parent)
{
    // The subtitle manager is not made here; initWhenWindowShow or the first load makes it.
    buildView();
}

SubtitleViewController::~SubtitleViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // The queued request holds this object as owner, as delegate and inside its completion, so it
    // has to leave the queue before the object goes.
    if (m_loadRequest) {
        MediaLoadQueue::share().withdraw(m_loadRequest);
    }
    // Runs while the view still exists, because it hides the track window and detaches the manager
    // from this object.
    clearWhenWindowClose();
    m_snapshot.reset();
    m_delegate = nullptr;
    m_playerViewCtrl = nullptr;
    m_tipViewCtrl.reset();
    // The track window can outlive this object inside a placed view, and deleting the view below
    // can still send it events; neither case should come back to eventFilter.
    if (m_trackWindow) {
        m_trackWindow->removeEventFilter(this);
    }
    // The view, with the track window inside, belongs to the edit window's box once placed.
    if (m_view && !m_view->parent()) {
        delete m_view;
    }
    IM_Logger::share().logDebug("%s Leave", __func__);
}

// Creates the widgets, gives them neutral values, and connects the sliders and fields after that,
// so the initial values don't arrive as edits. The style controls stay disabled until an item is
// loaded.
void SubtitleViewController::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("SubtitleViewController"));
    m_view->setFixedSize(kPaneWidth, kPaneHeight);

    // Left column: the choice, the font, its colour, size and style.
    int y = 8;
    makeCaption(m_view, localized("Subtitle:"), 20, y);
    m_pdbSubtitle = new MGPullDownButton(m_view);
    m_pdbSubtitle->setMainBarLook();
    m_pdbSubtitle->setTextColor(ThemeColor::hBStrokeNormalTextColor());
    m_pdbSubtitle->setGeometry(kFieldX, y, kFieldWidth, kRowHeight);
    m_pdbSubtitle->setTitle(localized("No Subtitle"));
    m_btnSearch = makeSliceButton(m_view, QStringLiteral("SearchFrameBtn"), QStringLiteral("_Honver_"));
    m_btnSearch->setGeometry(kFieldX + kFieldWidth + 8, y + 1, 24, 22);
    m_btnSearch->setToolTip(localized("Search"));

    // Rows of the left column lie 34 apart: their tops are 8, 42, 76, 110 and 144.
    y += 34;
    makeCaption(m_view, localized("Font:"), 20, y);
    m_txtFont = makeField(m_view, kFieldX, y, kFieldWidth, true);
    m_btnFont = makeSliceButton(m_view, QStringLiteral("ChangedFontBtn"), QStringLiteral("_Hover_"));
    m_btnFont->setGeometry(kFieldX + kFieldWidth + 8, y + 1, 24, 22);

    y += 34;
    makeCaption(m_view, localized("Font Color:"), 20, y);
    m_colorWell = new QWidget(m_view);
    m_colorWell->setObjectName(QStringLiteral("colorWell"));
    m_colorWell->setAutoFillBackground(true);
    m_colorWell->setGeometry(kFieldX, y + 2, kFieldWidth, kRowHeight - 4);
    m_btnColor = makeSliceButton(m_view, QStringLiteral("ChangedColorBtn"), QStringLiteral("_Hover_"));
    m_btnColor->setGeometry(kFieldX + kFieldWidth + 8, y + 1, 24, 22);
    setWellColor(kDefaultWellColor);

    y += 34;
    makeCaption(m_view, localized("Font Size:"), 20, y);
    m_txtFontSize = makeField(m_view, kFieldX, y, 60, false);
    // The validator is a child of the field and goes with it. It checks the form of the number but
    // not its range, which controlTextDidChange and controlTextDidEndEditing enforce.
    m_txtFontSize->setValidator(new OnlyIntegerValueFormatter(m_txtFontSize));
    m_btnInc = makeArrowButton(m_view, QStringLiteral("IncArrow_Btn"));
    m_btnRed = makeArrowButton(m_view, QStringLiteral("RedArrow_Btn"));
    // The two arrows share one row: the upper covers y + 2 to y + 12 and the lower the next 10
    // pixels, inside the row's 24.
    m_btnInc->setGeometry(kFieldX + 64, y + 2, 12, 10);
    m_btnRed->setGeometry(kFieldX + 64, y + 12, 12, 10);

    y += 34;
    makeCaption(m_view, localized("Font Style:"), 20, y);
    m_txtFontStyle = makeField(m_view, kFieldX, y, kFieldWidth, true);

    // Right column: transparency, position with its segments, Reset.
    const int rx = 480;
    const int sliderWidth = 300;
    m_lblTrans = makeCaption(m_view, QString(), rx, 8, sliderWidth);
    m_sliderTrans = new CustomSlider(std::make_unique<CustomSliderCell>(), Qt::Horizontal, m_view);
    m_sliderTrans->setRange(0, kSliderMaximum);
    m_sliderTrans->setGeometry(rx, 34, sliderWidth, 21);
    m_lblPos = makeCaption(m_view, QString(), rx, 62, sliderWidth);
    m_sliderPos = new CustomSlider(std::make_unique<CustomSliderCell>(), Qt::Horizontal, m_view);
    m_sliderPos->setRange(0, kSliderMaximum);
    m_sliderPos->setGeometry(rx, 88, sliderWidth, 21);
    const std::array<QString, 3> segmentTitles{localized("Top"), localized("Middle"), localized("Bottom")};
    // The tag is the segment's place in m_segments and also the index into the value and slice
    // tables, so all three must keep the order top, middle, bottom. The segments start at x 480,
    // 560 and 640.
    for (int tag = 0; tag < 3; ++tag) {
        auto* segment = new MGHoverButton(m_view);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setText(segmentTitles.at(size_t(tag)));
        segment->setTextColor(ThemeColor::hBStrokeNormalTextColor());
        segment->setGeometry(rx + tag * 80, 120, 80, 24);
        m_segments.at(size_t(tag)) = segment;
        connect(segment, &QAbstractButton::clicked, this, [this, tag] { clickBtnPostion(tag); });
    }
    // Sets the look of the segments and sends no position. It has to follow the loop, because
    // setSegmentButton finds a button by its place in the filled array.
    changeSelectedPostion(2);
    m_btnReset = new MGHoverButton(m_view);
    m_btnReset->setButtonDisplayType(MGHoverButtonDisplayTypeLowGray);
    m_btnReset->setFocusPolicy(Qt::NoFocus);
    m_btnReset->setText(localized("Reset"));
    m_btnReset->setGeometry(kPaneWidth - 20 - 80, kPaneHeight - 8 - 26, 80, 26);
    // Fills the two labels, which were created empty. The item's own values replace these zeros in
    // resetSubtitleFont.
    setTransValue(0);
    setPostionValue(0);

    connect(m_pdbSubtitle, &QAbstractButton::clicked, this, &SubtitleViewController::clickSubtitleTrackBtn);
    connect(m_btnSearch, &QAbstractButton::clicked, this, &SubtitleViewController::clickSearchBtn);
    connect(m_btnFont, &QAbstractButton::clicked, this, &SubtitleViewController::clickChangedFontBtn);
    connect(m_btnColor, &QAbstractButton::clicked, this, &SubtitleViewController::clickChangedColorBtn);
    connect(m_btnInc, &QAbstractButton::clicked, this, &SubtitleViewController::clickIncFontSize);
    connect(m_btnRed, &QAbstractButton::clicked, this, &SubtitleViewController::clickRedFontSize);
    // textEdited reports the user's typing and not setText, so the code can rewrite the field
    // without coming back into controlTextDidChange.
    connect(m_txtFontSize, &QLineEdit::textEdited, this, &SubtitleViewController::controlTextDidChange);
    connect(m_txtFontSize, &QLineEdit::editingFinished, this, &SubtitleViewController::controlTextDidEndEditing);
    // The pane sets the sliders with their signals blocked: a value change is the user's.
    connect(m_sliderTrans, &QSlider::valueChanged, this, &SubtitleViewController::clickSubtitleTranSlider);
    connect(m_sliderPos, &QSlider::valueChanged, this, &SubtitleViewController::clickSubtitlePostionSlider);
    connect(m_btnReset, &QAbstractButton::clicked, this, &SubtitleViewController::clickReset);

    buildTrackWindow();
    // Comes last because it walks through the controls and segments made above.
    setUIEnabled(false);
}

void SubtitleViewController::buildTrackWindow()
{
    // The popup flag makes this a window of its own on the screen, while the parent still owns it:
    // it is deleted together with the view.
    m_trackWindow = new QWidget(m_view, Qt::Popup | Qt::FramelessWindowHint);
    m_trackWindow->setObjectName(QStringLiteral("subtitleTrackWindow"));
    m_trackWindow->setAutoFillBackground(true);
    QPalette colours = m_trackWindow->palette();
    colours.setColor(QPalette::Window, ThemeColor::popWinBackgroundColor().color());
    m_trackWindow->setPalette(colours);
    const int w = kTrackWindowWidth;

    auto* caption = makeCaption(m_trackWindow, localized("Subtitle"), 8, 4, 120);
    (void)caption;
    m_btnAdd = new MGHoverButton(m_trackWindow);
    m_btnAdd->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_btnAdd->setFocusPolicy(Qt::NoFocus);
    m_btnAdd->setText(localized("Add"));
    m_btnAdd->setGeometry(w - 64, 5, 56, 22);

    m_tableView = new CustomHighLightTableView(m_trackWindow);
    m_tableModel = new QStandardItemModel(0, 2, m_tableView);
    m_tableModel->setHorizontalHeaderLabels({QStringLiteral("check"), QStringLiteral("name")});
    m_tableView->setModel(m_tableModel);
    // Five rows are visible at once; a longer list scrolls.
    m_tableView->setGeometry(8, 32, w - 16, 5 * kTrackRowHeight);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setShowGrid(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setWordWrap(false);
    m_tableView->setTextElideMode(Qt::ElideRight);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setColumnWidth(0, 24);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(kTrackRowHeight);
    m_tableView->setHighlightColor(ThemeColor::popWinBackgroundColor());
    QPalette tableColours = m_tableView->palette();
    tableColours.setColor(QPalette::Base, ThemeColor::popWinBackgroundColor().color());
    tableColours.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    m_tableView->setPalette(tableColours);

    // QRect::bottom() is the last pixel row inside the table, so adding 8 leaves 7 free rows below
    // it.
    int y = m_tableView->geometry().bottom() + 8;
    m_ckbtnNoSubtitle = new MGCheckButton(m_trackWindow);
    m_ckbtnKeepAll = new MGCheckButton(m_trackWindow);
    // The boxes look like radio buttons, but nothing links them: selectNoSubtitle,
    // selectKeepAllSubtitle and refreshTableView each set both states themselves.
    for (MGCheckButton* box : {m_ckbtnNoSubtitle, m_ckbtnKeepAll}) {
        box->setCheckBoxStyle(MGCheckBoxStyleRadio);
        box->setTextColor(ThemeColor::commonTextColor());
        box->setFocusPolicy(Qt::NoFocus);
    }
    m_ckbtnNoSubtitle->setTitle(localized("No Subtitle"));
    m_ckbtnKeepAll->setTitle(localized("Keep all subtitle track(s)"));
    m_ckbtnNoSubtitle->setGeometry(8, y, w - 16, 20);
    y += 24;
    m_ckbtnKeepAll->setGeometry(8, y, w - 40, 20);
    m_btnKeepTips = makeTipButton(m_trackWindow);
    m_btnKeepTips->setGeometry(w - 28, y + 2, 16, 16);
    y += 26;
    m_lblEmbed = makeCaption(m_trackWindow, localized("Embed subtitle(s)"), 8, y, w - 40);
    // Narrows the caption to its text, as it was created with almost the window's width and would
    // otherwise lie under the tip button.
    m_lblEmbed->setFixedWidth(m_lblEmbed->fontMetrics().horizontalAdvance(m_lblEmbed->text()) + 2);
    m_btnEmbedTips = makeTipButton(m_trackWindow);
    // The tip sits just after the caption's text.
    m_btnEmbedTips->setGeometry(m_lblEmbed->x() + m_lblEmbed->fontMetrics().horizontalAdvance(m_lblEmbed->text()) + 8,
                                y + 4, 16, 16);
    // The full height is kept because a load with no subtitles shortens the window, and attaching
    // a file has to bring the full size back.
    m_trackWindowHeight = y + kRowHeight + 6;
    m_trackWindow->resize(w, m_trackWindowHeight);
    m_trackWindow->installEventFilter(this);

    connect(m_ckbtnNoSubtitle, &QAbstractButton::clicked, this, &SubtitleViewController::selectNoSubtitle);
    connect(m_ckbtnKeepAll, &QAbstractButton::clicked, this, &SubtitleViewController::selectKeepAllSubtitle);
    connect(m_btnAdd, &QAbstractButton::clicked, this, &SubtitleViewController::AddExternalSubtitle);
    connect(m_btnEmbedTips, &QAbstractButton::clicked, this, &SubtitleViewController::clickEmberTips);
    connect(m_btnKeepTips, &QAbstractButton::clicked, this, &SubtitleViewController::clickKeepTrackTips);
    // A selected row is the user's choice. Refilling the table also changes the selection, hence
    // the flag, and clearing it leaves no rows, so clearSelection in the two box handlers chooses
    // nothing.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_reloadingTable) {
            return;
        }
        const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
        if (!rows.isEmpty()) {
            tableViewSelectionDidChange(rows.first().row());
        }
    });
}

bool SubtitleViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_trackWindow && event->type() == QEvent::WindowDeactivate) {
        // A tip opened from the window is part of it.
        const QWidget* popup = QApplication::activePopupWidget();
        // With no popup active the user has gone elsewhere and the window closes. The event itself
        // is passed on in either case.
        if (!popup || (popup != m_trackWindow && popup != tipWindow())) {
            hiddenSubtitleTrackWindow();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asks the player each time, so handlers work on the item it holds now. The result is null without
// a player, which callers must check; the shared pointer keeps the item alive for the length of a
// handler.
std::shared_ptr<IM_MediaItem> SubtitleViewController::mediaItem() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

IM_EffectPlayer* SubtitleViewController::effectPlayer() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
}

// ---- the window's calls

void SubtitleViewController::initWhenWindowShow()
{
    // The assignment drops an earlier manager, so a second call starts with a fresh one. Loading
    // an item calls this itself when there is no manager.
    m_subtitleMgr = std::make_unique<LoadSubtitleManager>();
    m_subtitleMgr->setDelegate(this);
}

// Can be called repeatedly, and the destructor calls it once more. The delegate is taken away
// before the manager is destroyed, so that its end can't call back here. The snapshot is left
// alone.
void SubtitleViewController::clearWhenWindowClose()
{
    hiddenSubtitleTrackWindow();
    if (m_subtitleMgr) {
        m_subtitleMgr->setDelegate(nullptr);
        m_subtitleMgr.reset();
    }
}

// The argument is not used: the item comes from the player, which must already hold it when this
// is called.
void SubtitleViewController::loadFromMediaItem(const std::shared_ptr<IM_MediaItem>&)
{
    initExternalSubtitleFromMediaItem();
}

// Fills the whole pane from the player's item. The snapshot comes before everything that may alter
// the item; the ticks come after the two boxes are set, because reloadTable reads their state.
void SubtitleViewController::initExternalSubtitleFromMediaItem()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    if (!m_subtitleMgr) {
        initWhenWindowShow();
    }
    // A second load replaces the earlier snapshot, so "No" goes back to the latest load.
    m_snapshot = SubtitleState::of(*item);
    resetSubtitleFont();
    m_subtitleMgr->setSubTitleMenuWithMediaItemEx(item, m_pdbSubtitle);
    // A click on the choice button opens the track window, never the manager's menu.
    m_pdbSubtitle->setCmmenu(nullptr);
    // The manager may have listed the files found beside the source: they are part of the state
    // taken at entry, so "No" leaves them as they are now.
    m_snapshot->externalPaths = item->externalSubtitlePathArray();

    // An attached file allows styling at once. An embedded track must be chosen and exportable;
    // testing for -1 first keeps embeddedCanExport from being asked about no track.
    if (item->useExternalSubtitle()) {
        setUIEnabled(true);
    } else {
        setUIEnabled(item->indexOfSelectedSubtitle() != -1 &&
                     SubtitleTrackTable::embeddedCanExport(*item, item->indexOfSelectedSubtitle()));
    }
    m_ckbtnKeepAll->setEnabled(SubtitleTrackTable::keepAllAvailable(*item));

    // The title is settled by the last test that matches: none, then keep all, then an attached
    // file, then an embedded track. With embedded index 1 the title ends as description 1,
    // whatever was set before.
    m_ckbtnNoSubtitle->setState(item->isNoSubtitle() ? 1 : 0);
    if (item->isNoSubtitle()) {
        m_pdbSubtitle->setTitle(m_ckbtnNoSubtitle->title());
    }
    m_ckbtnKeepAll->setState(item->isKeepAllSubtitle() ? 1 : 0);
    if (item->isKeepAllSubtitle()) {
        m_pdbSubtitle->setTitle(m_ckbtnKeepAll->title());
    }
    if (item->externalSubtitlePathIndexInArray() >= 0 && !item->externalSubtitlePath().isEmpty()) {
        m_pdbSubtitle->setTitle(SubtitleTrackTable::nameWithoutExtension(item->externalSubtitlePath()));
    }
    if (item->indexOfSelectedSubtitle() >= 0) {
        m_pdbSubtitle->setTitle(item->subtitleDescriptions().value(item->indexOfSelectedSubtitle()));
    }
    // Nothing is chosen and neither box is set: the title says there is no subtitle, while the box
    // stays unticked.
    if (!item->isNoSubtitle() && !item->isKeepAllSubtitle() && item->externalSubtitlePathIndexInArray() < 0 &&
        item->indexOfSelectedSubtitle() < 0) {
        m_pdbSubtitle->setTitle(m_ckbtnNoSubtitle->title());
    }
    // The descriptions are only shown: each track keeps its language code for the output's tags.

    const bool none = item->subtitleDescriptions().isEmpty() && item->externalSubtitlePathArray().isEmpty();
    // Cutting the window at the top of the keep-all box hides that box and the embed caption,
    // which mean nothing without a subtitle. The table, "No Subtitle" and "Add" stay in view.
    const int shortened = m_ckbtnKeepAll->geometry().top();
    m_trackWindow->resize(kTrackWindowWidth, none ? shortened : m_trackWindowHeight);
    reloadTable();
    // Cleared last, so that nothing done while filling the pane counts as the user's change.
    m_isChanged = false;
}

void SubtitleViewController::resetExternalSubtitleToMediaItem()
{
    const auto item = mediaItem();
    // Without a snapshot, for example after an earlier call has used it up, the item is left
    // untouched.
    if (m_snapshot && item) {
        // The player shows the restored choice; the whole state then goes back over what the
        // player wrote, since it knows one chosen track only.
        if (IM_EffectPlayer* player = effectPlayer()) {
            if (m_snapshot->useExternal) {
                player->setExternalSubtitleIndex(m_snapshot->externalIndex);
            } else {
                player->setInternalSubtitleIndex(m_snapshot->indexOfSelectedSubtitle);
            }
        }
        m_snapshot->writeTo(*item);
        // Has to follow the write-back, so that a player that isn't running redraws with the
        // restored state. The pane's own widgets are not refreshed here.
        if (IM_EffectPlayer* player = effectPlayer()) {
            player->updateIfNotPlay();
        }
    }
    m_snapshot.reset();
    m_isChanged = false;
}

// Moves the mark of the box and nothing else; selectNoSubtitle is what changes the item and the
// player. 1 is ticked, 0 is not.
void SubtitleViewController::setIsNoSubtitle(int state)
{
    m_ckbtnNoSubtitle->setState(state);
}

int SubtitleViewController::getIsNoSubtitle() const
{
    return m_ckbtnNoSubtitle->state();
}

void SubtitleViewController::setIsKeepAllSubtitle(int state)
{
    m_ckbtnKeepAll->setState(state);
}

int SubtitleViewController::getIsIsKeepAllSubtitle() const
{
    return m_ckbtnKeepAll->state();
}

// ---- the track window

void SubtitleViewController::clickSubtitleTrackBtn()
{
    m_pdbSubtitle->setCmmenu(nullptr);
    // The popup is a top-level window, so it needs screen coordinates. The point (0, height) puts
    // its top left corner directly under the button.
    m_trackWindow->move(m_pdbSubtitle->mapToGlobal(QPoint(0, m_pdbSubtitle->height())));
    m_trackWindow->show();
    m_trackWindow->raise();
    m_trackWindow->activateWindow();
}

void SubtitleViewController::hiddenSubtitleTrackWindow()
{
    if (m_trackWindow && m_trackWindow->isVisible()) {
        m_trackWindow->hide();
    }
}

// Rebuilds all rows from the item and the two boxes, so callers update both first. The selection
// goes with the old rows, which lets a click on the same row count as a change again.
void SubtitleViewController::reloadTable()
{
    m_reloadingTable = true;
    m_tableModel->removeRows(0, m_tableModel->rowCount());
    const auto item = mediaItem();
    if (item) {
        const QStringList texts = SubtitleTrackTable::rowTexts(*item);
        // With either box set no row is ticked, whatever choiceRow would say about the item.
        const int ticked =
            m_ckbtnNoSubtitle->state() == 1 || m_ckbtnKeepAll->state() == 1 ? -1 : SubtitleTrackTable::choiceRow(*item);
        for (int row = 0; row < texts.size(); ++row) {
            auto* tick = new QStandardItem;
            // The user-checkable flag is left out: a click on the tick selects the row, and the
            // tick moves when the table is rebuilt.
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tick->setData(row == ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            auto* name = new QStandardItem(texts.at(row));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            name->setForeground(ThemeColor::commonTextColor().color());
            name->setToolTip(QString());
            m_tableModel->appendRow({tick, name});
        }
    }
    m_tableView->setColumnWidth(0, 24);
    // Lowered after the last row is in, as each change to the model up to here may touch the
    // selection.
    m_reloadingTable = false;
}

// Reads the tick from the table and not from the item, so it tells what the user sees; -1 when a
// box is set instead or nothing is chosen.
int SubtitleViewController::tickedRow() const
{
    for (int row = 0; row < m_tableModel->rowCount(); ++row) {
        if (m_tableModel->item(row, 0)->checkState() == Qt::Checked) {
            return row;
        }
    }
    return -1;
}

QStringList SubtitleViewController::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_tableModel->rowCount(); ++row) {
        texts << m_tableModel->item(row, 1)->text();
    }
    return texts;
}

void SubtitleViewController::tableViewSelectionDidChange(int row)
{
    if (row >= 0) {
        refreshTableView(row);
    }
}

// Makes a row the one choice. Item, boxes and title are all set before the player is told, and the
// table is rebuilt last from the result.
void SubtitleViewController::refreshTableView(int row)
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    const SubtitleTrackTable::Choice choice = SubtitleTrackTable::choiceForRow(*item, row);
    // A row that stands for neither an attached file nor an embedded track changes nothing.
    if (choice.external < 0 && choice.embedded < 0) {
        return;
    }
    // The two indexes exclude each other, and the flag has to agree with them. Choosing attached
    // file 1 leaves embedded -1, external 1 and the flag true; embedded track 0 leaves 0, -1 and
    // false.
    if (choice.external >= 0) {
        item->setIndexOfSelectedSubtitle(-1);
        item->setExternalSubtitlePathIndexInArray(choice.external);
        item->setUseExternalSubtitle(true);
        m_pdbSubtitle->setTitle(SubtitleTrackTable::nameWithoutExtension(item->externalSubtitlePath()));
    } else {
        item->setIndexOfSelectedSubtitle(choice.embedded);
        item->setExternalSubtitlePathIndexInArray(-1);
        item->setUseExternalSubtitle(false);
        m_pdbSubtitle->setTitle(item->subtitleDescriptions().value(choice.embedded));
    }
    // A single choice ends "keep all", so the marks on the separate tracks go as well as the
    // item's own flag.
    SubtitleTrackTable::clearKeepFlags(*item->mediaInfo());
    item->setIsNoSubtitle(false);
    item->setIsKeepAllSubtitle(false);
    m_ckbtnNoSubtitle->setState(0);
    m_ckbtnKeepAll->setState(0);
    loadSubTitleDidChange();
    reloadTable();
}

void SubtitleViewController::selectNoSubtitle()
{
    const auto item = mediaItem();
    if (!item) {
        // Without an item there is nothing to choose for, so the tick made by the click is taken
        // back.
        m_ckbtnNoSubtitle->setState(0);
        return;
    }
    m_ckbtnNoSubtitle->setState(1);
    m_ckbtnKeepAll->setState(0);
    m_pdbSubtitle->setTitle(localized("No Subtitle"));
    item->setIndexOfSelectedSubtitle(-1);
    item->setExternalSubtitlePathIndexInArray(-1);
    item->setUseExternalSubtitle(false);
    item->setIsNoSubtitle(true);
    item->setIsKeepAllSubtitle(false);
    SubtitleTrackTable::clearKeepFlags(*item->mediaInfo());
    loadSubTitleDidChange();
    // Set again because the player has had the item in between; the choice made here is what must
    // stand.
    item->setIsNoSubtitle(true);
    // The empty selection is ignored by the selection handler, so this doesn't choose a row.
    m_tableView->clearSelection();
    reloadTable();
}

void SubtitleViewController::selectKeepAllSubtitle()
{
    const auto item = mediaItem();
    if (!item) {
        m_ckbtnKeepAll->setState(0);
        return;
    }
    m_ckbtnNoSubtitle->setState(0);
    m_ckbtnKeepAll->setState(1);
    m_pdbSubtitle->setTitle(m_ckbtnKeepAll->title());
    // No single track is chosen, so the player is given -1 and the style controls are disabled.
    // What is kept is recorded in the flags on the media info, not in these indexes.
    item->setIndexOfSelectedSubtitle(-1);
    item->setExternalSubtitlePathIndexInArray(-1);
    item->setUseExternalSubtitle(false);
    item->setIsKeepAllSubtitle(true);
    SubtitleTrackTable::keepAllExportable(*item->mediaInfo());
    loadSubTitleDidChange();
    // The player marks an item without a chosen track as having no subtitle; every kept track
    // goes out.
    item->setIsNoSubtitle(false);
    item->setIsKeepAllSubtitle(true);
    m_tableView->clearSelection();
    reloadTable();
}

// Hands the item's choice to the player, then enables or disables the style controls and refills
// them. Callers write the choice to the item first. Without an item or a player it returns early,
// and m_isChanged stays as it was.
void SubtitleViewController::loadSubTitleDidChange()
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player) {
        return;
    }
    // The playback position is noted before the switch and sought again after it. A trimming
    // player counts in virtual time, so the reading and the seek must use the same clock.
    const bool trims = player->trimsPlayMode();
    const double time = trims ? player->virtualProgressTime() : player->realProgressTime();
    // For an item that isn't a plain file an embedded track is switched as a stream, and styling
    // is open to attached files alone.
    if (item->mediaType() != kMediaTypeFile) {
        if (item->useExternalSubtitle()) {
            player->setExternalSubtitleIndex(item->externalSubtitlePathIndexInArray());
        } else {
            player->changeSubtitleStream(item->indexOfSelectedSubtitle());
        }
        setUIEnabled(item->useExternalSubtitle());
    } else if (item->useExternalSubtitle()) {
        player->setExternalSubtitleIndex(item->externalSubtitlePathIndexInArray());
        setUIEnabled(SubtitleTrackTable::externalCanExport(*item, item->externalSubtitlePathIndexInArray()));
    } else {
        // An index of -1 goes to the player too, for none and for keep all. The test below then
        // stops before embeddedCanExport would be asked about it.
        player->setInternalSubtitleIndex(item->indexOfSelectedSubtitle());
        setUIEnabled(item->indexOfSelectedSubtitle() >= 0 &&
                     SubtitleTrackTable::embeddedCanExport(*item, item->indexOfSelectedSubtitle()));
    }
    if (trims) {
        player->seekVirtualPlayTime(time);
    } else {
        player->seekRealPlayTime(time);
    }
    resetSubtitleFont();
    m_isChanged = true;
}

// The message shows the file's name without its folder. Without a view an empty rectangle is
// passed as the place of the window.
void SubtitleViewController::loadSubTitleDidFail(const QString& path, const QString& reason)
{
    const QWidget* window = m_view ? m_view->window() : nullptr;
    MGMessageBox::warning(localized("The subtitle \"%1\" was not added.").arg(QFileInfo(path).fileName()), QString(),
                          reason, localized("OK"), QImage(), window ? window->frameGeometry() : QRect());
}

// ---- attaching files

void SubtitleViewController::AddExternalSubtitle()
{
    const auto item = mediaItem();
    if (!item || !m_subtitleMgr) {
        return;
    }
    // Remembers where the new entries will begin. With 2 before the dialog and 3 after, the loop
    // below looks at entry 2 alone and leaves the languages of older files as they are.
    const size_t entriesBefore = item->mediaInfo()->externalSubtitles.size();
    m_subtitleMgr->clickLoadSubtitleEx(nullptr);
    m_pdbSubtitle->setCmmenu(nullptr);
    // The dialog attaches a chosen file with its probe entry but no language; a file without a
    // language of its own takes the one its name gives.
    auto& entries = item->mediaInfo()->externalSubtitles;
    for (size_t i = entriesBefore; i < entries.size(); ++i) {
        if (entries[i].track.language.isEmpty()) {
            entries[i].track.language =
                SubtitleTrackTable::fittedLanguage(SubtitleTrackTable::languageFromFileName(entries[i].path));
        }
    }
    if (entries.size() > entriesBefore) {
        m_ckbtnKeepAll->setEnabled(SubtitleTrackTable::keepAllAvailable(*item));
        m_trackWindow->resize(kTrackWindowWidth, m_trackWindowHeight);
    }
    const QStringList& paths = item->externalSubtitlePathArray();
    // Paths and probe entries are taken to run in the same order, so the paths past the number of
    // entries are those still to be loaded. With 3 paths and 2 entries, mid(2) yields the third.
    const int known = int(entries.size());
    // Each path has its entry, so no loading is needed and the current attached file, if there is
    // one, becomes the choice.
    if (paths.size() <= known) {
        const int index = item->externalSubtitlePathIndexInArray();
        if (index >= 0) {
            const int row = SubtitleTrackTable::rowOfExternal(*item, index);
            // Selecting the row runs refreshTableView through the selection handler, so the item
            // and the player get the choice and the table is rebuilt before the scroll below.
            m_tableView->selectRow(row);
            m_tableView->scrollTo(m_tableModel->index(row, 0));
            m_pdbSubtitle->setTitle(SubtitleTrackTable::nameWithoutExtension(item->externalSubtitlePath()));
        }
        return;
    }
    MediaLoadQueue::Request request;
    request.files = paths.mid(known);
    request.fastLoadType = 1;
    request.owner = this;
    request.hasOwner = true;
    request.delegate = this;
    // Clears the request's number, so that the destructor doesn't withdraw one that has ended. The
    // loaded files themselves arrive in mediaLoaderDidEndLoad.
    request.completion = [this](const QVLoadingInfo&, bool refused) {
        m_loadRequest = 0;
        if (refused) {
            IM_Logger::share().logError("SubtitleViewController: the loader did not take the subtitle files");
        }
    };
    m_loadRequest = MediaLoadQueue::share().enqueue(std::move(request));
}

void SubtitleViewController::mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    // The failed paths are handed on together with the loaded items, so that appendLoadedSubtitles
    // can settle both in one pass.
    QStringList failed;
    for (const QVariant& entry : info.failedFiles) {
        failed << entry.toMap().value(kLoaderFailPathKey).toString();
    }
    const int added = SubtitleTrackTable::appendLoadedSubtitles(*item, info.loadedItems, failed);
    // With nothing added the earlier choice stands and the player isn't touched; the rows are read
    // again all the same.
    if (added <= 0) {
        reloadTable();
        return;
    }
    tagMediaInfo& record = *item->mediaInfo();
    // Of several added files the last becomes the choice. The path is kept as a string of its own
    // because it is needed again for the index and the title.
    const QString last = record.externalSubtitles.back().path;
    item->setIndexOfSelectedSubtitle(-1);
    // indexOf gives -1 for a path that isn't in the list, and the next line then leaves the
    // external flag off. With three paths and the last one new, the index is 2.
    item->setExternalSubtitlePathIndexInArray(int32_t(item->externalSubtitlePathArray().indexOf(last)));
    item->setUseExternalSubtitle(item->externalSubtitlePathIndexInArray() >= 0);
    item->setIsNoSubtitle(false);
    item->setIsKeepAllSubtitle(false);
    m_pdbSubtitle->setTitle(SubtitleTrackTable::nameWithoutExtension(last));
    m_ckbtnNoSubtitle->setState(0);
    m_ckbtnKeepAll->setState(0);
    SubtitleTrackTable::clearKeepFlags(record);
    m_ckbtnKeepAll->setEnabled(SubtitleTrackTable::keepAllAvailable(*item));
    // The window may have been shortened when the item had no subtitles; now the keep-all row has
    // to show.
    m_trackWindow->resize(kTrackWindowWidth, m_trackWindowHeight);
    // The new file is the choice: the player shows it and the style controls follow it.
    loadSubTitleDidChange();
    reloadTable();
}

// ---- search

void SubtitleViewController::clickSearchBtn()
{
    // The site comes from the user defaults. With none set, or one of blanks alone, a click leaves
    // a log line and opens nothing.
    const QString setting = UserDefaults::standard().stringForKey(kSubtitleSearchURLKey).trimmed();
    if (setting.isEmpty()) {
        IM_Logger::share().logInfo("%s: no subtitle search site is set (%s)", __func__,
                                   qUtf8Printable(kSubtitleSearchURLKey));
        return;
    }
    // Strict mode makes a malformed setting invalid instead of repairing it. QUrl stores the
    // scheme in lower case, so a setting with "HTTPS" in capitals passes the comparison below.
    const QUrl url(setting, QUrl::StrictMode);
    // Only a web page opens: the setting never runs a file or another scheme's handler.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        IM_Logger::share().logError("%s: the subtitle search address cannot be formed from the setting %s", __func__,
                                    qUtf8Printable(kSubtitleSearchURLKey));
        return;
    }
    QDesktopServices::openUrl(url);
}

// ---- font, colour, size

void SubtitleViewController::clickChangedFontBtn()
{
    const auto item = mediaItem();
    if (!item || !m_delegate) {
        return;
    }
    QFont font(item->externalSubtitleFontName());
    // QFont refuses a point size of zero or less, so the size is raised to at least 1.
    font.setPointSize(std::max(1, item->externalSubtitleFontSize()));
    // Each trait is tested by its own bit, so bold and italic can both be set on the font.
    font.setItalic((item->externalSubtitleFontStyle() & kSubtitleFontTraitItalic) != 0);
    font.setBold((item->externalSubtitleFontStyle() & kSubtitleFontTraitBold) != 0);
    m_delegate->showFontPanelWithFont(font, m_wellColor);
}

// Takes the font chosen in the panel. The player gets it first, and the name and style shown
// afterwards are read back from the item, so the fields tell what was stored and not what was
// asked for.
void SubtitleViewController::changeFont(const QFont& font)
{
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player) {
        return;
    }
    if (font.family().isEmpty()) {
        IM_Logger::share().logError("%s convertFont is nil, src select font:%s", __func__,
                                    qUtf8Printable(font.toString()));
        return;
    }
    QFont capped = font;
    // A font sized in pixels has a point size of -1; the item's present size then stands in.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(item->externalSubtitleFontSize());
    if (points > tagExternalSubtitle::kMaxFontSize) {
        capped.setPointSizeF(tagExternalSubtitle::kMaxFontSize);
        // The panel is given the capped font as well, so that it doesn't go on showing a size the
        // subtitle can't have.
        if (m_delegate) {
            m_delegate->setFontPanelFont(capped);
        }
    }
    player->setExternalSubtitleFont(capped);
    m_txtFont->setText(item->externalSubtitleFontName());
    // The size is cut to a whole number for the field: 17.6, when within the limit, shows as 17.
    m_txtFontSize->setText(QString::number(int(std::min<double>(points, tagExternalSubtitle::kMaxFontSize))));
    changeFontStyle(item->externalSubtitleFontStyle(), false);
    m_isChanged = true;
}

void SubtitleViewController::clickChangedColorBtn()
{
    if (m_delegate) {
        m_delegate->showColorPanelWithColor(m_wellColor);
    }
}

void SubtitleViewController::changeColor(const QColor& color)
{
    IM_EffectPlayer* player = effectPlayer();
    if (!color.isValid() || !player || !mediaItem()) {
        return;
    }
    // Brings a colour from another model, such as HSV, to RGB once, so the well and the player
    // receive the same value.
    const QColor rgb = color.toRgb();
    setWellColor(rgb);
    player->setExternalSubtitleFontColor(rgb);
    m_isChanged = true;
}

void SubtitleViewController::setWellColor(const QColor& color)
{
    // Kept apart from the palette because the font and colour panels are opened with it. The
    // palette's Window role shows on the well since buildView turned on its background filling.
    m_wellColor = color;
    QPalette palette = m_colorWell->palette();
    palette.setColor(QPalette::Window, color);
    m_colorWell->setPalette(palette);
}

// Shows the size and, with needSave, passes it to the player. It checks no range and doesn't set
// m_isChanged: both are left to the caller.
void SubtitleViewController::changeFontSize(int32_t size, bool needSave)
{
    m_txtFontSize->setText(QString::number(size));
    if (needSave) {
        if (IM_EffectPlayer* player = effectPlayer()) {
            player->setExternalSubtitleFontSize(size);
        }
    }
}

void SubtitleViewController::clickIncFontSize()
{
    if (const auto item = mediaItem()) {
        // Steps from the item's stored size and not from the field's text, so a number that was
        // typed but not taken has no effect. The strict comparison lets the last step land exactly
        // on the maximum.
        if (item->externalSubtitleFontSize() < tagExternalSubtitle::kMaxFontSize) {
            changeFontSize(item->externalSubtitleFontSize() + 1, true);
        }
        m_isChanged = true;
    }
}

void SubtitleViewController::clickRedFontSize()
{
    if (const auto item = mediaItem()) {
        // The lower bound works the same way: one above the minimum still steps down to it, and
        // the minimum itself stays.
        if (item->externalSubtitleFontSize() > tagExternalSubtitle::kMinFontSize) {
            changeFontSize(item->externalSubtitleFontSize() - 1, true);
        }
        m_isChanged = true;
    }
}

void SubtitleViewController::controlTextDidChange()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    bool number = false;
    // toInt fails on an empty field and on a number too large for an int, though the validator
    // lets both through; such text is left for controlTextDidEndEditing.
    const int value = m_txtFontSize->text().toInt(&number);
    // Too small a number is ignored and not corrected, as it may be half typed: with a minimum of
    // 8, the "1" of "12" must be allowed to stand until the "2" follows.
    if (!number || value < tagExternalSubtitle::kMinFontSize) {
        return;
    }
    if (value > tagExternalSubtitle::kMaxFontSize) {
        // Too large a number can't become valid by typing on, so the field is rewritten at once
        // and the player gets the same limit below.
        m_txtFontSize->setText(QString::number(tagExternalSubtitle::kMaxFontSize));
    }
    if (IM_EffectPlayer* player = effectPlayer()) {
        player->setExternalSubtitleFontSize(std::min(value, tagExternalSubtitle::kMaxFontSize));
    }
    m_isChanged = true;
}

void SubtitleViewController::controlTextDidEndEditing()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    bool number = false;
    const int value = m_txtFontSize->text().toInt(&number);
    // Editing is over, so text that isn't a size in range gives way to the item's size. An empty
    // field gets here too, because the validator accepts it.
    if (!number || value < tagExternalSubtitle::kMinFontSize || value > tagExternalSubtitle::kMaxFontSize) {
        m_txtFontSize->setText(QString::number(item->externalSubtitleFontSize()));
        return;
    }
    if (value == item->externalSubtitleFontSize()) {
        return; // already applied while typing
    }
    if (IM_EffectPlayer* player = effectPlayer()) {
        player->setExternalSubtitleFontSize(value);
    }
    m_isChanged = true;
}

QString SubtitleViewController::styleText(int32_t style)
{
    // Looks at the low 16 bits and compares them whole. Bold and italic together give "Bold
    // Italic"; bold with a further bit in that range matches none of the tests and reads
    // "Regular".
    const int32_t traits = style & 0xFFFF;
    if (traits == (kSubtitleFontTraitBold | kSubtitleFontTraitItalic)) {
        return localized("Bold Italic");
    }
    if (traits == kSubtitleFontTraitBold) {
        return localized("Bold");
    }
    if (traits == kSubtitleFontTraitItalic) {
        return localized("Italic");
    }
    return localized("Regular");
}

// Writes the field's text and no style: needSave does no more than mark the pane as changed.
void SubtitleViewController::changeFontStyle(int32_t style, bool needSave)
{
    m_txtFontStyle->setText(styleText(style));
    if (needSave) {
        m_isChanged = true;
    }
}

// ---- transparency and position

QString SubtitleViewController::sliderLabelText(const QString& caption, int value, int maximum)
{
    // A caption of "Transparency:" with 40 of 100 reads "Transparency: 40/100".
    return QStringLiteral("%1 %2/%3").arg(caption).arg(value).arg(maximum);
}

void SubtitleViewController::setTransValue(int value)
{
    {
        // Blocks valueChanged, which would otherwise run clickSubtitleTranSlider and send a value
        // that is merely being shown to the player as an edit.
        const QSignalBlocker blocker(m_sliderTrans);
        m_sliderTrans->setValue(value);
    }
    // Reads the value back from the slider, which clamps it to its range: asked for 130, both
    // slider and label show 100.
    m_lblTrans->setText(sliderLabelText(localized("Transparency:"), m_sliderTrans->value(), m_sliderTrans->maximum()));
}

void SubtitleViewController::setPostionValue(int value)
{
    {
        // Blocked for the same reason; here the handler would also mark the item as having a
        // custom position.
        const QSignalBlocker blocker(m_sliderPos);
        m_sliderPos->setValue(value);
    }
    m_lblPos->setText(sliderLabelText(localized("Position:"), m_sliderPos->value(), m_sliderPos->maximum()));
}

void SubtitleViewController::clickSubtitleTranSlider()
{
    // The slider already has this value; the call is for the label.
    setTransValue(m_sliderTrans->value());
    if (IM_EffectPlayer* player = effectPlayer()) {
        player->setExternalSubtitleTrans(m_sliderTrans->value());
        m_isChanged = true;
    }
}

void SubtitleViewController::clickSubtitlePostionSlider()
{
    setPostionValue(m_sliderPos->value());
    const auto item = mediaItem();
    IM_EffectPlayer* player = effectPlayer();
    if (!item || !player) {
        return;
    }
    item->setUseCustomSubPos(true);
    // The player takes a fraction: slider value 75 becomes 0.75. resetSubtitleFont does the
    // reverse.
    player->setExternalSubtitleVerticalPositionPercent(float(m_sliderPos->value()) / 100.0f);
    m_isChanged = true;
}

void SubtitleViewController::clickBtnPostion(int tag)
{
    static constexpr std::array<int, 3> kValues{0, 50, 100};
    if (tag < 0 || tag > 2) {
        return;
    }
    // setPostionValue blocks the slider's signal, so the handler is called by hand at the end to
    // carry the value to the player. Tag 1 moves the slider to 50 and the player to 0.5.
    setPostionValue(kValues.at(size_t(tag)));
    changeSelectedPostion(tag);
    clickSubtitlePostionSlider();
}

void SubtitleViewController::changeSelectedPostion(int tag)
{
    // All three are set each time, which clears the earlier mark without remembering it. A tag
    // outside 0 to 2 would leave none marked.
    for (int other = 0; other < 3; ++other) {
        setSegmentButton(m_segments.at(size_t(other)), other == tag);
    }
}

void SubtitleViewController::setSegmentButton(MGHoverButton* button, bool selected)
{
    // The first index is the segment, the second 0 for plain and 1 for selected: the selected
    // bottom segment uses "window-128_".
    static const std::array<std::array<QString, 2>, 3> kSlices{
        {{QStringLiteral("window-118_"), QStringLiteral("window-120_")},
         {QStringLiteral("window-183_"), QStringLiteral("window-278_")},
         {QStringLiteral("window-129_"), QStringLiteral("window-128_")}}};
    // The button's place in the array is its tag; a button that isn't a segment is left alone.
    const auto found = std::find(m_segments.begin(), m_segments.end(), button);
    if (found == m_segments.end()) {
        return;
    }
    const QString& slice = kSlices.at(size_t(found - m_segments.begin())).at(selected ? 1 : 0);
    button->setDrawMode(2);
    button->setImageName(QStringLiteral("window"));
    // One slice serves all four states, so hovering or pressing doesn't change the picture and the
    // selection alone decides it.
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    button->update();
}

// ---- reset, style controls

void SubtitleViewController::clickReset()
{
    if (const auto item = mediaItem()) {
        // No track is kept either: the item really carries no subtitle, whatever the boxes show.
        item->setIsKeepAllSubtitle(false);
        SubtitleTrackTable::clearKeepFlags(*item->mediaInfo());
    }
    if (m_subtitleMgr) {
        m_subtitleMgr->setNoSubTitleEx();
    }
    setTransValue(0);
    if (IM_EffectPlayer* player = effectPlayer()) {
        // The slider was set with its signal blocked, so the player has to be told separately.
        player->setExternalSubtitleTrans(0);
    }
    setPostionValue(kSliderMaximum);
    if (const auto item = mediaItem()) {
        item->setUseCustomSubPos(true);
    }
    if (IM_EffectPlayer* player = effectPlayer()) {
        // The position goes back through the player's own reset and not as a fraction; the slider
        // was moved to 100 above for show.
        player->resetExternelSubtitleYPosition();
    }
    m_isChanged = true;
}

// Copies the item's style into the controls and sends nothing back: the slider setters block their
// signals and the style text is set without saving.
void SubtitleViewController::resetSubtitleFont()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    m_txtFont->setText(item->externalSubtitleFontName());
    m_txtFontSize->setText(QString::number(item->externalSubtitleFontSize()));
    changeFontStyle(item->externalSubtitleFontStyle(), false);
    const QColor color = item->externalSubtitleColor();
    // The default colour is for the well alone; an item without a colour stays without one.
    setWellColor(color.isValid() ? color : kDefaultWellColor);
    // Rounded and not cut, because a fraction may fall just short of its step: 0.29 times 100
    // comes out slightly under 29 and would be cut to 28.
    setPostionValue(int(std::lround(item->externalSubtitleVerticalPosPercent() * 100.0)));
    setTransValue(item->externalSubtitleTrans());
}

// Switches the style controls as one group. The subtitle choice and the search button are left
// out, so another subtitle can be chosen while styling is closed.
void SubtitleViewController::setUIEnabled(bool enabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_txtFont, m_btnFont, m_btnColor, m_txtFontSize, m_btnInc, m_btnRed,
                                         m_txtFontStyle, m_sliderTrans, m_sliderPos, m_colorWell, m_btnReset}) {
        control->setEnabled(enabled);
    }
    for (MGHoverButton* segment : m_segments) {
        segment->setEnabled(enabled);
    }
}

bool SubtitleViewController::isUIEnabled() const
{
    // The font button can speak for the group because setUIEnabled switches all of its members
    // together.
    return m_btnFont->isEnabled();
}

// ---- tips

void SubtitleViewController::clickEmberTips()
{
    showTip(m_btnEmbedTips, localized("The subtitle will be printed on video."));
}

void SubtitleViewController::clickKeepTrackTips()
{
    showTip(m_btnKeepTips,
            localized("When choose mp4 or mov, all the subtitles will be saved for internal subtitles."));
}

// Null until the first tip has been shown. eventFilter compares the active popup with it, so that
// opening a tip doesn't close the track window.
QWidget* SubtitleViewController::tipWindow() const
{
    return m_tipViewCtrl ? m_tipViewCtrl->view() : nullptr;
}

void SubtitleViewController::showTip(QWidget* sender, const QString& text)
{
    // Made at the first tip and used again for later ones, with the sender and text given anew
    // each time.
    if (!m_tipViewCtrl) {
        m_tipViewCtrl = std::make_unique<TipsViewCtrl>();
    }
    m_tipViewCtrl->showTransientAbove(sender, text);
}
