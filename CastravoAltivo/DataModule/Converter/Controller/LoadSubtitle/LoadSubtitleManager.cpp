/*
 * Builds the subtitle pull-down menu of a media item and writes the user's picks back to that
 * item. setSubTitleMenuWithMediaItemEx stores the item and button and builds the menu; its entries
 * call back into the click handlers, which change the item, move the tick and then inform the
 * delegate. m_subTitleMenu and m_selectedItem have to belong to the same build, since ticks and
 * selection are looked up by entry. The callbacks hold a plain `this`, so the menu must not be
 * used after its manager is gone. A separate menu for the default text encoding uses its own
 * button and works without a media item.
 */
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/LoadSubtitle/EncodingPopUpButton.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManagerDelegate.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

const QString kDefaultOpenSubtitlePathKey = QStringLiteral("DefaultOpenSubtitlePathKey");

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// An unset preference gives -1, the number for automatic. Zero could not serve as that marker,
// because it is a real entry in the encoding table.
int32_t defaultEncodingValue()
{
    const QVariant stored = UserDefaults::standard().objectForKey(KUDKeySubtitleDefaultEncoding);
    return stored.isValid() ? static_cast<int32_t>(stored.toLongLong()) : -1;
}

// Being a function-local static, the override exists from its first use on. While it is empty,
// runFileChooser shows the Qt dialog.
LoadSubtitleManager::FileChooser& fileChooser()
{
    static LoadSubtitleManager::FileChooser chooser;
    return chooser;
}

} // namespace

LoadSubtitleManager::LoadSubtitleManager() = default;

LoadSubtitleManager::~LoadSubtitleManager()
{
    // The shared manager keeps its state; any other one takes its subtitle menu off the button
    // here, because the entries' callbacks point to this object.
    if (this != &shareManager()) {
        clearSubTitleMenu();
    }
}

LoadSubtitleManager& LoadSubtitleManager::shareManager()
{
    static LoadSubtitleManager* shared = new LoadSubtitleManager; // lives for the whole process
    return *shared;
}

void LoadSubtitleManager::tellDelegate()
{
    if (m_delegate) {
        m_delegate->loadSubTitleDidChange();
    }
}

void LoadSubtitleManager::tellFailure(const QString& path, const QString& reason)
{
    if (m_delegate) {
        m_delegate->loadSubTitleDidFail(path, reason);
    }
}

// The item has to be stored before the build, because subTitleMenuEx reads m_mediaItem. The same
// build picks m_selectedItem, so the button is given the menu first and the selection after it.
void LoadSubtitleManager::setSubTitleMenuWithMediaItemEx(const std::shared_ptr<IM_MediaItem>& item,
                                                         MGPullDownButton* button)
{
    m_mediaItem = item;
    m_loadSubtitleButton = button;
    m_subTitleMenu = subTitleMenuEx();
    if (button) {
        button->setCmmenu(m_subTitleMenu);
        if (m_selectedItem) {
            button->setSelectedItem(m_selectedItem);
        }
    }
}

QStringList LoadSubtitleManager::externalSubtitle()
{
    if (!m_mediaItem) {
        return {};
    }
    // This is a reference into the item, so the assignment at the end fills the item's own list
    // and later calls return it without reading the folder. A search that finds nothing leaves the
    // list empty and is repeated on the next call.
    QStringList& paths = m_mediaItem->externalSubtitlePathArray();
    if (!paths.isEmpty()) {
        return paths;
    }
    const QFileInfo source(m_mediaItem->mediaPath());
    const QString baseName = source.completeBaseName();
    const QStringList extensions = IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions();
    QStringList found;
    const QDir folder = source.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QFileInfo file(name);
        // The suffix is compared in lower case, the name prefix case-sensitively. For a source
        // "film.mkv", "film.en.srt" has the base name "film.en" and passes the prefix test, as
        // does "film2.srt", while "Film.srt" does not.
        if (extensions.contains(file.suffix().toLower()) && file.completeBaseName().startsWith(baseName)) {
            found.append(folder.absoluteFilePath(name));
        }
    }
    // The item stores its external choice as an index into this list, so the files get a fixed
    // order before the list is saved.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    paths = found;
    return paths;
}

std::shared_ptr<CMMenu> LoadSubtitleManager::subTitleMenuEx()
{
    if (!m_mediaItem || !m_mediaItem->hasVideo()) {
        return nullptr;
    }
    IM_MediaItem& item = *m_mediaItem;
    const QStringList titles = MediaItemExtended::generalSubtitleDescriptions(item);
    const QStringList files = externalSubtitle();
    const QString noSubtitle = localized("No Subtitle");
    const QString loadSubtitle = localized("Load Subtitle");

    auto menu = std::make_shared<CMMenu>();
    m_selectedItem.reset();
    // Counts just the titles that become track entries, so that a tag equals the track index the
    // click handler stores. Titles of "No Subtitle", the group separator, "English" and "French"
    // would give the tags -1, none, 0 and 1.
    int64_t tag = 0;
    for (const QString& title : titles) {
        if (title == MediaItemExtended::subtitleGroupSperatorName() || title == loadSubtitle) {
            continue;
        }
        auto entry = CMMenuItem::menuItemWithTitle(title, [this](CMMenuItem* sender) {
            clickInsetChangeSubtitleEx(sender);
        });
        entry->setTag(title == noSubtitle ? -1 : tag++);
        // With no track chosen the item's index is -1, which matches the tag of "No Subtitle". The
        // second test keeps that entry unticked while an external file is in use, because the
        // index is -1 then too.
        if (entry->tag() == item.indexOfSelectedSubtitle() && !item.useExternalSubtitle()) {
            entry->setState(CMMenuItem::OnState);
            m_selectedItem = entry;
        }
        menu->addItem(entry);
    }
    if (!titles.contains(loadSubtitle) && !files.isEmpty()) {
        menu->addItem(CMMenuItem::separatorItem());
    }
    for (const QString& path : files) {
        auto entry = CMMenuItem::menuItemWithTitle(QFileInfo(path).fileName(), [this](CMMenuItem* sender) {
            clickChangeExternalSubtitleEx(sender);
        });
        // The title shows the bare file name, so the full path travels with the entry;
        // clickChangeExternalSubtitleEx reads it back, and clickLoadSubtitleEx finds the entry by
        // it.
        entry->setRepresentedObject(path);
        if (path == item.externalSubtitlePath() && item.useExternalSubtitle()) {
            entry->setState(CMMenuItem::OnState);
            m_selectedItem = entry;
        }
        menu->addItem(entry);
    }
    menu->addItem(CMMenuItem::separatorItem());
    auto add = CMMenuItem::menuItemWithTitle(localized("Add Subtitles"),
                                             [this](CMMenuItem* sender) { clickLoadSubtitleEx(sender); });
    // "No Subtitle" has this tag as well, but the two are told apart by their callbacks:
    // clickLoadSubtitleEx does not look at its entry.
    add->setTag(-1);
    menu->addItem(add);

    QStringList entries;
    for (const auto& entry : menu->itemArray()) {
        entries.append(entry->isSeparatorItem() ? QStringLiteral("-") : entry->title());
    }
    IM_Logger::share().logDebug("itemArray:%s", qUtf8Printable(entries.join(QLatin1String(", "))));
    return menu;
}

void LoadSubtitleManager::untickAll()
{
    if (!m_subTitleMenu) {
        return;
    }
    for (const auto& entry : m_subTitleMenu->itemArray()) {
        entry->setState(CMMenuItem::OffState);
    }
}

namespace {
// Callbacks receive a raw pointer, while m_selectedItem shares ownership. This finds the owning
// pointer in the menu and gives null when there is no menu or the entry is not part of it.
std::shared_ptr<CMMenuItem> sharedEntry(const std::shared_ptr<CMMenu>& menu, const CMMenuItem* entry)
{
    if (!menu) {
        return nullptr;
    }
    const int64_t index = menu->indexOfItem(entry);
    return index >= 0 ? menu->itemAtIndex(index) : nullptr;
}
} // namespace

void LoadSubtitleManager::clickInsetChangeSubtitleEx(CMMenuItem* entry)
{
    if (!entry || !m_mediaItem) {
        return;
    }
    // The tick is set before the comparison with the current entry, so clicking the current choice
    // again leaves it ticked but neither changes the item nor informs the delegate.
    untickAll();
    entry->setState(CMMenuItem::OnState);
    if (m_selectedItem.get() == entry) {
        return;
    }
    m_selectedItem = sharedEntry(m_subTitleMenu, entry);
    IM_MediaItem& item = *m_mediaItem;
    // The external choice is dropped first, because subTitleMenuEx ticks an internal entry just
    // when useExternalSubtitle is false.
    item.setUseExternalSubtitle(false);
    item.setExternalSubtitlePathIndexInArray(-1);
    if (entry->tag() == -1) {
        MediaItemExtended::setIndexOfSelectedGeneralSubtitle(item, -1);
        item.setIsNoSubtitle(true);
    } else {
        item.setIndexOfSelectedSubtitle(static_cast<int32_t>(entry->tag()));
        item.setIsNoSubtitle(false);
    }
    tellDelegate();
}

// Does from code what a click on "No Subtitle" does, without needing an entry. The entry is found
// by its translated title, so the text must stay the same as in subTitleMenuEx. The item is
// changed even when no menu has been built, and the delegate is told even if nothing was selected
// before.
void LoadSubtitleManager::setNoSubTitleEx()
{
    if (!m_mediaItem) {
        return;
    }
    untickAll();
    if (m_subTitleMenu) {
        const QString noSubtitle = localized("No Subtitle");
        for (const auto& entry : m_subTitleMenu->itemArray()) {
            if (entry->title() == noSubtitle) {
                entry->setState(CMMenuItem::OnState);
                m_selectedItem = entry;
            }
        }
    }
    m_mediaItem->setUseExternalSubtitle(false);
    m_mediaItem->setExternalSubtitlePathIndexInArray(-1);
    MediaItemExtended::setIndexOfSelectedGeneralSubtitle(*m_mediaItem, -1);
    m_mediaItem->setIsNoSubtitle(true);
    tellDelegate();
}

void LoadSubtitleManager::clickChangeExternalSubtitleEx(CMMenuItem* entry)
{
    if (!entry || !m_mediaItem) {
        return;
    }
    const QString path = entry->representedObject().toString();
    // A file removed since the menu was built is ignored, and so is a click on the entry that is
    // already selected.
    if (!QFileInfo::exists(path) || m_selectedItem.get() == entry) {
        return;
    }
    const QString encoding = SubtitleEncodings::iconvName(defaultEncodingValue());
    IM_MediaItem& item = *m_mediaItem;
    // A file changed since it was listed may no longer pass: the choice then stays.
    QString why;
    // The load comes before any tick or selection is moved, so on failure m_selectedItem still
    // names the old choice and reselectCurrentEntry can put the display back.
    if (!item.loadExternalSubtitle(path, encoding, QString(), false, &why)) {
        reselectCurrentEntry();
        tellFailure(path, why);
        return;
    }
    untickAll();
    entry->setState(CMMenuItem::OnState);
    m_selectedItem = sharedEntry(m_subTitleMenu, entry);
    // The track index and the external choice exclude each other: -1 here keeps the internal
    // entries unticked at the next build.
    item.setIndexOfSelectedSubtitle(-1);
    item.setIsNoSubtitle(false);
    item.setUseExternalSubtitle(true);
    item.setExternalSubtitlePathIndexInArray(static_cast<int32_t>(item.externalSubtitlePathArray().indexOf(path)));
    tellDelegate();
}

// Applies to every manager, since the chooser is one static object. Passing an empty function
// brings the Qt dialog back.
void LoadSubtitleManager::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

LoadSubtitleManager::FileChoice LoadSubtitleManager::runFileChooser(QWidget* parent, const QString& folder,
                                                                    const QStringList& extensions)
{
    if (fileChooser()) {
        return fileChooser()(parent, folder, extensions);
    }
    QFileDialog dialog(parent, localized("Load Subtitle"), folder);
    // Qt's own dialog is needed because the encoding row is added to its layout below; a native
    // dialog would not show these widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, localized("Load Subtitle"));
    dialog.setLabelText(QFileDialog::FileName, localized("Load Subtitle"));
    QStringList patterns;
    // Extensions "srt" and "ass" would give the filter "Subtitle (*.srt *.ass)" when the text is
    // not translated.
    for (const QString& extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension);
    }
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(localized("Subtitle"), patterns.join(QLatin1Char(' '))));
    auto* encodingLabel = new QLabel(localized("Encoding:"), &dialog);
    encodingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* encodings = new EncodingPopUpButton(&dialog);
    encodings->setEncodings(SubtitleEncodings::defaultList(), defaultEncodingValue());
    // rowCount is the first free row, so the encoding choice lands below the dialog's own
    // controls. Label and pop-up are children of the dialog and are deleted with it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(encodingLabel, row, 0);
        grid->addWidget(encodings, row, 1);
    }
    FileChoice choice;
    choice.accepted = dialog.exec() == QDialog::Accepted;
    if (choice.accepted && !dialog.selectedFiles().isEmpty()) {
        choice.path = dialog.selectedFiles().constFirst();
    }
    // Has to be read while the dialog still exists, as the pop-up belongs to it. It is filled
    // after a cancel as well, so callers look at `accepted` first.
    choice.encoding = encodings->selectedTag();
    return choice;
}

// Used when a pick comes to nothing: the menu and button may already show the clicked entry, so
// both are set back to m_selectedItem. Without a selection, all ticks are just cleared.
void LoadSubtitleManager::reselectCurrentEntry()
{
    untickAll();
    if (m_selectedItem) {
        m_selectedItem->setState(CMMenuItem::OnState);
        if (m_loadSubtitleButton && m_loadSubtitleButton->cmmenu()) {
            m_loadSubtitleButton->setSelectedItem(m_selectedItem);
        }
    }
}

void LoadSubtitleManager::clickLoadSubtitleEx(CMMenuItem* /*entry*/)
{
    QString folder = UserDefaults::standard().stringForKey(kDefaultOpenSubtitlePathKey);
    // The remembered folder may have been deleted or renamed since, so it is checked before it is
    // used as the start folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath() + QStringLiteral("/Movies");
    }
    const FileChoice choice =
        runFileChooser(m_loadSubtitleButton ? m_loadSubtitleButton->window() : nullptr, folder,
                       IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions());
    if (!choice.accepted) {
        reselectCurrentEntry();
        return;
    }
    if (choice.path.isEmpty()) {
        return;
    }
    if (m_mediaItem) {
        IM_MediaItem& item = *m_mediaItem;
        const QString encoding = SubtitleEncodings::iconvName(choice.encoding);
        const int32_t current = item.externalSubtitlePathIndexInArray();
        // The stored index can be -1 or beyond the list, so it is checked before `at`. Picking the
        // current file again restores the display and ends here, without a reload or a call to the
        // delegate.
        if (current >= 0 && current < item.externalSubtitlePathArray().size() &&
            item.externalSubtitlePathArray().at(current) == choice.path) {
            reselectCurrentEntry();
            return;
        }
        const int64_t known = item.externalSubtitlePathArray().indexOf(choice.path);
        if (known >= 0) {
            item.setExternalSubtitlePathIndexInArray(static_cast<int32_t>(known));
            item.setIndexOfSelectedSubtitle(-1);
            if (m_subTitleMenu) {
                const int64_t index = m_subTitleMenu->indexOfItemWithRepresentedObject(choice.path);
                if (index >= 0) {
                    untickAll();
                    m_selectedItem = m_subTitleMenu->itemAtIndex(index);
                    m_selectedItem->setState(CMMenuItem::OnState);
                }
            }
        } else {
            // A file that fails its check is not attached; the row says why.
            QString why;
            if (!item.loadExternalSubtitle(choice.path, encoding, QString(), false, &why)) {
                reselectCurrentEntry();
                tellFailure(choice.path, why);
                return;
            }
            item.setUseExternalSubtitle(true);
            item.setIndexOfSelectedSubtitle(-1);
            item.setIsNoSubtitle(false);
            // The path was not in the list before the load, so this test matters just when the
            // load itself has put it there; a second copy would make the index ambiguous.
            if (!item.externalSubtitlePathArray().contains(choice.path)) {
                item.externalSubtitlePathArray().append(choice.path);
            }
            item.setExternalSubtitlePathIndexInArray(
                static_cast<int32_t>(item.externalSubtitlePathArray().indexOf(choice.path)));
            // The new file needs an entry of its own, so the menu is rebuilt. This must follow the
            // changes to the item above, because the build reads them to choose the tick and
            // m_selectedItem.
            m_subTitleMenu = subTitleMenuEx();
            if (m_loadSubtitleButton) {
                m_loadSubtitleButton->setCmmenu(m_subTitleMenu);
            }
        }
        if (m_loadSubtitleButton && m_selectedItem && m_loadSubtitleButton->cmmenu()) {
            m_loadSubtitleButton->setSelectedItem(m_selectedItem);
            m_loadSubtitleButton->update();
        }
        tellDelegate();
    }
    // The folder is remembered even when no media item is set, but not after a cancel, a failed
    // load or a repeated pick, which all return earlier.
    UserDefaults::standard().setObject(QFileInfo(choice.path).absolutePath(), kDefaultOpenSubtitlePathKey);
    UserDefaults::standard().synchronize();
}

// Gives an empty string for -1 and for numbers that are not in the table.
QString LoadSubtitleManager::convertCFEncodingsToLocalNSString(int32_t encoding)
{
    const SubtitleEncoding* entry = SubtitleEncodings::find(encoding);
    return entry ? localized(entry->englishName) : QString();
}

std::shared_ptr<CMMenu> LoadSubtitleManager::subTitleEncodeMenuWithArrayEx(const QList<SubtitleEncoding>& encodings)
{
    auto menu = std::make_shared<CMMenu>();
    auto automatic = CMMenuItem::menuItemWithTitle(localized("Automatic"),
                                                   [this](CMMenuItem* sender) { clickChangeSubtitleEcodeEx(sender); });
    automatic->setTag(-1);
    menu->addItem(automatic);
    const int32_t current = defaultEncodingValue();
    // Stays false when the preference is unset, -1 or a number not in the given list; "Automatic"
    // is ticked then. A stored 1282 would tick "Cyrillic (Windows)" instead.
    bool ticked = false;
    for (const SubtitleEncoding& encoding : encodings) {
        auto entry = CMMenuItem::menuItemWithTitle(
            localized(encoding.englishName), [this](CMMenuItem* sender) { clickChangeSubtitleEcodeEx(sender); });
        entry->setTag(encoding.value);
        entry->setRepresentedObject(localized(encoding.englishName));
        if (encoding.value == current) {
            entry->setState(CMMenuItem::OnState);
            ticked = true;
        }
        menu->addItem(entry);
    }
    if (!ticked) {
        automatic->setState(CMMenuItem::OnState);
    }
    return menu;
}

void LoadSubtitleManager::setSubTitleEncodingsMenuForUserDefaultWithButtonEx(MGPullDownButton* button)
{
    // Without an item, the subtitle click handlers return at their first check, so a manager used
    // for the encoding menu cannot change a media item.
    m_mediaItem.reset();
    m_encodeButton = button;
    if (button) {
        button->setCmmenu(subTitleEncodeMenuWithArrayEx(SubtitleEncodings::defaultList()));
    }
}

void LoadSubtitleManager::clickChangeSubtitleEcodeEx(CMMenuItem* entry)
{
    if (!entry || !m_encodeButton || !m_encodeButton->cmmenu()) {
        return;
    }
    // All ticks are cleared before the clicked entry gets its own, so no earlier choice stays
    // ticked beside it.
    for (const auto& other : m_encodeButton->cmmenu()->itemArray()) {
        other->setState(CMMenuItem::OffState);
    }
    entry->setState(CMMenuItem::OnState);
}

// The delegate and button are dropped along with the item, so a manager that is to be used again
// needs setDelegate and setSubTitleMenuWithMediaItemEx once more.
void LoadSubtitleManager::clearSubTitleMenu()
{
    m_delegate = nullptr;
    m_mediaItem.reset();
    m_selectedItem.reset();
    m_subTitleMenu.reset();
    if (m_loadSubtitleButton) {
        m_loadSubtitleButton->setCmmenu(nullptr);
    }
    m_loadSubtitleButton = nullptr;
}

namespace SubtitleMenuIndex {

// Positions are shifted by the menu rows that carry no data. With a count of 2, positions 3 and 4
// give 0 and 1, and positions 6 and 7, where four is taken off, give 2 and 3. With a count of 0,
// positions 3 and 4 give 0 and 1. A position of -1 is passed through as "no choice".
int esMenuIndexToDataIndex(int menuIndex, const IM_MediaItem& item)
{
    if (menuIndex == -1) {
        return -1;
    }
    const int count = MediaItemExtended::externalSubtitleCountInTheSameDirOfMedia(item);
    if (count >= 1) {
        if (menuIndex <= count + 3) {
            return menuIndex >= 1 ? menuIndex - 3 : menuIndex;
        }
        return menuIndex - 4;
    }
    return menuIndex >= 3 ? menuIndex - 3 : menuIndex;
}

} // namespace SubtitleMenuIndex
