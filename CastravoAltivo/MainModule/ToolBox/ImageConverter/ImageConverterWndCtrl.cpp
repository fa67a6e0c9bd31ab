/*
 * Builds and runs the window that collects pictures, sets how they are written and starts their
 * conversion. m_imgItems is the list behind it all: code that changes its membership ends in
 * setContents, which hands it to the grid and brings the buttons in line, and grid indexes are
 * used directly as positions in it. Commands from the grid return through the collection view
 * callbacks. Questions, folder choice, reveal and the settings dialog go through replaceable
 * functions, which the constructor sets before it builds the widgets.
 */
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/FileManagerReveal.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageAttributeWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterConstants.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"
#include "MainModule/ToolBox/ImageConverter/ImagePreviewWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/PhotoEditWindowCtl.h"
#include "MainModule/ToolBox/ImageConverter/QualitySettingWndCtrl.h"
#include "Platform/UserDefaults.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QUrl>

namespace {

// The type families the output list keeps.
const QStringList kKeptFamilies = {QStringLiteral("png"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
                                   QStringLiteral("tiff"), QStringLiteral("bmp"),  QStringLiteral("photoshop"),
                                   QStringLiteral("pdf")};

MGHoverButton* textButton(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* button = new MGHoverButton(parent);
    button->setText(text);
    button->setGeometry(geometry);
    return button;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* lbl = new QLabel(text, parent);
    lbl->setGeometry(geometry);
    QPalette palette = lbl->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
    lbl->setPalette(palette);
    return lbl;
}

} // namespace

// A null `manager` selects the shared one. The setup calls at the end depend on their order:
// buildWindow creates the boxes that the two setup methods fill, and setContents then shows the
// state of the empty list.
ImageConverterWndCtrl::ImageConverterWndCtrl(QWidget* parent, ImageConverterManager* manager)
    : QDialog(parent), m_manager(manager ? manager : &ImageConverterManager::sharedManager())
{
    // Holds until the first pictures arrive; addImageItems then replaces it with the options of
    // the first one.
    m_convertOpts = {{kCGImageDestinationLossyCompressionQuality, 1.0}};
    m_question = [](QWidget* window, const QString& text) {
        return MGMessageBox::questionTitleDefaultButton(text, QString(), QStringLiteral("Yes"), QStringLiteral("No"),
                                                        QImage(), window->frameGeometry());
    };
    m_warning = [](QWidget* window, const QString& text) {
        MGMessageBox::warning(text, QString(), QString(), QStringLiteral("OK"), QImage(), window->frameGeometry());
    };
    m_folderChooser = [](QWidget* window, const QString& start) {
        return QFileDialog::getExistingDirectory(window, QString(), start);
    };
    m_reveal = [](const QString& path) {
        if (QFileInfo(path).isDir()) {
            FileManagerReveal::openFolder(path);
        } else {
            FileManagerReveal::showItems({QUrl::fromLocalFile(path)});
        }
    };
    // The keep-size flag travels inside the options map but is a separate property of the dialog,
    // so it is taken out on the way in and put back on the way out. save() comes before the run,
    // so that restore() has a state to return to when the dialog ends with anything but 1.
    m_settingsDialog = [](QWidget* window, const QVariantMap& opts, int srcWidth,
                          int srcHeight) -> std::optional<QVariantMap> {
        QualitySettingWndCtrl dialog(window);
        dialog.setMetadata(opts);
        dialog.setSrcPixelWidth(srcWidth);
        dialog.setSrcPixelHeight(srcHeight);
        dialog.setKeepOriginalSize(opts.value(kKeepOriginalSize).toBool());
        dialog.save();
        if (dialog.runModal() != 1) {
            dialog.restore();
            return std::nullopt;
        }
        QVariantMap result = dialog.metadata();
        result[kKeepOriginalSize] = dialog.keepOriginalSize();
        return result;
    };
    buildWindow();
    setupOutputFormats();
    setupOutputPaths();
    setContents();
}

ImageConverterWndCtrl::~ImageConverterWndCtrl()
{
    // The manager can be shared and can outlive this window, so it must not keep a pointer to it.
    // The test leaves a batch alone that reports to another delegate.
    if (m_manager->delegate() == this) {
        m_manager->cancelConvert();
        m_manager->setDelegate(nullptr);
    }
    // The QPointer is null if the loader is already gone. Clearing the delegate before the delete
    // keeps the loader from calling into a window that is half destroyed.
    if (m_mediaLoader) {
        m_mediaLoader->setDelegate(nullptr);
        delete m_mediaLoader;
    }
}

// Places everything by fixed coordinates, without layouts, so a change of one size has to be
// carried to its neighbours. With 860 x 600 the content box is 828 x 438 and ends at y 490; the
// two bottom rows start at 504 and 548.
void ImageConverterWndCtrl::buildWindow()
{
    setWindowTitle(kICWindowTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::imageConverterBGColor().color());
    setPalette(palette);

    // Top bar: the list commands.
    m_btnAddImages = textButton(this, kICAddImages, QRect(16, 12, 110, 28));
    m_btnDeleteAll = textButton(this, kICDeleteAll, QRect(136, 12, 100, 28));
    m_btnSelectAll = new MGCheckButton(this);
    m_btnSelectAll->setTitle(kICSelectAll);
    m_btnSelectAll->setGeometry(kWidth - 130, 16, 114, 20);
    m_btnSelectAll->setState(1);
    ViewAdaptFrame::frameToFitWithAlign(m_btnAddImages, 0, 16);
    ViewAdaptFrame::frameToFitWithAlign(m_btnDeleteAll, 0, 16);
    // Follows the fitted width of the first button, so it has to run after both fits.
    // QRect::right() is the last pixel inside the button, so adding 11 leaves a gap of 10.
    m_btnDeleteAll->move(m_btnAddImages->geometry().right() + 11, m_btnDeleteAll->y());
    connect(m_btnAddImages, &QAbstractButton::clicked, this, [this] { loadFiles(); });
    connect(m_btnDeleteAll, &QAbstractButton::clicked, this, [this] { clickBtnDeleteAll(); });
    connect(m_btnSelectAll, &QAbstractButton::clicked, this, [this] { clickBtnCheckAll(); });

    // Content: the start page or the grid; the drop area lies over both.
    m_contentBox = new QStackedWidget(this);
    m_contentBox->setGeometry(16, 52, kWidth - 32, kHeight - 52 - 110);
    m_contentBox->setAutoFillBackground(true);
    QPalette content = m_contentBox->palette();
    content.setColor(QPalette::Window, ThemeColor::tableViewcommon_Color().color());
    m_contentBox->setPalette(content);
    // Created without a parent; addWidget below makes the stacked widget its owner.
    m_startView = new QWidget;
    m_btnStartup = textButton(m_startView, QStringLiteral("+"), QRect((m_contentBox->width() - 80) / 2, 120, 80, 80));
    m_lblStartup = new QLabel(kICStartup, m_startView);
    m_lblStartup->setAlignment(Qt::AlignCenter);
    m_lblStartup->setGeometry(0, 214, m_contentBox->width(), 24);
    QPalette start = m_lblStartup->palette();
    start.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_lblStartup->setPalette(start);
    connect(m_btnStartup, &QAbstractButton::clicked, this, [this] { loadFiles(); });
    m_collectionView = new ICCollectionView;
    m_collectionView->setDelegate(this);
    m_contentBox->addWidget(m_startView);
    m_contentBox->addWidget(m_collectionView);
    m_dragView = new DragView(this);
    m_dragView->setGeometry(m_contentBox->geometry());
    m_dragView->setSupportFolder(true);
    m_dragView->setSupportFileType(ImageIOHelper::readableExts());
    m_dragView->setDelegate(this);
    m_dragView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_dragView->lower();
    m_contentBox->raise();
    m_contentBox->setAcceptDrops(false);
    // Drops reach the drag view through the content, which forwards nothing itself.
    m_dragView->raise();
    m_dragView->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    // Bottom: type, size and quality, folder, Convert All.
    const int row1 = kHeight - 96;
    const int row2 = kHeight - 52;
    m_lblOutputFormat = label(this, kICOutputFormatLabel, QRect(16, row1, 160, 28));
    m_lblOutputFormat->setToolTip(kICOutputFormatLabel);
    m_btnOutputFormats = new QComboBox(this);
    m_btnOutputFormats->setGeometry(180, row1, 220, 28);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
    // clickBtnFormats can move the box without being called again.
    connect(m_btnOutputFormats, &QComboBox::activated, this, [this](int index) { clickBtnFormats(index); });
    m_btnSettings = textButton(this, QStringLiteral("⚙"), QRect(408, row1, 28, 28));
    m_btnSettings->setToolTip(QStringLiteral("Size and quality"));
    // Null stands for the whole list; the grid's own settings command passes its picture instead.
    connect(m_btnSettings, &QAbstractButton::clicked, this, [this] { clickBtnSettings(nullptr); });
    m_lblOutputPath = label(this, kICOutputLabel, QRect(16, row2, 160, 28));
    m_btnOutputPaths = new QComboBox(this);
    m_btnOutputPaths->setGeometry(180, row2, 220, 28);
    m_openOutputBtn = textButton(this, QStringLiteral("📂"), QRect(408, row2, 28, 28));
    m_openOutputBtn->setToolTip(QStringLiteral("Open the output folder"));
    connect(m_openOutputBtn, &QAbstractButton::clicked, this, [this] { location(false); });
    m_btnConvertAll = textButton(this, kICConvertAll, QRect(kWidth - 176, row1 + 8, 160, 64));
    connect(m_btnConvertAll, &QAbstractButton::clicked, this, [this] { clickBtnConvertAll(); });

    // Context menu of the grid.
    m_contextMenu = new QMenu(this);
    m_contextMenu->addAction(kICPreview, this, [this] { preview(); });
    m_contextMenu->addAction(kICOpenFileLocation, this, [this] { location(true); });
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(kICDelete, this, [this] { deleteSelected(); });
    m_contextMenu->addAction(kICClearConverted, this, [this] { clearConvertedTask(); });
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(kICAttribute, this, [this] { showAttribute(); });

    // The progress sheet, modal for this window while a batch runs.
    m_wndIndicator = new QDialog(this);
    m_wndIndicator->setWindowModality(Qt::WindowModal);
    m_wndIndicator->setFixedSize(420, 130);
    m_wndIndicator->setAutoFillBackground(true);
    QPalette sheet = m_wndIndicator->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    sheet.setColor(QPalette::WindowText, Qt::black);
    m_wndIndicator->setPalette(sheet);
    m_lblIndicatorTitle = new QLabel(m_wndIndicator);
    m_lblIndicatorTitle->setGeometry(20, 16, 300, 20);
    m_lblIndicatorValue = new QLabel(m_wndIndicator);
    m_lblIndicatorValue->setGeometry(320, 16, 80, 20);
    m_lblIndicatorValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progressIndicator = new MGProgressIndicator(m_wndIndicator);
    m_progressIndicator->setGeometry(20, 48, 380, 12);
    m_btnCancel = textButton(m_wndIndicator, QStringLiteral("Cancel"), QRect(310, 84, 90, 28));
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    // Closing the sheet by Escape cancels, as its button does.
    connect(m_wndIndicator, &QDialog::rejected, this, [this] {
        // rejected can also arrive when no batch is running, and then there is nothing to cancel.
        if (m_manager->isWorking()) {
            clickBtnCancel();
        }
    });
}

// move() sets the top left corner, so half of the window's size is taken off the centre: a main
// window centred at (960, 540) gives (530, 240). Without a valid frame the placement is left to
// Qt. exec() runs its own event loop, so the manager's callbacks on the GUI thread still arrive
// while this call blocks.
int ImageConverterWndCtrl::runModal()
{
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    const QRect frame = main ? main->frameGeometry() : QRect();
    if (frame.isValid()) {
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

// Fills the box with the writable types that are not listed as unsupported and belong to a kept
// family. The visible text is the localized name, while the raw type is stored as item data, and
// the rest of the class works with that data.
void ImageConverterWndCtrl::setupOutputFormats()
{
    m_btnOutputFormats->blockSignals(true);
    m_btnOutputFormats->clear();
    const QStringList unsupported = ImageIOHelper::unsupportedTypes();
    const QString saved = UserDefaults::standard().stringForKey(kICOutputFormat);
    for (const QString& type : ImageIOHelper::writableTypes()) {
        if (unsupported.contains(type)) {
            continue;
        }
        const QString lower = type.toLower();
        // A family matches anywhere in the lowercased type, so "public.jpeg" passes through
        // "jpeg". A type such as "public.jpeg-2000" would pass as well, unless the unsupported
        // list has already dropped it.
        const bool kept = std::any_of(kKeptFamilies.begin(), kKeptFamilies.end(),
                                      [&](const QString& family) { return lower.contains(family); });
        if (kept) {
            m_btnOutputFormats->addItem(ImageIOHelper::ImageIOLocalizedString(type), type);
        }
    }
    // findData gives -1 when the saved type is missing or no longer offered, and the first entry
    // is chosen. That fallback is not written to the preferences; the saved value changes in
    // clickBtnFormats.
    const int savedIndex = m_btnOutputFormats->findData(saved);
    m_btnOutputFormats->setCurrentIndex(savedIndex >= 0 ? savedIndex : 0);
    m_btnOutputFormats->blockSignals(false);
    // Sets the value that clickBtnFormats compares with, so choosing the entry already shown
    // counts as no change.
    m_outputFormat = selectedOutputFormat();
}

QString ImageConverterWndCtrl::selectedOutputFormat() const
{
    const QString type = m_btnOutputFormats->currentData().toString();
    // An empty box has no current data, and JPEG keeps the output type from being empty.
    return type.isEmpty() ? QStringLiteral("public.jpeg") : type;
}

void ImageConverterWndCtrl::clickBtnFormats(int index)
{
    // Lets code pass an index without touching the box first. When the user picks an entry, the
    // box is already there.
    if (index >= 0 && index != m_btnOutputFormats->currentIndex()) {
        m_btnOutputFormats->setCurrentIndex(index);
    }
    const QString type = selectedOutputFormat();
    // Choosing the same type again must not wipe the statuses of pictures already converted.
    if (type == m_outputFormat) {
        return;
    }
    m_outputFormat = type;
    UserDefaults::standard().setObject(type, kICOutputFormat);
    for (const auto& item : m_imgItems) {
        item->setOutputFormat(type);
        // The old status tells about a file of the previous type, so the picture counts as not
        // converted again.
        item->setStatus(ImageItemStatusNone);
    }
    reload();
}

// Looks the folder up by its key in the list of default folders and falls back to the home folder
// if the key is not there.
QString ImageConverterWndCtrl::defaultOutputPath()
{
    for (const auto& [key, path] : DefaultValueConfiger::defaultFolders()) {
        if (key == SNAPFOLDERPATH) {
            return path;
        }
    }
    return QDir::homePath();
}

// Read from the preferences at each call and not cached, so the folder box, the reveal and the
// output names follow a change at once.
QString ImageConverterWndCtrl::outputPath() const
{
    const QString dir = CommonFunUI::dirForPreferencesKey(kICImagePathKey);
    return dir.isEmpty() ? defaultOutputPath() : dir;
}

void ImageConverterWndCtrl::setupOutputPaths()
{
    // This method runs again after each change of folder. Without the disconnect the connections
    // would pile up, and one choice of the last row would open the folder chooser several times.
    disconnect(m_btnOutputPaths, nullptr, this, nullptr);
    m_btnOutputPaths->clear();
    const QString folder = outputPath();
    m_btnOutputPaths->addItem(QFileInfo(folder).fileName(), folder);
    m_btnOutputPaths->setItemData(0, folder, Qt::ToolTipRole);
    m_btnOutputPaths->insertSeparator(1);
    m_btnOutputPaths->addItem(kICOther);
    m_btnOutputPaths->setCurrentIndex(0);
    // The rows are 0 for the folder, 1 for the separator and 2 for the chooser, so count() - 1 is
    // the chooser's row. Any other choice goes back to the folder.
    connect(m_btnOutputPaths, &QComboBox::activated, this, [this](int index) {
        if (index == m_btnOutputPaths->count() - 1) {
            otherConvertPathSelect();
        } else {
            m_btnOutputPaths->setCurrentIndex(0);
        }
    });
}

// The click has left the box on the chooser's row. Success rebuilds the box, while a cancelled
// choice and a refused folder both fall through to the last line, which shows the current folder
// again. An empty path means cancel and gives no warning.
void ImageConverterWndCtrl::otherConvertPathSelect()
{
    const QString chosen = m_folderChooser ? m_folderChooser(this, outputPath()) : QString();
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        // Checked before saving, so a refused folder leaves the stored one untouched.
        if (info.isDir() && info.isWritable()) {
            CommonFunUI::setDir(info.absoluteFilePath(), kICImagePathKey);
            setupOutputPaths();
            return;
        }
        if (m_warning) {
            m_warning(this, kICNoWritePrivilege);
        }
    }
    m_btnOutputPaths->setCurrentIndex(0);
}

// Has to follow each change of the list's membership: it picks the start page or the grid, sets
// which buttons can be used and gives the grid the new list. Convert All needs at least one
// checked picture, while Delete All and the settings need just a picture.
void ImageConverterWndCtrl::setContents()
{
    const bool any = !m_imgItems.isEmpty();
    m_contentBox->setCurrentWidget(any ? static_cast<QWidget*>(m_collectionView) : m_startView);
    m_btnDeleteAll->setEnabled(any);
    m_btnConvertAll->setEnabled(
        any && std::any_of(m_imgItems.begin(), m_imgItems.end(), [](const auto& item) { return item->isChecked(); }));
    m_btnSettings->setEnabled(any);
    m_btnSelectAll->setVisible(any);
    m_collectionView->setContent(m_imgItems);
}

void ImageConverterWndCtrl::addImageItems(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items)
{
    if (items.isEmpty()) {
        return;
    }
    // Has to come before the loop, while the list is still empty: the first picture of a new list
    // supplies the shared options. Pictures added to a list that already has some leave those
    // options alone.
    if (m_imgItems.isEmpty()) {
        m_convertOpts = items.first()->convertOpts();
    }
    for (const auto& item : items) {
        // Newcomers take the type chosen in the window; their other options stay as they came.
        item->setOutputFormat(m_outputFormat);
        m_imgItems << item;
    }
    setContents();
}

// Entries are matched by pointer, and one that is not in the list is passed over. `items` must be
// a list of its own and not a reference to m_imgItems, which shrinks while `items` is walked.
void ImageConverterWndCtrl::removeImageItems(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items)
{
    for (const auto& item : items) {
        m_imgItems.removeAll(item);
    }
    setContents();
}

void ImageConverterWndCtrl::reload()
{
    m_collectionView->reloadData();
}

void ImageConverterWndCtrl::reloadItemAtIndex(int index)
{
    m_collectionView->reloadItemAtIndex(index);
}

// Without a question function the answer is 0. Callers go on only with 1, so nothing is deleted
// then.
int ImageConverterWndCtrl::ask(const QString& text)
{
    return m_question ? m_question(this, text) : 0;
}

// Called when a single check mark changes. Of three pictures with two checked, Select All shows 0
// and Convert All stays enabled; with none checked both are off. The test for an empty list is
// needed because all_of is true for an empty range.
void ImageConverterWndCtrl::updateConvertAllState()
{
    const bool all = !m_imgItems.isEmpty() && std::all_of(m_imgItems.begin(), m_imgItems.end(),
                                                          [](const auto& item) { return item->isChecked(); });
    const bool some =
        std::any_of(m_imgItems.begin(), m_imgItems.end(), [](const auto& item) { return item->isChecked(); });
    m_btnSelectAll->setState(all ? 1 : 0);
    m_btnConvertAll->setEnabled(some);
}

void ImageConverterWndCtrl::clickBtnCheckAll()
{
    // Relies on the click having already changed the button's state, and copies that state to the
    // pictures.
    const bool on = m_btnSelectAll->state() != 0;
    for (const auto& item : m_imgItems) {
        item->setChecked(on);
    }
    m_btnConvertAll->setEnabled(on && !m_imgItems.isEmpty());
    reload();
}

void ImageConverterWndCtrl::clickBtnDeleteAll()
{
    if (m_imgItems.isEmpty()) {
        return;
    }
    if (ask(kICDeleteAllQuestion) == 1) {
        m_imgItems.clear();
        setContents();
    }
}

void ImageConverterWndCtrl::clickBtnSettings(const std::shared_ptr<IM_ImageItemCtrl>& item)
{
    if (m_imgItems.isEmpty() || !m_settingsDialog) {
        return;
    }
    // For the whole list the dialog starts from the shared options, but it needs one source size,
    // so the first picture lends its own. The size is the cropped one, and the casts drop any
    // fraction: 1919.6 becomes 1919.
    const QVariantMap shown = item ? item->convertOpts() : m_convertOpts;
    const QSizeF source = (item ? item : m_imgItems.first())->cropSizeTransformed();
    const std::optional<QVariantMap> result =
        m_settingsDialog(this, shown, static_cast<int>(source.width()), static_cast<int>(source.height()));
    // No value means the dialog was cancelled, and neither options nor statuses change.
    if (result) {
        applyConvertOpts(item, *result);
    }
}

// New options make an earlier result out of date, so the status is reset along with them. Settings
// for one picture leave the shared options as they are; settings for the list replace the options
// of each picture, including those set one by one.
void ImageConverterWndCtrl::applyConvertOpts(const std::shared_ptr<IM_ImageItemCtrl>& item, const QVariantMap& opts)
{
    if (item) {
        item->setConvertOpts(opts);
        item->setStatus(ImageItemStatusNone);
    } else {
        m_convertOpts = opts;
        for (const auto& each : m_imgItems) {
            each->setConvertOpts(m_convertOpts);
            each->setStatus(ImageItemStatusNone);
        }
    }
    m_collectionView->setContent(m_imgItems);
}

void ImageConverterWndCtrl::clickBtnCancel()
{
    m_manager->cancelConvert();
}

void ImageConverterWndCtrl::location(bool fromMenu)
{
    if (!m_reveal) {
        return;
    }
    if (fromMenu) {
        // From the menu it is the source picture that is revealed, the first one if several are
        // selected, and nothing happens without a selection. The other path opens the output
        // folder.
        const QList<int> selected = m_collectionView->selectionIndexes();
        if (!selected.isEmpty()) {
            m_reveal(m_imgItems[selected.first()]->imageItem()->imagePath());
        }
        return;
    }
    m_reveal(outputPath());
}

void ImageConverterWndCtrl::deleteSelected()
{
    const QList<int> selected = m_collectionView->selectionIndexes();
    // An empty selection returns before the question is asked.
    if (selected.isEmpty() || ask(kICDeleteQuestion) != 1) {
        return;
    }
    // Pointers are gathered before anything is removed, because a removal shifts the later
    // positions: with 1 and 2 selected, taking out 1 would move the second picture to 1.
    QList<std::shared_ptr<IM_ImageItemCtrl>> doomed;
    for (int index : selected) {
        doomed << m_imgItems[index];
    }
    removeImageItems(doomed);
}

// Failed and cancelled pictures go along with the converted ones; those with any other status
// stay. The question appears only if something would be removed.
void ImageConverterWndCtrl::clearConvertedTask()
{
    QList<std::shared_ptr<IM_ImageItemCtrl>> done;
    for (const auto& item : m_imgItems) {
        const int64_t status = item->status();
        if (status == ImageItemStatusConverted || status == ImageItemStatusFailed ||
            status == ImageItemStatusCancelled) {
            done << item;
        }
    }
    if (!done.isEmpty() && ask(kICDeleteQuestion) == 1) {
        removeImageItems(done);
    }
}

void ImageConverterWndCtrl::preview()
{
    const QList<int> selected = m_collectionView->selectionIndexes();
    if (selected.isEmpty()) {
        return;
    }
    // The window lives on the stack and is modal, so the picture handed to it stays in place until
    // runModal returns. With several pictures selected the first is shown.
    ImagePreviewWndCtrl window(this);
    window.setImageItemCtrl(m_imgItems[selected.first()]);
    window.runModal();
}

void ImageConverterWndCtrl::showAttribute()
{
    const QList<int> selected = m_collectionView->selectionIndexes();
    if (selected.isEmpty()) {
        return;
    }
    ImageAttributeWndCtrl window(this);
    window.setImageItem(m_imgItems[selected.first()]->imageItem());
    window.runModal();
}

void ImageConverterWndCtrl::collectionViewDidSendCommand(ICCollectionView*, int command, ICCollectionViewItem* cell)
{
    // A copy of the shared pointer, which keeps the picture alive while the command takes it out
    // of the list and the grid is given new content.
    const std::shared_ptr<IM_ImageItemCtrl> item = cell->representedObject();
    // 0 deletes the picture, 1 opens its settings, 2 and 3 open the editor with begin index 0 and
    // 1, and 4 brings the buttons in line after a change of check marks.
    switch (command) {
    case 0:
        if (ask(kICDeleteQuestion) == 1) {
            removeImageItems({item});
        }
        break;
    case 1:
        clickBtnSettings(item);
        break;
    case 2:
    case 3:
        openPhotoEditor(item, command == 3 ? 1 : 0);
        break;
    case 4:
        updateConvertAllState();
        break;
    default:
        break;
    }
}

void ImageConverterWndCtrl::collectionViewRightClick(ICCollectionView*, int index, const QPoint& location)
{
    // A right click on an unselected picture selects it alone, while one inside the selection
    // keeps it, so that delete can act on several. With 1 and 2 selected, a click on 2 changes
    // nothing and a click on 4 leaves just 4. An index outside the list keeps the selection, and
    // the menu still opens.
    if (index >= 0 && index < m_imgItems.size() && !m_collectionView->selectionIndexes().contains(index)) {
        m_collectionView->setSelectionIndexes({index});
    }
    m_contextMenu->popup(m_collectionView->mapToGlobal(location));
}

void ImageConverterWndCtrl::collectionViewDoubleClickAtIndex(ICCollectionView*, int index)
{
    if (index >= 0 && index < m_imgItems.size()) {
        // preview() takes its picture from the selection, so the selection has to be set first.
        m_collectionView->setSelectionIndexes({index});
        preview();
    }
}

void ImageConverterWndCtrl::openPhotoEditor(const std::shared_ptr<IM_ImageItemCtrl>& item, int beginIndex)
{
    // Takes the state that restore() returns to if the editor is not accepted, so it must come
    // before the editor gets the picture.
    item->save();
    // Crop-to-all needs pictures of one size (pictures of no size at the head are skipped).
    bool sameSize = m_imgItems.size() >= 2;
    QSize size;
    for (const auto& each : m_imgItems) {
        const QSize own(each->imageItem()->width(), each->imageItem()->height());
        // The first picture with a size sets the measure. Sizes 0x0, 100x50, 100x50 count as
        // equal, and a later picture without a size is passed over too. 100x50 and 50x100 differ,
        // so turned pictures rule out crop-to-all.
        if (size.isEmpty()) {
            size = own;
        } else if (!own.isEmpty() && own != size) {
            sameSize = false;
        }
    }
    PhotoEditWindowCtl editor(this);
    editor.setImageItemCtrl(item);
    editor.setSupportCropApplyToAll(sameSize);
    editor.setSupportEffectApplyToAll(m_imgItems.size() >= 2);
    editor.setBeginIndex(beginIndex);
    const int result = m_photoEditorRun ? m_photoEditorRun(editor) : editor.runModal();
    // Any result but 1 undoes the edits made on the picture, and the grid needs no refresh.
    if (result != 1) {
        item->restore();
        return;
    }
    // The output size is derived again from the accepted crop, and the thumbnail is then made anew
    // to show the edits.
    item->resetOutputSizeWithCropRect();
    item->recacheThumbnail();
    if (editor.isCropApplyToAll() || editor.isEffectApplyToAll()) {
        for (const auto& other : m_imgItems) {
            if (other == item) {
                continue;
            }
            if (editor.isCropApplyToAll()) {
                // The crop rectangle is copied without scaling, which is why crop-to-all is
                // offered just for pictures of one size. Crop and orientation are both set before
                // the output size is worked out again.
                other->setCropRect(item->cropRect());
                other->setImageOrientation(item->imageOrientation());
                other->resetOutputSizeWithCropRect();
            }
            // Independent of the crop: either choice can be applied alone, and effects leave crop
            // and output size untouched.
            if (editor.isEffectApplyToAll()) {
                other->setBrightness(item->brightness());
                other->setContrast(item->contrast());
                other->setSaturation(item->saturation());
            }
            // Needed for each of the other pictures, since at least one of the two choices has
            // changed it.
            other->recacheThumbnail();
        }
        reload();
    } else {
        // No other picture was touched, so a refresh of this one cell is enough.
        reloadItemAtIndex(static_cast<int>(m_imgItems.indexOf(item)));
    }
}
