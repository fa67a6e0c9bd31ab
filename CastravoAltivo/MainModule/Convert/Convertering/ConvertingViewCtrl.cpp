/*
 * Runs the on-screen list of media items to be converted: a one-column table whose cells are
 * empty, with a separate widget for each row laid over them. insertMediaFiles turns media items
 * into row objects in m_mediaNodeArray, and the table model, the selection and the widget
 * placement all read that one array by index. After a change to the array,
 * refreshConvertingTableview resets the model, puts the selection back and calls
 * tableViewWillDisplayCells, which places the widgets of the rows in sight. Engine messages come
 * in through a small relay object that can outlive the list, while outside work such as disk
 * queries goes through replaceable functions set by setServices.
 */
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/FormatSelector/EnCodecParamsManager.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/MediaInformation/IMediaInformationWindow.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/View/ConverterTableView.h"
#include "DataModule/Converter/View/MediaItemCell.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/MacOSXManager.h"
#include "Groundel/SliceAssistant.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrlDelegate.h"
#include "MainModule/Convert/Convertering/IMediaPlayerWindow.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Platform/AppPaths.h"
#include "Platform/FileNameLimit.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/ThumbnailCenter.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <optional>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kRowHeight = 112; // the row view's height
const QString kTipButtonSheet = QStringLiteral("TBFuctions");
// Usage events of the load path are only sent in the first week after an install or update.
constexpr qint64 kRecentBundleSeconds = 604800;

// Finds the device number and the free space of the volume a path lies on, or will lie on. An
// empty path stands for the home folder. The two system calls are independent: if one fails, its
// field keeps the default of ConvertVolumeSpace and the other is still filled in.
ConvertVolumeSpace statVolume(const QString& path)
{
    // The folder may not exist yet: its nearest existing parent is on the volume it will be on.
    QString existing = path.isEmpty() ? QDir::homePath() : path;
    // Climbs one folder at a time. With only /Users/a present, /Users/a/out/new goes to
    // /Users/a/out and then to /Users/a, where it stops. The test for the root ends the loop even
    // if nothing on the way exists.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/") && !existing.isEmpty()) {
        existing = QFileInfo(existing).absolutePath();
    }
    ConvertVolumeSpace space;
    const QByteArray local = QFile::encodeName(existing);
    struct stat st {};
    if (::stat(local.constData(), &st) == 0) {
        space.device = uint64_t(st.st_dev);
    }
    struct statvfs vfs {};
    if (::statvfs(local.constData(), &vfs) == 0) {
        space.freeMegabytes = double(vfs.f_bsize) * double(vfs.f_bavail) / 1024.0 / 1024.0;
    }
    return space;
}

} // namespace

// The list as the engine's delegate: the engine holds delegates weakly, so the list keeps this
// small object alive and clears it when the list goes.
class ConvertingViewCtrl::EngineRelay : public IM_ConvertTaskManagerDelegate, public IM_ConvertTaskDelegate {
public:
    // Raw and not owning. The constructor sets it and the destructor sets it back to null; every
    // callback below tests it, so a message that comes after the list has gone does nothing, even
    // if someone still holds the relay.
    ConvertingViewCtrl* list = nullptr;

    void mediaConvertMgrStartTask(IM_ConvertTaskManager&, IM_ConvertTask& task) override
    {
        if (list) {
            list->mediaConvertMgrStartTask(task);
        }
    }
    void mediaConvertMgrEndTask(IM_ConvertTaskManager&, IM_ConvertTask& task) override
    {
        if (list) {
            list->mediaConvertMgrEndTask(task);
        }
    }
    void mediaConvertMgrCanceledTask(IM_ConvertTaskManager&, IM_ConvertTask& task) override
    {
        if (list) {
            list->mediaConvertMgrCanceledTask(task);
        }
    }
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override
    {
        if (list) {
            list->mediaConvertMgrEndAllTasks();
        }
    }
    // The merged task's own messages.
    void mediaConvertStartTask(IM_ConvertTask& task) override
    {
        if (list) {
            list->mergedConvertStartTask(task);
        }
    }
    void mediaConvertProgressTask(IM_ConvertTask& task) override
    {
        if (list) {
            list->mergedConvertProgressTask(task);
        }
    }
    void mediaConvertFinishOneFile(IM_ConvertTask& task) override
    {
        if (list) {
            list->mergedConvertFinishOneFile(task);
        }
    }
    void mediaConvertEndTask(IM_ConvertTask& task) override
    {
        if (list) {
            list->mergedConvertEndTask(task);
        }
    }
};

// One column of empty values: the rows are widgets placed over the cells.
class ConvertingViewCtrl::TableModel : public QAbstractTableModel {
public:
    explicit TableModel(ConvertingViewCtrl* list) : QAbstractTableModel(list), m_list(list) {}
    // The count is read live from the list's array and the model keeps no copy, so each change to
    // the array has to be followed by reload(), or the view goes on with a stale number of rows. A
    // valid parent gives 0 because the table is flat: cells have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_list->rows().size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    // A reset makes the attached view forget its selection and current index. That is why
    // refreshConvertingTableview reads the selection before calling this and sets it again
    // afterwards.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    ConvertingViewCtrl* m_list;
};

// The order matters here. The relay points at the list before the engine gets it, the service
// functions are filled in before anything can call them, and the widgets exist before theme() and
// the first refresh use them.
ConvertingViewCtrl::ConvertingViewCtrl(QObject* parent)
    : QObject(parent), m_engineRelay(std::make_shared<EngineRelay>())
{
    m_engineRelay->list = this;
    m_revealFile = [](const QString& path) { CommonFunUI::showFileInFinder(path); };
    setServices({});
    setHandOffServices({});
    buildView();
    m_convertTaskManager = Velmora::createConvertTaskManager(m_engineRelay);
    createRightClickMenu();
    // The catalogue may still be loading at start: check the stored format once it is there, so
    // that the window does not wait for it.
    if (EncFormatMgr::sharedManagerIfMade()) {
        getDefaultFormatID();
    } else {
        // Until the catalogue is there, the stored number is taken unchecked, so rows added
        // meanwhile have a format ID to use. getDefaultFormatID replaces it later if the catalogue
        // does not know it.
        const QVariant stored = UserDefaults::standard().objectForKey(defaultFormatIDKey());
        m_defaultFormatID = stored.isValid() ? int32_t(stored.toLongLong()) : kDefaultConvertFormatID;
        // The list may be destroyed before the catalogue is ready, so the callbacks hold a
        // QPointer and test it. The hop to the main queue brings the member write and the signal
        // to the main thread, whichever thread the catalogue calls back on.
        QPointer<ConvertingViewCtrl> self(this);
        EncFormatMgr::whenSharedManagerMade([self](EncFormatMgr&) {
            MainQueue::async([self] {
                if (self) {
                    self->getDefaultFormatID();
                    emit self->defaultFormatKnown();
                }
            });
        });
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, CustomFormatItemDidRemoveNotification,
                       [this](const Notification& note) { formatCustomDidDelete(note.userInfo); });
    center.addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
    // Delete requests of other tables are theirs.
    center.addObserver(this, kDeleteNotification, NotificationCenter::objectRef(m_tableView),
                       [this](const Notification&) { deleteSelectItems(); });
    theme();
    refreshConvertingTableview();
}

// First cuts every path by which others could still call in: notifications, thumbnails, the
// loader, the engine relay, the player, and the table's and rows' delegate pointers. Only then are
// the widgets and the rows released, so that nothing calls back into a half-destroyed list.
ConvertingViewCtrl::~ConvertingViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    m_mediaLoader.reset();
    m_engineRelay->list = nullptr;
    // Going away must not make the player window.
    const auto& existing =
        m_handOffs.sharedPlayerWindowIfMade ? m_handOffs.sharedPlayerWindowIfMade : m_handOffs.sharedPlayerWindow;
    // The player window may by now be serving another delegate, so the pointer is cleared only
    // when it still names this list.
    if (IMediaPlayerWindow* player = existing ? existing() : nullptr; player && player->listDelegate() == this) {
        player->setListDelegate(nullptr);
    }
    m_tableView->setDelegate(nullptr);
    clearRightClickMenu();
    // Rows are shared pointers and may be held elsewhere after the array is cleared; without this
    // they would keep a dangling pointer to the list.
    for (const auto& row : m_mediaNodeArray) {
        row->setDelegate(nullptr);
    }
    // The table goes first with the row views it hosts, all at once; the rows follow without views.
    delete m_view;
    m_mediaNodeArray.clear();
}

// Hands out the same relay that the engine manager got, seen as a task delegate. A task holding it
// weakly depends on this list to keep it alive.
std::shared_ptr<IM_ConvertTaskDelegate> ConvertingViewCtrl::taskDelegate() const
{
    return m_engineRelay;
}

// Replaces the whole set and fills each empty function with its default, so callers such as
// allowMetadata() can call without testing. A function left out of a later call goes back to the
// default, not to the one set before.
void ConvertingViewCtrl::setServices(ConvertingListServices services)
{
    if (!services.createConvertTask) {
        services.createConvertTask = [](std::shared_ptr<IM_MediaItem> item, const QString& output,
                                        std::weak_ptr<IM_ConvertTaskDelegate> delegate) {
            return Velmora::createConvertTask(std::move(item), output, std::move(delegate), true);
        };
    }
    if (!services.volumeSpace) {
        services.volumeSpace = statVolume;
    }
    if (!services.enabledPowersave) {
        services.enabledPowersave = [](bool enable) { MacOSXManager::enabledPowersave(enable); };
    }
    if (!services.allowMetadata) {
        services.allowMetadata = [] { return true; };
    }
    if (!services.playFinishedSound) {
        services.playFinishedSound = [] {
            // One effect for the process, made on first use; it plays on Qt's audio thread.
            static QPointer<QSoundEffect> sound;
            // The effect is a child of the application object, which deletes it at exit. The
            // QPointer then reads null instead of dangling.
            if (!sound) {
                sound = new QSoundEffect(qApp);
                sound->setSource(QUrl::fromLocalFile(AppPaths::resourcesDir() + QLatin1Char('/') + kFinishedSoundFile));
            }
            sound->play();
        };
    }
    m_services = std::move(services);
}

// Builds the table, the panel for the empty list and the action buttons, and wires up the three
// events that call for placing row widgets again: scrolling, a change of selection, and a resize
// of the viewport, which comes through eventFilter.
void ConvertingViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ConvertingViewCtrl"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new ConverterTableView(m_view);
    m_model = new TableModel(this);
    m_tableView->setModel(m_model);
    m_cell = new MediaItemCell(this);
    m_tableView->setItemDelegate(m_cell);
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tableView->setDelegate(this);
    layout->addWidget(m_tableView);
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { tableViewWillDisplayCells(); });
    // setModel gives the view a new selection model, so this connection has to be made after it.
    // Setting another model later would leave the connection on the old selection model.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewWillDisplayCells(); });
    m_tableView->viewport()->installEventFilter(this);

    // Over the table's rows, so that drops on the empty-list panel go to the table.
    m_emptyView = new BackgroundView(m_tableView->viewport());
    m_imgvConverterIcon = new QLabel(m_emptyView);
    m_imgvConverterIcon->setAlignment(Qt::AlignCenter);
    m_lblConverterTip = new QLabel(m_emptyView);
    m_lblConverterTip2 = new QLabel(m_emptyView);
    m_lblConverterTip2->setText(localized("Add or Drag files here to start conversion."));
    m_lblConverterTip2->setAlignment(Qt::AlignCenter);
    m_btnConverterTip = new QPushButton(m_emptyView);
    m_btnConverterTip->setFlat(true);
    // The height of 120 matters beyond this line: layoutConvertTipBtn reads it back and keeps it,
    // changing only the width.
    m_btnConverterTip->setGeometry(0, 0, 400, 120);
    auto* emptyLayout = new QVBoxLayout(m_emptyView);
    emptyLayout->addStretch();
    emptyLayout->addWidget(m_imgvConverterIcon);
    emptyLayout->addWidget(m_btnConverterTip, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_lblConverterTip);
    emptyLayout->addWidget(m_lblConverterTip2);
    emptyLayout->addStretch();
    buildActionButtons();
}

// Draws the background stretched over the whole size and the foreground on top, centred at its own
// size. In a 400 by 120 button a foreground of 100 by 40 lands at (150, 40). An empty size gives a
// null image, and a foreground that is not found leaves just the background.
QImage ConvertingViewCtrl::combineImageWithBackground(const QString& background, const QString& foreground, QSize size)
{
    if (size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SliceAssistant::draw3PartImage(painter, QRectF(QPointF(), QSizeF(size)), background, kTipButtonSheet,
                                   QPainter::CompositionMode_SourceOver, 1.0, true);
    const QImage front = UIManager::sliceNamed(foreground, kTipButtonSheet);
    if (!front.isNull()) {
        // Measured in device-independent units, so an image with a pixel ratio of 2 is drawn at
        // half its pixel size and does not come out twice as large.
        const QSizeF own = front.deviceIndependentSize();
        painter.drawImage(QRectF(QPointF((size.width() - own.width()) / 2, (size.height() - own.height()) / 2), own),
                          front);
    }
    painter.end();
    return image;
}

// Sizes the button to the tip below it: at least 400 wide, otherwise the text's width plus 40, so
// a text of 500 gives 540. The pictures are composed for that exact size, so they have to be made
// again whenever the width or the theme changes.
void ConvertingViewCtrl::layoutConvertTipBtn()
{
    const QRect frame = m_btnConverterTip->geometry();
    const int width = std::max(400, m_lblConverterTip2->sizeHint().width() + 40);
    m_btnConverterTip->setFixedSize(width, frame.height());
    m_btnConverterTip->setGeometry(frame.center().x() - width / 2, frame.y(), width, frame.height());
    const QSize size = m_btnConverterTip->size();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(combineImageWithBackground(QStringLiteral("ZRK-icon-162_"),
                                                                 QStringLiteral("x753bx677f-copy-141"), size)),
                   QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(combineImageWithBackground(QStringLiteral("ZRK-icon-163_"),
                                                                 QStringLiteral("x753bx677f-copy-144"), size)),
                   QIcon::Active);
    m_btnConverterTip->setIcon(icon);
    m_btnConverterTip->setIconSize(size);
}

// Keeps the empty-list panel over the whole viewport and places the rows again at the new width.
// buildView installs the filter before it makes the panel, hence the separate test for it. The
// event is passed on, so the table still handles its own resize.
bool ConvertingViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tableView && watched == m_tableView->viewport() && event->type() == QEvent::Resize) {
        if (m_emptyView) {
            m_emptyView->setGeometry(m_tableView->viewport()->rect());
        }
        tableViewWillDisplayCells();
    }
    return QObject::eventFilter(watched, event);
}

// Sets colours and pictures again from the current theme. The constructor calls it once, and after
// that each theme change does; with no table yet there is nothing to colour.
void ConvertingViewCtrl::theme()
{
    if (!m_tableView) {
        return;
    }
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableView->setPalette(palette);
    layoutConvertTipBtn();
    m_imgvConverterIcon->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-92_"))));
    m_imgvConverterIcon->hide();
    themeActionButtons();
    for (QLabel* label : {m_lblConverterTip, m_lblConverterTip2}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
        label->setPalette(text);
    }
    m_tableView->viewport()->update();
}

// ---- rows

void ConvertingViewCtrl::addMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    // The largest unsigned value is past any row count, which insertMediaFiles reads as "append".
    insertMediaFiles(items, uint64_t(-1), false);
}

void ConvertingViewCtrl::insertMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items, int32_t index)
{
    // Widening to 64 signed bits first makes a negative index a huge unsigned one, so -1 appends,
    // as does an index at or past the end. An index of 0 puts the items at the top.
    insertMediaFiles(items, uint64_t(int64_t(index)), false);
}

namespace {

// The titles of the list while one call adds rows. Titles are only added during the call, so the
// first free number of a base never goes down: each search starts where the last one stopped.
class TitleIndex {
public:
    explicit TitleIndex(const QList<std::shared_ptr<MediaItemViewCtr>>& rows)
    {
        for (const auto& row : rows) {
            m_taken.insert(row->displayName());
        }
    }
    // A free title comes back unchanged, even if it ends in a number. With "a" and "a(1)" taken,
    // asking for "a" tries "a(1)", returns "a(2)" and remembers 3 as the next number to try.
    // Asking for "a(1)" also gives "a(2)", not "a(1)(1)", because the number is stripped first.
    // The result is not reserved: the caller has to pass it to add().
    QString unused(const QString& title)
    {
        if (!m_taken.contains(title)) {
            return title;
        }
        const QString base = ConvertingViewCtrl::baseOfNumberedTitle(title);
        int number = m_next.value(base, 1);
        QString candidate;
        do {
            candidate = QStringLiteral("%1(%2)").arg(base).arg(number++);
        } while (m_taken.contains(candidate));
        m_next.insert(base, number);
        return candidate;
    }
    void add(const QString& title) { m_taken.insert(title); }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_next;
};

// Goes by the modification time of the executable file. Six days are 518400 seconds and count as
// recent; exactly seven days are 604800 and do not. A time that cannot be read counts as not
// recent.
bool bundleIsRecent()
{
    const QDateTime modified = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return modified.isValid() && modified.secsTo(QDateTime::currentDateTime()) < kRecentBundleSeconds;
}

} // namespace

// Gives each item a unique file title, wraps it in a row and inserts the row, then refreshes the
// table once for the whole batch. An empty batch, or one whose first item is null, only refreshes;
// later null items are skipped. hasEdited marks the new rows as edited when they are first set up.
void ConvertingViewCtrl::insertMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items, uint64_t index,
                                          bool hasEdited)
{
    if (items.isEmpty() || !items.first()) {
        refreshConvertingTableview();
        return;
    }
    const uint64_t count = uint64_t(m_mediaNodeArray.size());
    // With three rows, index 1 puts the first item before the second row and the next item after
    // it, since position moves on with each insert. Index 3 or more appends.
    const bool append = index >= count;
    qsizetype position = append ? m_mediaNodeArray.size() : qsizetype(index);
    const bool deinterlaceToAll = UserDefaults::standard().boolForKey(kApplyDeinterlaceToAllKey);
    const bool recent = !m_strLoadType.isEmpty() && bundleIsRecent();
    TitleIndex titles(m_mediaNodeArray);
    for (const auto& item : items) {
        if (!item) {
            continue;
        }
        // The first row is looked up again for each item. On an empty list the first item
        // therefore keeps its own setting, and those after it in the same batch copy from it.
        if (deinterlaceToAll && !m_mediaNodeArray.isEmpty() && m_mediaNodeArray.first()->mediaItem()) {
            item->effect()->deinterlace = m_mediaNodeArray.first()->mediaItem()->effect()->deinterlace;
        }
        if (recent) {
            // Codes only: the output title is a file name and never goes to an outside service.
            QString label = QFileInfo(item->mediaPath()).suffix().toUpper();
            if (const auto program = item->programInfo()) {
                if (const auto* video = program->videoStreamInfos.itemAtIndex(0)) {
                    label += QLatin1Char('_') + FourCCToString(video->fourCC);
                }
                if (const auto* audio = program->audioStreamInfos.itemAtIndex(0)) {
                    label += QLatin1Char('_') + FourCCToString(audio->fourCC);
                }
            }
            sendCollect(QStringLiteral("ConvertFileCodeName"), label);
        }
        QString title = item->dstTitle();
        // Cleaned before the search for a free title, not after: "a:b" and "a/b" both become
        // "a-b", and the second must then be seen as taken and become "a-b(1)". mediaitemDidChange
        // refuses the same two characters in a typed name.
        title.replace(QLatin1Char(':'), QLatin1Char('-'));
        title.replace(QLatin1Char('/'), QLatin1Char('-'));
        item->setImage(MediaItemExtended::image(*item));
        title = titles.unused(title);
        item->setDstTitle(title);
        titles.add(title);

        // The row is made without its widget; what it shows is set up when the table first shows
        // it, or when anything else first asks it, in the order a row built at once would take.
        auto row = std::make_shared<MediaItemViewCtr>(item, MediaItemViewCtr::ViewLoading::OnFirstUse);
        row->setIsBurn(false);
        item->setValue(QStringLiteral("IsBurn"), false);
        row->setDelegate(this);
        const bool internal = MediaItemExtended::numberOfSubtitles(*item) > 0;
        const bool external = !item->externalSubtitlePathArray().isEmpty();
        if (internal || external) {
            sendCollect(QStringLiteral("LoadSubtitleType"), internal && external ? QStringLiteral("Both")
                                                            : internal           ? QStringLiteral("Internal")
                                                                                 : QStringLiteral("External"));
        }
        std::optional<QString> thumbnail;
        if (item->image().isNull() && !item->mediaPath().isEmpty()) {
            // One file can hold several programs, each with its own thumbnail, so for a non-zero
            // media type the program's ID is added to the path: program 3 of /m/a.ts is looked up
            // as "/m/a.ts_3". A thumbnail is looked up only for an item without an image.
            QString key = item->mediaPath();
            if (item->mediaType() != 0 && item->programInfo()) {
                key += QLatin1Char('_') + QString::number(item->programInfo()->ID);
            }
            if (const auto found = m_thumbnailDic.constFind(key); found != m_thumbnailDic.constEnd()) {
                thumbnail = found.value();
            }
        }
        // The values are captured now, so the row gets the default format, merge flag and
        // thumbnail that held when it was added, however late it is first shown. The list itself
        // is captured weakly, because the row may be set up after the list has gone.
        row->whenViewLoads([self = QPointer<ConvertingViewCtrl>(this), allow = allowMetadata(), merge = m_blMegerVideo,
                            formatID = m_defaultFormatID, hasEdited, thumbnail](MediaItemViewCtr& shown) {
            shown.setAllowMetadata(allow);
            shown.setMergerAll(merge);
            if (!shown.isInitSubtitle()) {
                shown.initSubtitleStreams();
            }
            if (self) {
                self->setConverterFormat(shown, formatID);
            }
            shown.setMergerAll(merge);
            if (hasEdited) {
                shown.setHasEdited();
            }
            if (thumbnail) {
                shown.setThunmbnailPath(*thumbnail);
                shown.mediaItem()->setThumbnailPath(shown.thunmbnailPath());
            }
        });
        m_mediaNodeArray.insert(position++, row);
        if (!m_strLoadType.isEmpty()) {
            sendLoadEvents(*row);
        }
    }
    // The rows are placed once, where the list ends up, so that rows scrolled past on the way are
    // not built for nothing.
    m_holdPlacing = true;
    refreshConvertingTableview();
    if (!m_mediaNodeArray.isEmpty()) {
        // Selects the last row of the list, wherever the new items went in, to match the scroll to
        // the bottom that follows.
        updateSelectedRow(int32_t(m_mediaNodeArray.size() - 1));
        m_tableView->scrollToBottom();
        m_tableView->setFocus();
    }
    // Has to be cleared before the call below, which returns at once while it is set. Refreshing,
    // selecting and scrolling above each asked for a placement too, and those requests were
    // dropped.
    m_holdPlacing = false;
    tableViewWillDisplayCells();
}

void ConvertingViewCtrl::sendLoadEvents(const MediaItemViewCtr& row)
{
    // Reads sourceItem(), so that reporting can go on for a row whose widget is not made yet. For
    // a load type "File" and a video /m/a.MP4 the label starts "File_V_mp4", followed by the size
    // class and "_S"; the path and the title are not part of it.
    const auto& item = row.sourceItem();
    const bool dvd = m_strLoadType == QLatin1String("DVD");
    QString label = m_strLoadType;
    label +=
        item->mediaInfo()->videoStreamCount > 0 || item->hasVideo() ? QStringLiteral("_V_") : QStringLiteral("_A_");
    label += dvd ? QStringLiteral("_D_DVD") : QFileInfo(item->mediaPath()).suffix().toLower();
    const QString sized = dvd ? QFileInfo(item->mediaPath()).absolutePath() : item->mediaPath();
    label += sizeClassLabel(double(QFileInfo(sized).size()) / 1048576.0) + QStringLiteral("_S");
    sendCollect(QStringLiteral("LoadTypeState"), label);
    if (const auto program = item->programInfo(); program && program->audioStreamInfos.count() > 0) {
        sendCollect(QStringLiteral("LoadAudioType"), QString::number(program->audioStreamInfos.count()));
    }
}

void ConvertingViewCtrl::sendCollect(const QString& action, const QString& label) const
{
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(QStringLiteral("Convert"), action,
                                                                                label, QString());
}

// An index out of range, -1 included, gives null, so the result of indexOfRow can be passed
// straight in, as sharedRow does.
std::shared_ptr<MediaItemViewCtr> ConvertingViewCtrl::rowAt(int64_t index) const
{
    return index >= 0 && index < m_mediaNodeArray.size() ? m_mediaNodeArray.at(qsizetype(index)) : nullptr;
}

// Compares addresses and does not read through the pointer given; a row that is not in the list,
// or null, gives -1.
int64_t ConvertingViewCtrl::indexOfRow(const MediaItemViewCtr* row) const
{
    for (qsizetype i = 0; i < m_mediaNodeArray.size(); ++i) {
        if (m_mediaNodeArray.at(i).get() == row) {
            return i;
        }
    }
    return -1;
}

// Turns the raw pointer a row passes in its callbacks into an owning one, so the row survives its
// own removal from the array while the caller works on it.
std::shared_ptr<MediaItemViewCtr> ConvertingViewCtrl::sharedRow(const MediaItemViewCtr* row) const
{
    return rowAt(indexOfRow(row));
}

// Asks for viewIfLoaded() so that the search does not build widgets for rows that were never
// shown.
std::shared_ptr<MediaItemViewCtr> ConvertingViewCtrl::findMediaItemByView(const QWidget* view) const
{
    if (!view) {
        return nullptr; // rows not shown yet have none
    }
    for (const auto& row : m_mediaNodeArray) {
        if (row->viewIfLoaded() == view) {
            return row;
        }
    }
    return nullptr;
}

QWidget* ConvertingViewCtrl::tableViewItemViewOfIndex(int64_t index) const
{
    const auto row = rowAt(index);
    // Unlike findMediaItemByView, this asks for view(), so a row not shown yet gets its widget
    // built here.
    return row ? row->view() : nullptr;
}

void ConvertingViewCtrl::refreshConvertingTableview()
{
    // Saved because the reset clears it. It is restored by position, not by row: if row 1 was
    // removed while rows 1 and 3 were selected, positions 1 and 3 are selected again, now holding
    // what were rows 2 and 4. Code that removes rows must set the selection itself afterwards, as
    // mediaItemDidDelete does.
    const QList<int64_t> selected = selectedRowIndexes();
    m_model->reload();
    selectRows(selected);
    if (m_mediaNodeArray.isEmpty()) {
        m_emptyView->setGeometry(m_tableView->viewport()->rect());
        m_emptyView->show();
        m_emptyView->raise();
    } else {
        m_emptyView->hide();
    }
    tableViewWillDisplayCells();
}

void ConvertingViewCtrl::tableViewWillDisplayCells()
{
    if (!m_tableView || m_holdPlacing) {
        return;
    }
    // Only the rows on screen are touched: rows are of one height, so they are a range.
    const qsizetype count = m_mediaNodeArray.size();
    // Rows are found from the top and bottom edge of the viewport. Scrolled to the top, a viewport
    // 500 high has its bottom edge at 499, inside row 4 (448 to 559), so rows 0 to 4 are handled.
    const QRect visible = m_tableView->viewport()->rect();
    int first = m_tableView->rowAt(visible.top());
    int last = m_tableView->rowAt(visible.bottom());
    // rowAt gives -1 where no row lies. Two rows in a tall viewport leave the bottom edge below
    // them, so last becomes 1. With no rows first stays -1, the loop is skipped, and the widgets
    // placed earlier are still hidden below.
    if (first < 0) {
        first = count > 0 ? 0 : -1;
    }
    if (last < 0) {
        last = int(count) - 1;
    }
    QList<QPointer<QWidget>> placed;
    for (int i = std::max(first, 0); first >= 0 && i <= last && i < count; ++i) {
        const auto& row = m_mediaNodeArray.at(i);
        QWidget* view = row->view();
        const QRect cell = m_tableView->visualRect(m_model->index(i, 0));
        if (!view || !cell.isValid() || !cell.intersects(visible)) {
            continue;
        }
        row->setIsSelected(m_tableView->selectionModel()->isRowSelected(i, {}));
        // Tells the row its place in the list: 3 when it is the sole row, 0 for the first, 2 for
        // the last, 1 for those between. Four rows get 0, 1, 1, 2. Adding or removing a row can
        // change its neighbours' values, so they are set on each pass.
        row->setMediaItemType(count == 1 ? 3 : i == 0 ? 0 : i == count - 1 ? 2 : 1);
        m_cell->setCustomViewCtr(row.get(), m_tableView);
        // As wide as the list (the row's own minimum when the list is narrower).
        view->setGeometry(cell.x(), cell.y(), std::max(visible.width() - cell.x(), view->minimumWidth()),
                          cell.height());
        view->show();
        placed << view;
    }
    // Only widgets placed last time and not this time need hiding: scrolling from rows 0 to 4 down
    // to rows 2 to 6 hides those of 0 and 1. The entries are QPointers because a widget may have
    // been deleted between two passes.
    for (const QPointer<QWidget>& view : std::as_const(m_placedViews)) {
        if (view && !placed.contains(view)) {
            view->hide();
        }
    }
    m_placedViews = placed;
    // The cell paints backgrounds only; each row hears its selection above.
    m_cell->setCustomViewCtr(nullptr, nullptr);
}

// Copies the first row's deinterlace setting to the given items while the "apply to all"
// preference is on. With an empty list there is nothing to copy from and the items stay as they
// are.
void ConvertingViewCtrl::checkApplyDeinterlaceToAll(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    if (!UserDefaults::standard().boolForKey(kApplyDeinterlaceToAllKey) || m_mediaNodeArray.isEmpty()) {
        return;
    }
    const auto first = m_mediaNodeArray.first()->mediaItem();
    for (const auto& item : items) {
        if (item && first) {
            item->effect()->deinterlace = first->effect()->deinterlace;
        }
    }
}

// ---- titles

QString ConvertingViewCtrl::baseOfNumberedTitle(const QString& title)
{
    // Only a last pair of brackets holding plain digits is cut off: "clip(12)" gives "clip",
    // "a(1)(2)" gives "a(1)", and "clip(x)" stays whole. "clip()" also gives "clip". A title such
    // as "(3)" is kept, since cutting it would leave an empty base.
    const qsizetype open = title.lastIndexOf(QLatin1Char('('));
    if (open <= 0 || !title.endsWith(QLatin1Char(')'))) {
        return title;
    }
    const QStringView inside = QStringView(title).mid(open + 1, title.size() - open - 2);
    for (const QChar c : inside) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return title;
        }
    }
    return title.left(open);
}

bool ConvertingViewCtrl::existsOutputFileTitle(const QString& title, const MediaItemViewCtr* ignoring) const
{
    // The ignored row is the one being renamed; without that, confirming an unchanged name would
    // clash with itself.
    for (const auto& row : m_mediaNodeArray) {
        if (row.get() != ignoring && row->displayName() == title) {
            return true;
        }
    }
    return false;
}

QString ConvertingViewCtrl::getUnUsedTitle(const QString& title) const
{
    return getUnUsedTitle(title, nullptr);
}

QString ConvertingViewCtrl::getUnUsedTitle(const QString& title, const MediaItemViewCtr* ignoring) const
{
    // Builds the index for this one search, leaving out the ignored row. The title found is not
    // reserved, so two calls without a rename between them give the same answer.
    QList<std::shared_ptr<MediaItemViewCtr>> others;
    for (const auto& row : m_mediaNodeArray) {
        if (row.get() != ignoring) {
            others << row;
        }
    }
    return TitleIndex(others).unused(title);
}

bool ConvertingViewCtrl::mediaitemShouldChange(MediaItemViewCtr*)
{
    // Refuses a change while the flag set by setIsConvertingOrBurn is on.
    return !m_isConvertAllRuning;
}

// Checks a new title and takes it over, returning true only if the row now has it. Blank names are
// turned down silently; forbidden characters and duplicates show a warning first.
bool ConvertingViewCtrl::mediaitemDidChange(MediaItemViewCtr* row, const QString& offeredName)
{
    if (!row || offeredName.trimmed().isEmpty()) {
        return false;
    }
    // The title becomes a file name: a longer one (a 1 MB tag title) is cut to what the file
    // system takes, so the row shows the name the output gets.
    const QString displayName =
        row->mediaItem() ? FileNameLimit::fittedTitle(offeredName, QFileInfo(row->mediaItem()->dstName()).suffix())
                         : offeredName;
    if (displayName.contains(QLatin1Char(':')) || displayName.contains(QLatin1Char('/'))) {
        MGMessageBox::warning(localized("Warning: Invalid characters in file name! \":\" \"/\"are not allowed!"),
                              QString(), QString(), localized("OK"), QImage(), listWindowFrame());
        return false;
    }
    // Tested on the fitted name, not the offered one: two long names that differ only near the end
    // can be cut to the same title.
    if (existsOutputFileTitle(displayName, row)) {
        MGMessageBox::warning(localized("This output title has already been used!"), QString(), QString(),
                              localized("OK"), QImage(), listWindowFrame());
        return false;
    }
    row->setDisplayName(displayName);
    mediaItemWillResetWhenFinish(row);
    refreshConvertingTableview();
    return true;
}

void ConvertingViewCtrl::mediaItemWillResetWhenFinish(MediaItemViewCtr* row)
{
    // The order of the tests matters: the task is deleted only for a finished row, and the status
    // goes back to ready only if that deletion reports success. A row in any other state is left
    // alone, so a rename does not disturb its task.
    if (row && row->isFinished() && deleteConvertTaskWithItem(*row)) {
        row->setConverterStatus(ConverterStatusReady);
    }
}

// ---- default format

QString ConvertingViewCtrl::defaultFormatIDKey()
{
    // The key belongs to the codec parameters manager, so the list and that manager share one
    // stored value.
    return EnCodecParamsManager::lastUsedFormatIDKey();
}

// Reads the stored ID and falls back to the built-in default if nothing is stored, the catalogue
// is not available, or it has no such format. The fallback goes into m_defaultFormatID only; the
// stored preference is not overwritten.
int32_t ConvertingViewCtrl::getDefaultFormatID()
{
    const QVariant stored = UserDefaults::standard().objectForKey(defaultFormatIDKey());
    int32_t formatID = stored.isValid() ? int32_t(stored.toLongLong()) : kDefaultConvertFormatID;
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    if (!formats || !formats->formatItemForID(formatID)) {
        formatID = kDefaultConvertFormatID;
    }
    m_defaultFormatID = formatID;
    return formatID;
}

// What comes back is the title of the format, and it is empty if the format cannot be found. The
// call also refreshes m_defaultFormatID on the way.
QString ConvertingViewCtrl::getDefaultFormatExt()
{
    const int32_t formatID = getDefaultFormatID();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    const auto format = formats ? formats->formatItemForID(formatID) : nullptr;
    return format ? format->title() : QString();
}

// Both the member and the preference are updated before the notification goes out, so an observer
// that asks for the default gets the new one. Rows already in the list are not touched here; rows
// added afterwards start with the new format.
void ConvertingViewCtrl::saveDefaultFormatID(int32_t formatID)
{
    m_defaultFormatID = formatID;
    UserDefaults::standard().setInteger(formatID, defaultFormatIDKey());
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    const auto format = formats ? formats->formatItemForID(formatID) : nullptr;
    NotificationCenter::defaultCenter().postNotification(kConvertAllFormatChangedNotification,
                                                         format ? format->title() : QString());
}

// ---- removal and selection

void ConvertingViewCtrl::deleteTaskWithItem(const std::shared_ptr<MediaItemViewCtr>& row)
{
    // A row that is not in the list is ignored. Otherwise its task and action buttons go first,
    // while the row is still in the array, and the array entry goes last, just before the refresh.
    const int64_t index = indexOfRow(row.get());
    if (index < 0) {
        return;
    }
    deleteConvertTaskWithItem(*row);
    if (QWidget* view = row->viewIfLoaded()) {
        removeActionButtons(view);
    }
    // Keeps the play index on the same row: with row 5 playing, removing row 2 moves it to 4, and
    // removing row 7 leaves it. Removing the playing row itself steps back by one, so from row 0
    // it becomes -1, for which rowAt gives no row.
    if (index < m_playIndex) {
        --m_playIndex;
    } else if (index == m_playIndex) {
        m_playIndex = index - 1;
    }
    if (QWidget* view = row->viewIfLoaded()) {
        // Taken out of the table so that the table, which deletes its child widgets, no longer
        // governs this one; the row may still be held by someone else.
        view->hide();
        view->setParent(nullptr);
    }
    row->setDelegate(nullptr);
    m_mediaNodeArray.removeAt(qsizetype(index));
    refreshConvertingTableview();
}

void ConvertingViewCtrl::mediaItemDidDelete(MediaItemViewCtr* rawRow)
{
    // Held until the end, so nothing below reads a row already freed.
    const auto row = sharedRow(rawRow);
    if (!row) {
        return;
    }
    IM_Logger::share().logInfo("%s Enter mediaItem:%s", __func__,
                               qUtf8Printable(row->mediaItem() ? row->mediaItem()->mediaPath() : QString()));
    const int64_t index = indexOfRow(row.get());
    // Kept as rows, not as numbers, because the removal shifts everything below it. With rows 1
    // and 3 selected and row 1 removed, the other one is found again at position 2, and the
    // selection the refresh restored by position is replaced.
    QList<std::shared_ptr<MediaItemViewCtr>> others;
    for (const int64_t selected : selectedRowIndexes()) {
        if (selected != index) {
            others << rowAt(selected);
        }
    }
    deleteTaskWithItem(row);
    if (others.isEmpty()) {
        // With nothing else selected, the row that moved up into the gap is selected, or the new
        // last row if the bottom one was removed.
        updateSelectedRow(int32_t(index));
        refreshConvertingTableview();
        IM_Logger::share().logInfo("%s Leave 1", __func__);
        return;
    }
    QList<int64_t> indexes;
    for (const auto& other : others) {
        indexes << indexOfRow(other.get());
    }
    selectRows(indexes);
    refreshConvertingTableview();
    IM_Logger::share().logInfo("%s Leave 2", __func__);
}

// Brings the index into range: with three rows, 3 selects row 2 and -1 selects row 0. The empty
// list has to return first, since clamping needs a lower bound that does not exceed the upper one.
void ConvertingViewCtrl::updateSelectedRow(int32_t index)
{
    if (m_mediaNodeArray.isEmpty()) {
        return;
    }
    const int64_t last = m_mediaNodeArray.size() - 1;
    selectRows({std::clamp<int64_t>(index, 0, last)});
}

QList<int64_t> ConvertingViewCtrl::selectedRowIndexes() const
{
    QList<int64_t> indexes;
    if (!m_tableView || !m_tableView->selectionModel()) {
        return indexes;
    }
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows()) {
        indexes << index.row();
    }
    // The selection model does not promise list order. Sorting lets callers work from top to
    // bottom and treat the last entry as the lowest selected row, as selectedRow does.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Replaces the selection, so an empty list of indexes clears it. Indexes out of range are skipped,
// which lets refreshConvertingTableview pass on positions that no longer exist after a removal.
void ConvertingViewCtrl::selectRows(const QList<int64_t>& indexes)
{
    QItemSelection selection;
    for (const int64_t index : indexes) {
        if (index >= 0 && index < m_mediaNodeArray.size()) {
            const QModelIndex cell = m_model->index(int(index), 0);
            selection.select(cell, cell);
        }
    }
    m_tableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!indexes.isEmpty()) {
        // Moves the current index without touching the selection just made. selectedRow prefers
        // the current row, so the last index given here is the one it returns.
        m_tableView->selectionModel()->setCurrentIndex(m_model->index(int(indexes.last()), 0),
                                                       QItemSelectionModel::NoUpdate);
    }
}

std::shared_ptr<MediaItemViewCtr> ConvertingViewCtrl::selectedRow() const
{
    if (!m_tableView->selectionModel()->hasSelection()) {
        return nullptr;
    }
    // With several selected, the one selected last (the current one when it is selected).
    const QModelIndex current = m_tableView->selectionModel()->currentIndex();
    if (current.isValid() && m_tableView->selectionModel()->isRowSelected(current.row(), {})) {
        return rowAt(current.row());
    }
    // Reached when the current row is not itself selected, for instance after it was deselected;
    // the lowest selected row is used instead.
    const QList<int64_t> indexes = selectedRowIndexes();
    return indexes.isEmpty() ? nullptr : rowAt(indexes.last());
}

QList<std::shared_ptr<MediaItemViewCtr>> ConvertingViewCtrl::selectedRows() const
{
    QList<std::shared_ptr<MediaItemViewCtr>> rows;
    for (const int64_t index : selectedRowIndexes()) {
        if (auto row = rowAt(index)) {
            rows << row;
        }
    }
    return rows;
}

QRect ConvertingViewCtrl::listWindowFrame() const
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    // An empty rectangle means there is no visible window to place a message box against.
    return window && window->isVisible() ? window->frameGeometry() : QRect();
}

// ---- queries and broadcasts

bool ConvertingViewCtrl::isHasTask() const
{
    // Paused rows count as well as running ones, so a paused conversion holds back the notice in
    // checkAndSendTasksHaveFinished.
    for (const auto& row : m_mediaNodeArray) {
        if (row->isRunning() || row->isPaused()) {
            return true;
        }
    }
    return false;
}

// Posts the notice for scheduled work once no row is running or paused, which includes an empty
// list. It keeps no record of earlier notices, so each call in that state posts again.
void ConvertingViewCtrl::checkAndSendTasksHaveFinished()
{
    if (isHasTask()) {
        return;
    }
    IM_Logger::share().logInfo("postNotificationName:TimeForScheduledTask");
    NotificationCenter::defaultCenter().postNotification(kTimeForScheduledTask);
}

bool ConvertingViewCtrl::isHaveDiscDVDItem() const
{
    for (const auto& row : m_mediaNodeArray) {
        const auto item = row->mediaItem();
        // Recognises a disc by the type of its file information, not by its path or extension.
        // Missing information gives a null cast and the row is passed over.
        if (item && dynamic_cast<const QVIFOFileInfo*>(item->mediaFileInfo().get())) {
            return true;
        }
    }
    return false;
}

bool ConvertingViewCtrl::isSamePathAsSource() const
{
    // The same reading as the output folder's rule.
    return UserDefaults::standard().boolForKey(kConvertSameAsSourceKey);
}

bool ConvertingViewCtrl::allowMetadata() const
{
    return m_services.allowMetadata();
}

// Remembers the flag for rows added later, which insertMediaFiles gives it, and applies it to the
// rows already there. setMediaListMergerAll alone changes the present rows and leaves the
// remembered flag as it was.
void ConvertingViewCtrl::setMergerAll(bool merge)
{
    m_blMegerVideo = merge;
    setMediaListMergerAll(merge);
}

void ConvertingViewCtrl::setMediaListMergerAll(bool merge)
{
    for (const auto& row : m_mediaNodeArray) {
        row->setMergerAll(merge);
    }
    tableViewWillDisplayCells();
}

// Sets the flag that mediaitemShouldChange reads, then tells each row, so that the list and its
// rows agree on whether a run is going on.
void ConvertingViewCtrl::setIsConvertingOrBurn(bool running)
{
    IM_Logger::share().logInfo("isConvertingOrBurn == %d", int(running));
    m_isConvertAllRuning = running;
    for (const auto& row : m_mediaNodeArray) {
        row->setIsConvertOrBurn(running);
    }
}

void ConvertingViewCtrl::dataCollectConvertCount()
{
    sendCollect(QStringLiteral("ConvertFileCount"), QString::number(m_nConvertCount));
}
