/*
 * Shows a themed message box either as a blocking modal dialog or as a sheet that returns at once.
 * The static forms at the end gather their arguments and go through runModalForm or runSheetForm,
 * which create a box, overwrite the constructor's default texts through the setters and lay out
 * the buttons once the texts are known. A click ends the box through clickButton with 1 for the
 * default button, 2 for the second and 3 for the third; closing a modal box gives 0. Modal callers
 * get that code as the return value, sheet callers through the didEnd callback.
 */
#include "BasicModule/MessageBox/MGMessageBox.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// These strings are lookup keys for UIManager::sliceNamedInMain, so a changed letter asks for a
// different image.
const QString kInfoImage = QStringLiteral("MessageBox_Info");
const QString kQuestionImage = QStringLiteral("MessageBox_Qustion");
const QString kWarningImage = QStringLiteral("MessageBox_Warning");

// The box's own geometry; the rules of the box (note, link line, buttons) act on it.
constexpr int kBoxWidth = 460;
constexpr int kBoxHeight = 180;
constexpr int kMargin = 20;
constexpr int kButtonHeight = 32;
constexpr int kButtonWidth = 96;
constexpr int kButtonGap = 8;
constexpr int kButtonPadding = 4;
const QRect kImageFrame(24, 24, 48, 48);
// The texts start 16 points right of the image (24 + 48 + 16 = 88) and end at 440, which leaves
// the 20 point margin in a box 460 wide.
const QRect kMessageFrame(88, 22, 352, 46);
const QRect kNoteFrame(88, 72, 352, 50);
// The link line lies inside the note's area, so only one of the two can be on show; setTipUrl
// hides the note for this reason.
const QRect kLinkFrame(88, 78, 352, 20);

void colour(QLabel* label, const ThemeColor& color)
{
    // Changing one role in a copy of the palette leaves the label's other colours as they were.
    // The colour is read once here.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
}

MGHoverButton* makeButton(QWidget* parent, int preset)
{
    auto* button = new MGHoverButton(parent);
    button->setButtonDisplayType(preset);
    button->setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    return button;
}

// What a modal form shows; null texts leave the set-up's.
struct ModalForm {
    // The static forms fill this struct by position, so adding or moving a member means changing
    // each of their initialiser lists.
    QString message;
    QString title;
    QString note; // every modal form sets it: a null note lowers the message
    QString defaultButton;
    QString otherButton;
    QString threeButton;
    // Set by the forms with a single button; otherwise a null otherButton would leave the
    // constructor's "NO" on show.
    bool hideSecond = false;
    QString defaultImage;
    // When null, the slice named by defaultImage is shown instead.
    QImage image;
};

// The modal forms: built, placed over the parent, filled, run.
int runModalForm(const QRect& parentRect, const ModalForm& form)
{
    MGMessageBox box;
    // Centring uses the box's current size. Nothing below resizes the box, so it can be placed
    // before it is filled.
    box.setFrameOriginWithParentRect(parentRect);
    box.setTitle(form.title);
    box.setMessage(form.message);
    box.setNote(form.note);
    box.setDefaultButton(form.defaultButton);
    box.setOtherButton(form.otherButton);
    box.setThreeButton(form.threeButton);
    box.setImage(form.image.isNull() ? UIManager::sliceNamedInMain(form.defaultImage) : form.image);
    if (form.hideSecond) {
        box.setHiddenNoButton();
    }
    return box.runModal();
}

// The sheet forms: sized, filled, attached to the parent window; the box deletes itself.
void runSheetForm(QSizeF frameSize, QWidget* parentWindow, const MGMessageBox::DidEnd& didEnd,
                  const std::function<void(MGMessageBox&)>& fill)
{
    // Allocated on the heap because the sheet outlives this call; the finished connection below
    // releases it.
    auto* box = new MGMessageBox(true, parentWindow);
    // The size must be set before fill runs: setTipUrl reads the height to place the buttons.
    if (MGMessageBox::frameSizeApplies(frameSize)) {
        box->setFrameSize(frameSize);
    }
    // Set before fill, so a form's null image leaves this warning picture in place.
    box->setImage(UIManager::sliceNamedInMain(kWarningImage));
    fill(*box);
    // open() does not fit the buttons as runModal does, so it is done here, after fill has set
    // their texts.
    box->layoutButtons();
    box->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    if (parentWindow) {
        // A sheet drops from the top of its window, or from where the window says its sheets go.
        const QVariant top = parentWindow->property("sheetTop");
        // Centred across the parent: a box 600 wide over a window 800 wide starts 100 points from
        // its left edge. mapToGlobal is needed because a top-level widget is moved in screen
        // coordinates.
        const QPoint origin = parentWindow->mapToGlobal(
            QPoint((parentWindow->width() - box->width()) / 2, top.isValid() ? top.toInt() : 0));
        box->move(origin);
    }
    box->open();
    if (didEnd) {
        // The callback is copied into the lambda, since the caller's reference may be gone by the
        // time the sheet ends.
        QObject::connect(box, &QDialog::finished, box, [didEnd](int code) { didEnd(code); });
    }
    // Deletion waits for the event loop, so the didEnd callback and the rest of clickButton still
    // run on a live box.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
}

} // namespace

MGMessageBox::MGMessageBox(bool sheet, QWidget* parent)
    : QDialog(parent, sheet ? Qt::Sheet : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_sheet(sheet)
{
    resize(kBoxWidth, kBoxHeight);
    m_imageView = new QLabel(this);
    m_imageView->setGeometry(kImageFrame);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_messageField = new QLabel(this);
    m_messageField->setGeometry(kMessageFrame);
    m_messageField->setWordWrap(true);
    m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_messageField->setFont(FontExtension::customBoldFontOfSize(14).value_or(QFont()));
    m_noteField = new QLabel(this);
    m_noteField->setGeometry(kNoteFrame);
    m_noteField->setWordWrap(true);
    m_noteField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noteField->setFont(FontExtension::customFontOfSize(12).value_or(QFont()));
    m_linkLabel = new QVUrlLabel(this);
    m_linkLabel->setGeometry(kLinkFrame);

    // The first positions run leftwards from the margin: top 180 - 20 - 32 = 128, then x 344, 240
    // and 136. layoutButtons at the end of the constructor refits them to their texts.
    const int buttonTop = kBoxHeight - kMargin - kButtonHeight;
    m_defaultButton = makeButton(this, MGHoverButtonDisplayTypeDialog);
    m_defaultButton->setGeometry(kBoxWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    m_secondButton = makeButton(this, MGHoverButtonDisplayTypeFill);
    m_secondButton->setGeometry(m_defaultButton->x() - kButtonGap - kButtonWidth, buttonTop, kButtonWidth,
                                kButtonHeight);
    m_thirdButton = makeButton(this, MGHoverButtonDisplayTypeFill);
    m_thirdButton->setGeometry(m_secondButton->x() - kButtonGap - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    // Stays hidden until setThreeButton gets a non-empty title.
    m_thirdButton->hide();
    for (MGHoverButton* button : {m_defaultButton, m_secondButton, m_thirdButton}) {
        // The button is captured by value, so each connection keeps its own sender after the loop
        // variable has moved on.
        connect(button, &QAbstractButton::clicked, this, [this, button] { clickButton(button); });
    }

    // The set-up of the box.
    if (!m_sheet) {
        setWindowTitle(tr("Castravo Altivo"));
    }
    m_linkLabel->hide();
    m_imageView->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(kInfoImage)));
    m_secondButton->setText(tr("NO"));
    m_defaultButton->setText(tr("YES"));
    colour(m_messageField, ThemeColor::commonTextColor());
    colour(m_noteField, ThemeColor::commonTextColor());
    m_linkLabel->setNormalForegroundColor(ThemeColor::commonTextColor());
    layoutButtons();
}

MGMessageBox::~MGMessageBox() = default;

void MGMessageBox::setTitle(const QString& title)
{
    // Null means "not given" and keeps the current title, while an empty but non-null string
    // replaces it. setMessage, setTip, setDefaultButton and setOtherButton follow the same rule.
    if (!title.isNull()) {
        setWindowTitle(title);
    }
}

void MGMessageBox::setMessage(const QString& message)
{
    if (!message.isNull()) {
        m_messageField->setText(message);
    }
}

void MGMessageBox::setNote(const QString& note)
{
    // Unlike the title and message, an empty note counts as none and does not clear a note set
    // earlier.
    if (!note.isEmpty()) {
        m_noteField->setText(note);
        return;
    }
    // Without a note the message drops 10 points, from y 22 to 32 in a box of the initial size.
    // The flag keeps repeated calls from lowering it further.
    if (!m_messageLowered) {
        m_messageLowered = true;
        m_messageField->move(m_messageField->x(), m_messageField->y() + 10);
    }
}

void MGMessageBox::setTip(const QString& tip)
{
    if (!tip.isNull()) {
        // Sets the text only; the link line stays hidden until setTipUrl shows it.
        m_linkLabel->setStringValue(tip);
    }
}

void MGMessageBox::setTipUrl(const QString& url)
{
    m_linkLabel->show();
    m_noteField->hide();
    m_linkLabel->setUrl(url);
    m_linkLabel->setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    m_linkLabel->setNormalForegroundColor(ThemeColor::orangeTextColor());
    m_linkLabel->resetAttributedString();
    // The link forms are 600 points wide; the buttons sit at its bottom right.
    const int top = height() - kMargin - kButtonHeight;
    m_secondButton->setGeometry(270, top, 180, kButtonHeight);
    // The right edge is 460 + 120 = 580, 20 points short of the 600. A later layoutButtons places
    // the second button again, from the default button's left edge.
    m_defaultButton->setGeometry(460, top, 120, kButtonHeight);
}

void MGMessageBox::setImage(const QImage& image)
{
    if (!image.isNull()) {
        m_imageView->setPixmap(QPixmap::fromImage(image));
    }
}

void MGMessageBox::setDefaultButton(const QString& title)
{
    if (!title.isNull()) {
        m_defaultButton->setText(title);
    }
}

void MGMessageBox::setOtherButton(const QString& title)
{
    if (!title.isNull()) {
        m_secondButton->setText(title);
    }
}

void MGMessageBox::setThreeButton(const QString& title)
{
    // An empty title leaves the third button as it is, hidden in a new box. Showing it is explicit
    // because the constructor hid it explicitly.
    if (!title.isEmpty()) {
        m_thirdButton->setText(title);
        m_thirdButton->show();
    }
}

void MGMessageBox::setHiddenNoButton()
{
    m_secondButton->hide();
}

void MGMessageBox::setFrameSize(QSizeF size)
{
    const QSize target(qRound(size.width()), qRound(size.height()));
    // Taken before the resize, as size() changes with it. Going from 460 by 180 to 600 by 240
    // gives 140 and 60: the buttons move by both, and the message grows from 352 by 46 to 492 by
    // 106.
    const QSize delta = target - this->size();
    resize(target);
    // The buttons keep their place at the bottom right, the texts widen with the box.
    for (QWidget* button : {static_cast<QWidget*>(m_defaultButton), static_cast<QWidget*>(m_secondButton),
                            static_cast<QWidget*>(m_thirdButton)}) {
        button->move(button->pos() + QPoint(delta.width(), delta.height()));
    }
    for (QWidget* text : {static_cast<QWidget*>(m_messageField), static_cast<QWidget*>(m_noteField),
                          static_cast<QWidget*>(m_linkLabel)}) {
        // The floor of 40 keeps a text from reaching a zero or negative width when the box is made
        // very narrow.
        text->resize(std::max(40, text->width() + delta.width()), text->height());
    }
    // A taller box is room for a longer message (a list of names): the message grows and the
    // note and link below it move down with the buttons.
    if (delta.height() > 0) {
        m_messageField->resize(m_messageField->width(), m_messageField->height() + delta.height());
        for (QWidget* below : {static_cast<QWidget*>(m_noteField), static_cast<QWidget*>(m_linkLabel)}) {
            below->move(below->pos() + QPoint(0, delta.height()));
        }
    }
}

QPoint MGMessageBox::originOverParent(const QRect& parentRect, QSize boxSize)
{
    const int dx = parentRect.width() - boxSize.width();
    const int dy = parentRect.height() - boxSize.height();
    // Over a parent at (100, 50) of 1000 by 800, a box of 460 by 180 goes to (100 + 270, 50 + 310)
    // = (370, 360). A box larger than the parent gets a negative offset and sticks out on both
    // sides.
    return {parentRect.x() + dx / 2, parentRect.y() + dy / 2};
}

void MGMessageBox::setFrameOriginWithParentRect(const QRect& parentRect)
{
    // The all-zero rectangle means there is no parent, and the box is centred on the primary
    // screen's available area. A zero-sized rectangle elsewhere is not equal to it and is used as
    // a parent.
    if (parentRect == QRect()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no screen the box's own size stands in for the area, which puts the box next to the
        // origin.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
        move(area.center() - QPoint(width() / 2, height() / 2));
        return;
    }
    move(originOverParent(parentRect, size()));
}

// Fits the buttons from right to left. The order matters: each step reads the x that the previous
// fit left behind, so a button must be fitted before its left neighbour is placed.
void MGMessageBox::layoutButtons()
{
    using namespace ViewAdaptFrame;
    // Hidden buttons take part too, so the gaps stay the same whichever is shown.
    frameToFitWithAlign(m_defaultButton, AlignRightEdge, kButtonPadding);
    setMaxX(m_secondButton, m_defaultButton->x() - kButtonGap);
    frameToFitWithAlign(m_secondButton, AlignRightEdge, kButtonPadding);
    setMaxX(m_thirdButton, m_secondButton->x() - kButtonGap);
    frameToFitWithAlign(m_thirdButton, AlignRightEdge, kButtonPadding);
}

int MGMessageBox::runModal()
{
    raise();
    // Run here because the setters change the texts without refitting the buttons.
    layoutButtons();
    // Blocks in a nested event loop until done() and returns its code.
    return exec();
}

void MGMessageBox::clickButton(MGHoverButton* sender)
{
    // Hiding first takes the box off the screen before done() emits finished and a didEnd callback
    // runs. For a modal box, hiding asks the loop in exec() to quit, but exec() reads the result
    // only after this method has returned, so the code set by done() still counts.
    hide();
    if (m_sheet) {
        // For the three buttons this gives the same codes as the modal line below; the two differ
        // only in which code is the fallback. Code 1 equals QDialog::Accepted, so the default
        // button also emits accepted().
        done(sender == m_thirdButton ? 3 : sender == m_secondButton ? 2 : 1);
        return;
    }
    done(sender == m_defaultButton ? 1 : sender == m_secondButton ? 2 : 3);
}

// QDialog routes both Escape and the window's close request through this method, so one override
// covers both. For a sheet it does nothing: the box stays visible and the close is refused.
void MGMessageBox::reject()
{
    // A sheet ends only by its buttons; a modal box closed by its close button or Escape answers 0.
    if (!m_sheet) {
        hide();
        done(0);
    }
}

void MGMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter press the default button, as a box's default button answers them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so the key takes the same path through clickButton as the mouse.
        m_defaultButton->click();
        return;
    }
    // The base class must see the other keys, as it is what turns Escape into reject().
    QDialog::keyPressEvent(event);
}

void MGMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is looked up at each paint, unlike the label colours set once in the constructor.
    painter.fillRect(rect(), ThemeColor::windowBackgroundColor().color());
}

void MGMessageBox::mousePressEvent(QMouseEvent* event)
{
    // The box moves when its background is dragged.
    if (!m_sheet && event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QDialog::mousePressEvent(event);
}

int MGMessageBox::messageTitleQuestion(const QString& message, const QString& title, const QString& question,
                                       const QString& defaultButton, const QString& otherButton, const QImage& image,
                                       const QRect& parentRect)
{
    // The empty braces are the unused third button. Answers 1, 2, or 0 when closed.
    return runModalForm(parentRect,
                        {message, title, question, defaultButton, otherButton, {}, false, kInfoImage, image});
}

int MGMessageBox::messageTitleNote(const QString& message, const QString& title, const QString& note,
                                   const QString& defaultButton, const QImage& image, const QRect& parentRect)
{
    // With the second button hidden, the answer is 1, or 0 when closed.
    return runModalForm(parentRect, {message, title, note, defaultButton, {}, {}, true, kInfoImage, image});
}

int MGMessageBox::questionTitleDefaultButton(const QString& message, const QString& title, const QString& defaultButton,
                                             const QString& otherButton, const QImage& image, const QRect& parentRect)
{
    // The empty note makes setNote lower the message.
    return runModalForm(parentRect, {message, title, {}, defaultButton, otherButton, {}, false, kQuestionImage, image});
}

int MGMessageBox::questionTitleNote(const QString& message, const QString& title, const QString& note,
                                    const QString& defaultButton, const QString& otherButton,
                                    const QString& threeButton, const QImage& image, const QRect& parentRect)
{
    // The answer can be 3 only when threeButton is not empty, since that button is otherwise never
    // shown.
    return runModalForm(parentRect,
                        {message, title, note, defaultButton, otherButton, threeButton, false, kQuestionImage, image});
}

int MGMessageBox::warning(const QString& message, const QString& title, const QString& note,
                          const QString& defaultButton, const QImage& image, const QRect& parentRect)
{
    return runModalForm(parentRect, {message, title, note, defaultButton, {}, {}, true, kWarningImage, image});
}

int MGMessageBox::beginSheetMessageDefaultButton(const QString& message, const QString& defaultButton,
                                                 const QImage& image, QSizeF frameSize, QWidget* parentWindow)
{
    // Capturing by reference is sound because fill runs before runSheetForm returns. With no
    // didEnd passed, the sheet's code goes nowhere.
    runSheetForm(frameSize, parentWindow, {}, [&](MGMessageBox& box) {
        box.setMessage(message);
        box.setDefaultButton(defaultButton);
        box.setImage(image);
        box.setHiddenNoButton();
    });
    // The 0 comes back while the sheet is still open and says nothing about how it ends.
    return 0;
}

int MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonImage(const QString& message, const QString& note,
                                                                 const QString& noteUrl, const QString& defaultButton,
                                                                 const QImage& image, QSizeF frameSize,
                                                                 QWidget* parentWindow)
{
    runSheetForm(frameSize, parentWindow, {}, [&](MGMessageBox& box) {
        box.setMessage(message);
        box.setTip(note);
        // Must stay ahead of the sheet's layoutButtons, which starts from the positions set here.
        box.setTipUrl(noteUrl);
        box.setDefaultButton(defaultButton);
        box.setImage(image);
        box.setHiddenNoButton();
    });
    return 0;
}

int MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
    const QString& message, const QString& note, const QString& noteUrl, const QString& defaultButton,
    const QString& otherButton, const QString& threeButton, const QImage& image, QSizeF frameSize, const DidEnd& didEnd,
    QWidget* parentWindow)
{
    // didEnd receives 1, 2 or 3 from the buttons, and no 0 for Escape or closing, because a sheet
    // ignores reject().
    runSheetForm(frameSize, parentWindow, didEnd, [&](MGMessageBox& box) {
        box.setMessage(message);
        box.setTip(note);
        box.setTipUrl(noteUrl);
        box.setDefaultButton(defaultButton);
        box.setOtherButton(otherButton);
        if (otherButton.isEmpty()) {
            // No other button asked for: the set-up's "NO" does not show.
            box.setHiddenNoButton();
        }
        // An empty title keeps the third button hidden, so it needs no check like the one for the
        // other button.
        box.setThreeButton(threeButton);
        box.setImage(image);
    });
    return 0;
}
