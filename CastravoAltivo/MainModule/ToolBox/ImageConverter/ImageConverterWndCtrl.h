#pragma once

#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewDelegate.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManagerDelegate.h"
#include "MainModule/ToolBox/VideoCompress/DragView.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ICCollectionView;
class IM_ImageItemCtrl;
class ImageConverterManager;
class MGCheckButton;
class MGHoverButton;
class MGProgressIndicator;
class PhotoEditWindowCtl;

class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;

// The "Image Converter" window: pictures collected through the media loader sheet or a drop, one
// output type, folder, size and quality, per-picture edits, and Convert All through the shared
// ImageConverterManager, never overwriting a file. Modal; built in code. Only "kICOutputFormat" and
// "imagePath" outlive it. GUI thread.
class ImageConverterWndCtrl : public QDialog,
                              public MediaLoaderCtrDelegate,
                              public DragViewDelegate,
                              public ImageConverterManagerDelegate,
                              public ICCollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 860;
    static constexpr int kHeight = 600;

    // Replaceable parts, for tests: a yes/no question (1 for Yes), a warning, the folder chooser
    // (empty for Cancel), the reveal of a path, and the size and quality dialog (none for Cancel).
    using Question = std::function<int(QWidget* parent, const QString& text)>;
    using Warning = std::function<void(QWidget* parent, const QString& text)>;
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    using Reveal = std::function<void(const QString& path)>;
    using SettingsDialog = std::function<std::optional<QVariantMap>(QWidget* parent, const QVariantMap& opts,
                                                                    int srcWidth, int srcHeight)>;

    explicit ImageConverterWndCtrl(QWidget* parent = nullptr, ImageConverterManager* manager = nullptr);
    ~ImageConverterWndCtrl() override;

    // Centred over the main window's frame; returns when the window has closed.
    int runModal();

    void setQuestion(Question question) { m_question = std::move(question); }
    void setWarning(Warning warning) { m_warning = std::move(warning); }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }
    void setSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }
    // Runs the photo editor in place of its modal run (for tests); answers its result.
    using PhotoEditorRun = std::function<int(PhotoEditWindowCtl& editor)>;
    void setPhotoEditorRun(PhotoEditorRun run) { m_photoEditorRun = std::move(run); }

    // List.
    void addImageItems(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items);
    void removeImageItems(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items);
    const QList<std::shared_ptr<IM_ImageItemCtrl>>& imageItems() const { return m_imgItems; }
    void reload();
    void reloadItemAtIndex(int index);
    QString selectedOutputFormat() const;
    QString outputFormat() const { return m_outputFormat; }
    QString outputPath() const;
    QVariantMap convertOpts() const { return m_convertOpts; }
    // The default output folder ("<Pictures>/Ostrelle Castravo").
    static QString defaultOutputPath();

    // Actions.
    void loadFiles();
    void clickBtnFormats(int index);
    void otherConvertPathSelect();
    // `item` null: the whole list.
    void clickBtnSettings(const std::shared_ptr<IM_ImageItemCtrl>& item);
    void clickBtnCheckAll();
    void clickBtnDeleteAll();
    void clickBtnConvertAll();
    void clickBtnCancel();
    void preview();
    void location(bool fromMenu);
    void deleteSelected();
    void clearConvertedTask();
    void showAttribute();
    // Gives `item` a free output title and path in the output folder.
    void autoRenameMediaItemView(const std::shared_ptr<IM_ImageItemCtrl>& item);
    // Applies size and quality settings to one picture or (item null) to all.
    void applyConvertOpts(const std::shared_ptr<IM_ImageItemCtrl>& item, const QVariantMap& opts);

    // Parts, for tests and the gallery.
    MGHoverButton* addImagesButton() const { return m_btnAddImages; }
    MGHoverButton* deleteAllButton() const { return m_btnDeleteAll; }
    MGCheckButton* selectAllButton() const { return m_btnSelectAll; }
    MGHoverButton* settingsButton() const { return m_btnSettings; }
    MGHoverButton* convertAllButton() const { return m_btnConvertAll; }
    MGHoverButton* startupButton() const { return m_btnStartup; }
    QComboBox* outputFormatsBox() const { return m_btnOutputFormats; }
    QComboBox* outputPathsBox() const { return m_btnOutputPaths; }
    ICCollectionView* collectionView() const { return m_collectionView; }
    DragView* dragView() const { return m_dragView; }
    QStackedWidget* contentBox() const { return m_contentBox; }
    QDialog* progressWindow() const { return m_wndIndicator; }
    QLabel* indicatorTitle() const { return m_lblIndicatorTitle; }
    QLabel* indicatorValue() const { return m_lblIndicatorValue; }
    MGHoverButton* cancelButton() const { return m_btnCancel; }
    QMenu* contextMenu() const { return m_contextMenu; }
    MediaLoaderCtr* mediaLoader() const { return m_mediaLoader; }

signals:
    // A batch ended and its sheet closed.
    void convertDidEnd();
    // An import ended (pictures added or not).
    void importDidEnd();

protected:
    // MediaLoaderCtrDelegate
    void importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList& cancelFiles) override;
    // DragViewDelegate
    void dragViewDidDragEnd(DragView* view, const QStringList& files) override;
    // ImageConverterManagerDelegate
    void imageConverterManagerWillStart() override;
    void imageConverterManagerDidFinishOneTask(const std::shared_ptr<IM_ImageItemCtrl>& item) override;
    void imageConverterManagerDidFinishAllTasks() override;
    // ICCollectionViewDelegate
    void collectionViewDidSendCommand(ICCollectionView*, int command, ICCollectionViewItem* cell) override;
    void collectionViewRightClick(ICCollectionView*, int index, const QPoint& location) override;
    void collectionViewDoubleClickAtIndex(ICCollectionView*, int index) override;

private:
    void buildWindow();
    void setupOutputFormats();
    void setupOutputPaths();
    void setContents();
    void newMediaLoader();
    int ask(const QString& text);
    void updateConvertAllState();
    void openPhotoEditor(const std::shared_ptr<IM_ImageItemCtrl>& item, int beginIndex);

    ImageConverterManager* m_manager = nullptr;
    QList<std::shared_ptr<IM_ImageItemCtrl>> m_imgItems;
    QVariantMap m_convertOpts;
    QString m_outputFormat;
    QPointer<MediaLoaderCtr> m_mediaLoader;

    QStackedWidget* m_contentBox = nullptr;
    QWidget* m_startView = nullptr;
    QLabel* m_lblStartup = nullptr;
    MGHoverButton* m_btnStartup = nullptr;
    ICCollectionView* m_collectionView = nullptr;
    QComboBox* m_btnOutputFormats = nullptr;
    QComboBox* m_btnOutputPaths = nullptr;
    QLabel* m_lblOutputFormat = nullptr;
    QLabel* m_lblOutputPath = nullptr;
    MGHoverButton* m_openOutputBtn = nullptr;
    MGHoverButton* m_btnAddImages = nullptr;
    MGHoverButton* m_btnDeleteAll = nullptr;
    MGCheckButton* m_btnSelectAll = nullptr;
    MGHoverButton* m_btnSettings = nullptr;
    MGHoverButton* m_btnConvertAll = nullptr;
    DragView* m_dragView = nullptr;
    QDialog* m_wndIndicator = nullptr;
    QLabel* m_lblIndicatorTitle = nullptr;
    QLabel* m_lblIndicatorValue = nullptr;
    MGProgressIndicator* m_progressIndicator = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
    QMenu* m_contextMenu = nullptr;

    Question m_question;
    Warning m_warning;
    FolderChooser m_folderChooser;
    Reveal m_reveal;
    SettingsDialog m_settingsDialog;
    PhotoEditorRun m_photoEditorRun;
};
