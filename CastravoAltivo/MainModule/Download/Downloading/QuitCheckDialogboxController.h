#pragma once

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class MGCheckButton;
class MGHoverButton;

class QLabel;

// The small confirmation with a "Don't ask me again" box that the downloading list shows before it
// deletes running tasks (types 0 one task, 1 several, 2 all) and the quit question (type 5, asked
// by nobody yet). Confirming with the box on turns the type's setting off. The answer is 0 only
// for the confirm button; Cancel, the close box, Escape and any other end answer 1 and delete
// nothing. Made for one question. GUI thread.
class QuitCheckDialogboxController : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kAnswerConfirm = 0;
    static constexpr int32_t kAnswerCancel = 1;

    explicit QuitCheckDialogboxController(QObject* parent = nullptr);
    ~QuitCheckDialogboxController() override;

    // The setting the box turns off for a type.
    static QString settingForType(int32_t type);
    static QString messageForType(int32_t type);

    // Sets the window up for `type` without running it (runModalForType does this first).
    void prepareForType(int32_t type);
    int32_t runModalForType(int32_t type);

    void clickQuit();
    void clickCancel();

    ModalRunDialog* window() const { return m_window; }
    QLabel* messageField() const { return m_text; }
    MGCheckButton* checkbox() const { return m_checkbox; }
    MGHoverButton* okButton() const { return m_okButton; }
    MGHoverButton* cancelButton() const { return m_cancelButton; }

private:
    QPointer<ModalRunDialog> m_window;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    MGCheckButton* m_checkbox = nullptr;
    MGHoverButton* m_okButton = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    int32_t m_returncode = kAnswerCancel;
    int32_t m_windowType = 0;
};
