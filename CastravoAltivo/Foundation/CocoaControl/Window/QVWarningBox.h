#pragma once

#include "Foundation/CocoaControl/Window/WarningBoxParameter.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVTextFieldURL;

// The one warning box of the application: an icon, a bold header and up to three lines, the
// third a link when the record has an address. It is built in code and made by the first
// qv_show_warningbox; Escape, Return, Enter and Clear hide it, Space opens the link, and losing
// the active state hides it when the record asks. Hiding never destroys it. GUI thread.
class QVWarningBox : public QWidget {
    Q_OBJECT
public:
    explicit QVWarningBox(QWidget* parent = nullptr);
    ~QVWarningBox() override;

    // Keeps the record, shows its texts and widens the box for texts wider than the text column
    // (never narrower than its built width).
    void setParameter(const WarningBoxParameter& parameter);
    const WarningBoxParameter& parameter() const { return m_parameter; }
    // Shown: in front and active. Hidden: ordered out.
    void setVisible(bool visible) override;
    void setupTheme();
    void setupTitleBar();
    void windowDidResignKey();

    // The fonts the box draws with: the application font at 13 and bold at 15.
    static QFont textFont();
    static QFont headerFont();
    // The window width for the texts by the width rule.
    static float windowWidthForTexts(const WarningBoxParameter& parameter, float defaultTextWidth,
                                     float defaultWindowWidth);

    QLabel* header() const { return m_header; }
    QLabel* textA() const { return m_textA; }
    QLabel* textB() const { return m_textB; }
    QVTextFieldURL* textC() const { return m_textC; }
    float defaultTextWidth() const { return m_defaultTextWidth; }
    float defaultWindowWidth() const { return m_defaultWindowWidth; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTexts();

    WarningBoxParameter m_parameter;
    QLabel* m_icon = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_textA = nullptr;
    QLabel* m_textB = nullptr;
    QVTextFieldURL* m_textC = nullptr;
    float m_defaultTextWidth = 0;
    float m_defaultWindowWidth = 0;
};

// The box last made; cleared when it is destroyed. Not owning.
extern QPointer<QVWarningBox> g_warningbox;

// Shows the one box (made on the first call) with the record: hidden first when up, given the
// record and its title, placed by SetWindowLocate, kept above its parent (or on top of every
// window without one), shown. 0 when shown, -1 for a null record.
int32_t qv_show_warningbox(const WarningBoxParameter* parameter);

// Moves the window so that its centre lands at the fractions of the parent's frame (x from the
// left, y from the bottom), or of the main screen's without a parent; only then is the window kept
// on the screen, flush with the edge it would pass. The size is not changed.
void SetWindowLocate(QWidget* window, QWidget* parent, float x, float y);
