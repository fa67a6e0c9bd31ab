#pragma once

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QStackedWidget;
class QVUrlLabel;
class QWidget;

// The Android guide for turning USB debugging on: four version buttons over four tabs of steps,
// and a link to the connection FAQ. Owns its view, built in code. GUI thread.
class USBDebugViewCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 470;
    // Fields with shorter texts (step numbers) keep them.
    static constexpr int kStepTextMinLength = 11;

    explicit USBDebugViewCtrl(QObject* parent = nullptr);
    ~USBDebugViewCtrl() override;

    QWidget* view() const { return m_view; }
    // The step text of a field tag 0 to 8; a null text for any other tag.
    static QString stepText(int tag);
    // Shows a tab without changing the buttons' marks.
    void selectTab(int index);
    int currentTab() const;
    // A version button: shows tab (tag - 1) and marks only itself.
    void clickVersionButton(QAbstractButton* button);
    QList<QAbstractButton*> versionButtons() const { return m_buttons; }
    QStackedWidget* tabView() const { return m_tabs; }
    QVUrlLabel* faqLink() const { return m_link; }
    void theme();

private:
    QWidget* makeTab(const QList<int>& tags);

    QPointer<QWidget> m_view;
    QLabel* m_title = nullptr;
    QLabel* m_step1 = nullptr;
    QLabel* m_step2 = nullptr;
    QList<QAbstractButton*> m_buttons;
    QStackedWidget* m_tabs = nullptr;
    QVUrlLabel* m_link = nullptr;
};
