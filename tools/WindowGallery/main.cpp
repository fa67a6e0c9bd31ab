// Usage: WindowGallery [<page>] <output.png>, the pages listed in the table below.
// Without a page: a window with our own title bar carrying a header view, over a content view with a search
// field, text cells, link labels and the tip bubble, drawn with the dark theme's slice sheets.

#include "AfterTasksPage.h"
#include "CamcorderPage.h"
#include "ControlKitPages.h"
#include "ConvertPage.h"
#include "ConvertedPage.h"
#include "DeleteConfirmationPage.h"
#include "DownloadPagePages.h"
#include "DownloadedPage.h"
#include "DownloadingPage.h"
#include "EditWindowPage.h"
#include "FlyInPage.h"
#include "FormatsPage.h"
#include "Foundation/CocoaAdditions/AttributedString.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/WindowAccessoryView.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Cell/MGTextFieldCell.h"
#include "Foundation/CocoaControl/Cell/MGTokenTextFieldCell.h"
#include "Foundation/CocoaControl/Cell/MiddleTextAndInstallImageCell.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/HyperlinkTextField.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/View/UrlLabel.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "GifMakerPage.h"
#include "ImageConverterPage.h"
#include "LoadMediaPage.h"
#include "MainModule/AppEntry/AppIdentity.h"
#include "MainWindowPage.h"
#include "MediaListPage.h"
#include "PlayerPage.h"
#include "PreferencesPage.h"
#include "RowsPage.h"
#include "SettingsPage.h"
#include "ShellPage.h"
#include "TimelinePage.h"
#include "ToolboxPage.h"
#include "EditPanePages.h"
#include "EditEffectPage.h"
#include "EditSubtitlePage.h"
#include "TransferPages.h"
#include "TrimPage.h"
#include "DeviceMediaPages.h"
#include "VRModePage.h"
#include "VideoCompressPage.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>

#include <cstdio>

namespace {

// The label has no parent yet; adding it to the grid hands it to the content widget, which then
// deletes it.
QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    // If no custom font is available at this size, the application's default font is used.
    QFont font = FontExtension::customFontOfSize(12).value_or(QFont());
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #7f7f7f"));
    return label;
}

} // namespace

int main(int argc, char* argv[])
{
    // Created before any widget and destroyed after the window below, as Qt requires of widgets
    // and their application.
    QApplication app(argc, argv);
    AppIdentity::apply();
    using PageRenderer = bool (*)(const QString&);
    // Maps each page name on the command line to the function that draws it. All share one
    // signature: take the output path, return whether the picture was saved. The cast on the main
    // window entry names the exact signature wanted. A new page needs its header above and an
    // entry here; the usage text picks up the name by itself.
    const QHash<QString, PageRenderer> pages{{QStringLiteral("shell"), renderShellPage},
                                             {QStringLiteral("tables"), renderTablesPage},
                                             {QStringLiteral("panels"), renderPanelsPage},
                                             {QStringLiteral("popups"), renderPopupsPage},
                                             {QStringLiteral("rows"), renderRowsPage},
                                             {QStringLiteral("media-list"), renderMediaListPage},
                                             {QStringLiteral("main"), static_cast<PageRenderer>(renderMainWindowPage)},
                                             {QStringLiteral("main-fr"), renderFrenchMainWindowPage},
                                             {QStringLiteral("formats"), renderFormatsPage},
                                             {QStringLiteral("delete"), renderDeleteConfirmationPage},
                                             {QStringLiteral("converted"), renderConvertedPage},
                                             {QStringLiteral("loadmedia"), renderLoadMediaPage},
                                             {QStringLiteral("encoder-settings"), renderEncoderSettingsPage},
                                             {QStringLiteral("media-info"), renderMediaInformationPage},
                                             {QStringLiteral("preferences"), renderPreferencesPage},
                                             {QStringLiteral("convert"), renderConvertPage},
                                             {QStringLiteral("vr-mode"), renderVRModePage},
                                             {QStringLiteral("after-tasks"), renderAfterTasksPage},
                                             {QStringLiteral("handoff"), renderHandOffPage},
                                             {QStringLiteral("video-compress"), renderVideoCompressPage},
                                             {QStringLiteral("gif-maker"), renderGifMakerPage},
                                             {QStringLiteral("image-converter"), renderImageConverterPage},
                                             {QStringLiteral("camcorder"), renderCamcorderPage},
                                             {QStringLiteral("camcorder-browser"), renderClipBrowserPage},
                                             {QStringLiteral("fly-in"), renderFlyInPage},
                                             {QStringLiteral("timeline"), renderTimelinePage},
                                             {QStringLiteral("toolbox"), renderToolboxPage},
                                             {QStringLiteral("vr-converter"), renderVRConverterPage},
                                             {QStringLiteral("trim"), renderTrimPage},
                                             {QStringLiteral("player"), renderPlayerPage},
                                             {QStringLiteral("downloading"), renderDownloadingPage},
                                             {QStringLiteral("downloaded"), renderDownloadedPage},
                                             {QStringLiteral("download-dialogs"), renderDownloadDialogsPage},
                                             {QStringLiteral("download-page"), renderDownloadPage},
                                             {QStringLiteral("link-intake"), renderLinkIntakePage},
                                             {QStringLiteral("transfer-connect"), renderTransferConnectPage},
                                             {QStringLiteral("transfer"), renderTransferPage},
                                             {QStringLiteral("device-media"), renderDeviceMediaPage},
                                             {QStringLiteral("edit-window"), renderEditWindowPage},
                                             {QStringLiteral("edit-crop"), renderEditCropPage},
                                             {QStringLiteral("edit-watermark"), renderEditWatermarkPage},
                                             {QStringLiteral("edit-audio"), renderEditAudioPage},
                                             {QStringLiteral("edit-effect"), renderEditEffectPage},
                                             {QStringLiteral("edit-subtitle"), renderEditSubtitlePage},
                                             {QStringLiteral("metadata-editor"), renderMetaDataEditorPage}};
    // A name is looked up just when two arguments are given, and an unknown one yields a null
    // pointer. So "trim out.png" finds a renderer, while "out.png" alone leaves it null.
    const PageRenderer page = argc == 3 ? pages.value(QString::fromLocal8Bit(argv[1])) : nullptr;
    // One argument is valid without a page. Any other count, or two arguments with an unknown
    // name, ends in the usage text.
    if (argc != 2 && !page) {
        QStringList names = pages.keys();
        // A QHash has no fixed order, so the names are sorted to keep the usage text the same from
        // run to run.
        names.sort();
        std::fprintf(stderr, "usage: WindowGallery [%s] <output.png>\n", qUtf8Printable(names.join(QLatin1Char('|'))));
        // Exit code 2 means a wrong command line; a picture that could not be made or saved gives
        // 1.
        return 2;
    }
    // The theme is chosen before the configuration is reloaded, and both precede every widget, so
    // the named pages and the default window start from the same dark setup.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    if (page) {
        // With a page name the output path is the second argument, and the default window below is
        // never built.
        return page(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }

    // On the stack, so it goes away before the application object does, taking its child widgets
    // with it.
    CustomTitleBarWindow window;
    window.setWindowTitle(QStringLiteral("Castravo Altivo"));
    window.resize(560, 330);

    // A header view in the title bar: a heading, a search field and a button at the right.
    auto* header = new QWidget;
    header->resize(560, 44);
    // Giving the layout its widget here means that whatever is added to it becomes a child of the
    // header.
    auto* headerLayout = new QHBoxLayout(header);
    // Of the 44 px height 28 remain, enough for the 24 px search field and the 26 px button. Of
    // the 560 px width 464 remain; those two take 280, leaving 184 for the heading, the stretch
    // and the spacing.
    headerLayout->setContentsMargins(84, 8, 12, 8);
    auto* heading = new QLabel(QStringLiteral("Convert"));
    heading->setFont(FontExtension::customBoldFontOfSize(15).value_or(QFont()));
    heading->setStyleSheet(QStringLiteral("color: #dadada"));
    headerLayout->addWidget(heading);
    // Takes up the spare width, which pushes the search field and the button to the right edge.
    headerLayout->addStretch(1);
    auto* search = new SearchField;
    search->setFixedSize(190, 24);
    headerLayout->addWidget(search);
    auto* add = new MGHoverButton;
    add->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    add->setText(QStringLiteral("Add Files"));
    add->setFixedSize(90, 26);
    headerLayout->addWidget(add);
    // The last number repeats the header's own height; change the two together.
    WindowAccessoryView::addViewToTitleBarEX(&window, header, 0, 44);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);

    // Each row puts its caption in column 0 and its control in column 1.
    grid->addWidget(caption(QStringLiteral("Output folder")), 0, 0);
    // The field takes over the cell through the unique_ptr, so later changes go through
    // folder->cell().
    auto* folder = new CellTextField(std::make_unique<MGTextFieldCell>());
    folder->setStringValue(QStringLiteral("/home/user/Videos/Castravo Altivo"));
    folder->cell()->setEditable(true);
    folder->setFixedHeight(26);
    grid->addWidget(folder, 0, 1);

    grid->addWidget(caption(QStringLiteral("Tags")), 1, 0);
    auto* tokens = new CellTextField(std::make_unique<MGTokenTextFieldCell>());
    tokens->setStringValue(QStringLiteral("holiday, 2024, family"));
    tokens->setFixedHeight(26);
    grid->addWidget(tokens, 1, 1);

    grid->addWidget(caption(QStringLiteral("Installing")), 2, 0);
    // The cell is set up completely while this pointer still owns it, since the move into the
    // field leaves the pointer null.
    auto installCell = std::make_unique<MiddleTextAndInstallImageCell>();
    // Scaled to exactly 64 x 36 whatever the shape of the source, so it fits the 44 px row with 8
    // px to spare.
    installCell->setImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-38_"))
                              .scaled(64, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    installCell->setProgress(35);
    installCell->setTextColor(ThemeColor::commonTextColor());
    auto* install = new CellTextField(std::move(installCell));
    install->setStringValue(QStringLiteral("Holiday clip.mp4 — copying to the device"));
    install->setFixedHeight(44);
    grid->addWidget(install, 2, 1);

    grid->addWidget(caption(QStringLiteral("Links")), 3, 0);
    auto* links = new QWidget;
    auto* linksLayout = new QHBoxLayout(links);
    // Without margins the first link starts at the same left edge as the fields in the rows above.
    linksLayout->setContentsMargins(0, 0, 0, 0);
    auto* home = new QVUrlLabel;
    home->setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    home->setStringValue(QStringLiteral("Visit the home page"));
    home->setUrl(QStringLiteral("https://www.example.com/"));
    home->setFixedSize(150, 20);
    // Comes after the font, text and address, so that whatever it rebuilds can draw on all three.
    home->resetAttributedString();
    linksLayout->addWidget(home);
    auto* faq = new UrlLabel;
    faq->setText(QStringLiteral("https://www.example.com/faq/devices"));
    faq->setFixedSize(170, 20);
    linksLayout->addWidget(faq);
    // Keeps both fixed-width links together at the left instead of spreading them over the column.
    linksLayout->addStretch(1);
    grid->addWidget(links, 3, 1);

    // Aligned to the top so that the caption stands beside the first line of the help text when
    // that wraps.
    grid->addWidget(caption(QStringLiteral("Help")), 4, 0, Qt::AlignTop);
    auto* help = new HyperlinkTextField;
    // The base format for the whole text; the link format below is added over part of it and sets
    // no font of its own.
    QTextCharFormat plain;
    plain.setForeground(ThemeColor::commonTextColor().color());
    plain.setFont(FontExtension::customFontOfSize(12).value_or(QFont()));
    AttributedString text(QStringLiteral("Phone not found? Read the connection guide and make sure the phone is "
                                         "unlocked and trusts this computer."),
                          plain);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://www.example.com/guide"));
    link.setForeground(ThemeColor::orangeTextColor().color());
    link.setFontUnderline(true);
    // The range must follow the wording: "Phone not found? Read the " is 26 characters long, and
    // "connection guide" after it is 10 + 1 + 5 = 16. Editing the sentence before or inside the
    // link means counting again.
    text.addAttributes(link, 26, 16);
    help->setAttributedStringValue(text);
    help->setMinimumHeight(36);
    grid->addWidget(help, 4, 1);
    // Extra width goes to the controls, while the caption column keeps the width its labels need.
    grid->setColumnStretch(1, 1);
    // Row 5 holds nothing and takes the spare height, so rows 0 to 4 stay packed at the top.
    grid->setRowStretch(5, 1);
    window.setContentView(content);

    // The pointer away from the window, so that no control is drawn hovered.
    QCursor::setPos(0, 0);
    WindowCommon::moveWindowToCenter(&window, QRect());
    window.show();
    // Lets the layouts settle first: the tip's position is worked out from where the token field
    // has been placed in the window.
    QApplication::processEvents();

    // The tip bubble under the token field, as the tool bar places it, composed onto the picture
    // where it lies on screen.
    const QPoint tipPoint = tokens->mapTo(&window, QPoint(120, tokens->height()));
    // The point is 120 px in from the field's left edge and 26 px down, its full height, so it
    // lies on the bottom edge, in window coordinates.
    ShowTipMessage::share().showTipWithStringPoint(QStringLiteral("Separate tags with commas"), tipPoint, &window);
    QApplication::processEvents();
    // Fetched after a tip has been shown and its events have run; the pointer is used below for
    // both position and picture.
    TipBubbleWindow* bubble = ShowTipMessage::share().getTipWindow();
    ShowTipMessage::share().showTipWithStringPoint(QStringLiteral("Separate tags with commas"), tipPoint, &window);
    QApplication::processEvents();

    // Grabbing a window draws it and its child widgets but not other top-level windows, so the
    // bubble has to be added separately.
    QImage picture = window.grab().toImage();
    {
        QPainter painter(&picture);
        // The difference of the two screen positions is the place in the picture: a window at
        // (400, 200) and a bubble at (520, 330) put it at (120, 130). The enclosing block ends the
        // painter before the picture is saved.
        painter.drawImage(bubble->pos() - window.pos(), bubble->grab().toImage());
    }
    // Just one argument can have led here, so the output path is the first one.
    const bool saved = picture.save(QString::fromLocal8Bit(argv[1]));
    return saved ? 0 : 1;
}
