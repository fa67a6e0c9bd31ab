#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ConnectFailedDelegate;
class MGHoverButton;
class QLabel;
class QWidget;

// The connection flow's failure page in five variants: 0 generic (with the steps to try and two
// links), 1 Android authorisation, 2 device asleep, 3 iOS passcode, 4 iOS trust. Owns its view,
// built in code; the delegate is not owned. GUI thread.
class ConnectFailedViewCtrl : public QObject {
    Q_OBJECT
public:
    enum Variant { Generic = 0, AndroidAuthorization = 1, Asleep = 2, IOSPasscode = 3, IOSTrust = 4 };
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 400;

    explicit ConnectFailedViewCtrl(QObject* parent = nullptr);
    ~ConnectFailedViewCtrl() override;

    QWidget* view() const { return m_view; }
    void setDelegate(ConnectFailedDelegate* delegate) { m_delegate = delegate; }
    // Shows a variant; any value outside 1 to 4 shows 0.
    void swithViewWithType(int type);
    int variant() const { return m_variant; }
    // The shown variant's text (the title for the generic one) and button (null for none).
    QLabel* tipLabel() const { return m_tip; }
    MGHoverButton* button() const { return m_button; }
    QWidget* variantView() const { return m_variantView; }

    void clickReconnect();
    void clickSwitch();
    void theme();

private:
    QWidget* makeVariant(int type);

    QPointer<QWidget> m_view;
    QWidget* m_container = nullptr;
    QWidget* m_variantView = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_tip = nullptr;
    MGHoverButton* m_button = nullptr;
    ConnectFailedDelegate* m_delegate = nullptr;
    int m_variant = -1;
};
