#pragma once

#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleEncodings.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CMMenu;
class CMMenuItem;
class IM_MediaItem;
class LoadSubtitleManagerDelegate;
class MGPullDownButton;
class QWidget;

// Builds the subtitle menu of one item's pull-down (internal tracks, files found beside the
// source, "No Subtitle", "Add Subtitles"), applies the picks to the item and loads further files
// through a file chooser with an encoding choice. The delegate and the button are not owned; the
// menu is rebuilt whenever it is asked for, so it mirrors the item. GUI thread.
class LoadSubtitleManager {
public:
    LoadSubtitleManager();
    ~LoadSubtitleManager();
    LoadSubtitleManager(const LoadSubtitleManager&) = delete;
    LoadSubtitleManager& operator=(const LoadSubtitleManager&) = delete;

    static LoadSubtitleManager& shareManager();

    void setDelegate(LoadSubtitleManagerDelegate* delegate) { m_delegate = delegate; }
    LoadSubtitleManagerDelegate* delegate() const { return m_delegate; }
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }

    void setSubTitleMenuWithMediaItemEx(const std::shared_ptr<IM_MediaItem>& item, MGPullDownButton* button);
    // Rebuilt on every call; null for an item without video.
    std::shared_ptr<CMMenu> subTitleMenuEx();
    std::shared_ptr<CMMenuItem> selectedItem() const { return m_selectedItem; }
    // The item's external files; when empty, filled from the subtitle files beside the source.
    QStringList externalSubtitle();

    void clickInsetChangeSubtitleEx(CMMenuItem* entry);
    void clickChangeExternalSubtitleEx(CMMenuItem* entry);
    void clickLoadSubtitleEx(CMMenuItem* entry);
    void setNoSubTitleEx();

    // The encoding menu of the default-encoding preference.
    void setSubTitleEncodingsMenuForUserDefaultWithButtonEx(MGPullDownButton* button);
    void clickChangeSubtitleEcodeEx(CMMenuItem* entry);
    std::shared_ptr<CMMenu> subTitleEncodeMenuWithArrayEx(const QList<SubtitleEncoding>& encodings);
    static QString convertCFEncodingsToLocalNSString(int32_t encoding);

    void clearSubTitleMenu();
    bool worksWhenModal() const { return true; }

    // What the file chooser gives: the chosen file (empty when none) and the encoding value.
    struct FileChoice {
        bool accepted = false;
        QString path;
        int32_t encoding = -1;
    };
    // Runs the chooser; replaceable for tests. Arguments: the parent, the start folder, the
    // name filters.
    using FileChooser = std::function<FileChoice(QWidget*, const QString&, const QStringList&)>;
    static void setFileChooser(FileChooser chooser);
    static FileChoice runFileChooser(QWidget* parent, const QString& folder, const QStringList& extensions);

private:
    void untickAll();
    // Ticks the current choice again and lets the button show it.
    void reselectCurrentEntry();
    void tellDelegate();
    void tellFailure(const QString& path, const QString& reason);

    std::shared_ptr<IM_MediaItem> m_mediaItem;
    LoadSubtitleManagerDelegate* m_delegate = nullptr;
    std::shared_ptr<CMMenu> m_subTitleMenu;
    QPointer<MGPullDownButton> m_loadSubtitleButton;
    std::shared_ptr<CMMenuItem> m_selectedItem;
    QPointer<MGPullDownButton> m_encodeButton;
};

namespace SubtitleMenuIndex {
// The item's data index of subtitle menu position `menuIndex`.
int esMenuIndexToDataIndex(int menuIndex, const IM_MediaItem& item);
} // namespace SubtitleMenuIndex
