#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class MGHoverButton;
class QLabel;
class QVUrlLabel;

// The application's one themed message box. Callers never keep a box: one static call builds it,
// fills it, shows it and, for the modal forms, answers the code of the button that closed it:
// 1 the default (rightmost) button, 2 the second, 3 the third, 0 the close button or Escape. The
// sheet forms are window-modal over a parent window, answer 0 at once, hand the end code to an
// optional callback and delete the box. Every text may be null (the set-up's text stays); a null
// image gives the form's own picture; a parent rectangle is in screen coordinates, the null
// rectangle centring the box on its screen. GUI thread only.
class MGMessageBox : public QDialog {
    Q_OBJECT
public:
    using DidEnd = std::function<void(int code)>;

    // Message and note, both buttons.
    static int messageTitleQuestion(const QString& message, const QString& title, const QString& question,
                                    const QString& defaultButton, const QString& otherButton, const QImage& image,
                                    const QRect& parentRect);
    // Message and note, the default button only.
    static int messageTitleNote(const QString& message, const QString& title, const QString& note,
                                const QString& defaultButton, const QImage& image, const QRect& parentRect);
    // A question without a note.
    static int questionTitleDefaultButton(const QString& message, const QString& title, const QString& defaultButton,
                                          const QString& otherButton, const QImage& image, const QRect& parentRect);
    // A question with a note; the third button shows when its title is not empty.
    static int questionTitleNote(const QString& message, const QString& title, const QString& note,
                                 const QString& defaultButton, const QString& otherButton, const QString& threeButton,
                                 const QImage& image, const QRect& parentRect);
    static int warning(const QString& message, const QString& title, const QString& note, const QString& defaultButton,
                       const QImage& image, const QRect& parentRect);

    // Sheets. A frame size wider than 100 points replaces the box's own size.
    static int beginSheetMessageDefaultButton(const QString& message, const QString& defaultButton, const QImage& image,
                                              QSizeF frameSize, QWidget* parentWindow);
    // With a link line in place of the note.
    static int beginSheetMessageNoteNoteUrlDefaultButtonImage(const QString& message, const QString& note,
                                                              const QString& noteUrl, const QString& defaultButton,
                                                              const QImage& image, QSizeF frameSize,
                                                              QWidget* parentWindow);
    // With a link line, both buttons and an optional third; `didEnd` hears the end code.
    static int beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
        const QString& message, const QString& note, const QString& noteUrl, const QString& defaultButton,
        const QString& otherButton, const QString& threeButton, const QImage& image, QSizeF frameSize,
        const DidEnd& didEnd, QWidget* parentWindow);

    // The box after its set-up, not shown. `parent` is the sheet's window, else null.
    explicit MGMessageBox(bool sheet = false, QWidget* parent = nullptr);
    ~MGMessageBox() override;

    bool isSheet() const { return m_sheet; }
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // A null or empty note moves the message 10 points down, into the note's room.
    void setNote(const QString& note);
    void setTip(const QString& tip);
    // Shows the link line in place of the note (also for a null address) and places the buttons
    // for a box 600 points wide.
    void setTipUrl(const QString& url);
    void setImage(const QImage& image);
    void setDefaultButton(const QString& title);
    void setOtherButton(const QString& title);
    void setThreeButton(const QString& title);
    void setHiddenNoButton();
    void setFrameSize(QSizeF size);
    void setFrameOriginWithParentRect(const QRect& parentRect);
    void layoutButtons();
    int runModal();

    // The parts, for the gallery and the tests.
    QLabel* imageView() const { return m_imageView; }
    QLabel* messageField() const { return m_messageField; }
    QLabel* noteField() const { return m_noteField; }
    QVUrlLabel* linkLabel() const { return m_linkLabel; }
    MGHoverButton* defaultButton() const { return m_defaultButton; }
    MGHoverButton* secondButton() const { return m_secondButton; }
    MGHoverButton* thirdButton() const { return m_thirdButton; }

    // Where a box of `boxSize` goes over `parentRect`: the centre, halves rounded toward zero.
    static QPoint originOverParent(const QRect& parentRect, QSize boxSize);
    // Whether a sheet's frame size replaces the box's own.
    static bool frameSizeApplies(QSizeF size) { return size.width() > 100.0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void clickButton(MGHoverButton* sender);

    bool m_sheet = false;
    QLabel* m_imageView = nullptr;
    QLabel* m_messageField = nullptr;
    QLabel* m_noteField = nullptr;
    QVUrlLabel* m_linkLabel = nullptr;
    MGHoverButton* m_defaultButton = nullptr;
    MGHoverButton* m_secondButton = nullptr;
    MGHoverButton* m_thirdButton = nullptr;
    bool m_messageLowered = false;
};
