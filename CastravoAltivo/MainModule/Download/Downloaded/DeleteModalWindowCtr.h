#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class MGCheckButton;
class MGHoverButton;
class QDialog;
class QLabel;

// The one delete confirmation of the media lists. It asks whether to take the selected items, or
// all items, off the list, optionally with their files, and offers "Don't show again"; it stores
// nothing and touches no file: the list acts on the answer and keeps its own do-not-remind switch
// (DownloadModelConstants.h). The window is built once, on first use, and kept for the process; its
// check boxes are reset at every showing. GUI thread only.
class DeleteModalWindowCtr : public QObject {
    Q_OBJECT
public:
    // Answers of the show calls.
    static constexpr int kAnswerCancel = 0;
    static constexpr int kAnswerRemove = 1;
    // Only with the file check box shown and on.
    static constexpr int kAnswerRemoveWithFiles = 2;

    // Questions of setDisplayType.
    static constexpr int kDisplayTypeAll = 1;
    static constexpr int kDisplayTypeSelection = 2;

    static DeleteModalWindowCtr& shareDeleteModalWindowCtr();

    // Each runs the window modally over `parentRect` (the caller's window frame in screen
    // coordinates; the null rectangle centres it on the screen) and answers its code. Closing the
    // window from its title bar or with Escape answers 0, like Cancel.
    // The selection, with the file check box.
    static int showDeleteItemsTip(const QRect& parentRect);
    // The selection, without the file check box.
    static int showDeleteItemsTipHiddenCheck(const QRect& parentRect);
    // All items, without the file check box.
    static int showDeleteAllItemsTipHiddenCheck(const QRect& parentRect);
    // Whether "Don't show again" was on when the last showing ended.
    static bool doNotRemindNextTime();

    DeleteModalWindowCtr();
    ~DeleteModalWindowCtr() override;

    QDialog* window() const { return m_window; }

    // The window's top-left corner becomes the parent's plus half the difference between the
    // parent's size and the window's (400 x 200), each half rounded toward zero, so the window sits
    // centred over the parent; the null rectangle centres it on the screen.
    void setFrameOriginWithParentRect(const QRect& parentRect);
    // 1 asks about all items, any other value about the selection; both check boxes are turned off
    // and Cancel takes the focus.
    void setDisplayType(int type);
    // What a show call does before the modal run: placed, asked, the file check box shown or not.
    void prepare(const QRect& parentRect, int displayType, bool fileCheckShown);
    // Brings the window to the front and runs it until a button, the close button or Escape ends it.
    int runModal();

    // The actions of the two buttons: each hides the window and ends the run, Cancel with 0, Delete
    // with 2 when the file check box is on, else 1.
    void cancelButton(QObject* sender);
    void deleteButtion(QObject* sender);

    // The parts, for the lists' tests and the gallery.
    QLabel* lblTip() const { return m_lblTip; }
    MGCheckButton* checkButton() const { return m_checkButton; }
    MGCheckButton* doNotRemindButton() const { return m_doNotRemindButton; }
    MGHoverButton* cancelButton() const { return m_cancelButton; }
    MGHoverButton* deleteButton() const { return m_deleteButton; }

protected:
    // Paints the window's ground and moves the window when its background is dragged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int showWith(const QRect& parentRect, int displayType, bool fileCheckShown);

    QPointer<QDialog> m_window;
    QLabel* m_iconView = nullptr;
    QLabel* m_lblTip = nullptr;
    MGCheckButton* m_checkButton = nullptr;
    MGCheckButton* m_doNotRemindButton = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    MGHoverButton* m_deleteButton = nullptr;
};
