#pragma once

#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QVUrlLabel;

// The About window: the brand, the product name and version, the company introduction, two links
// and the copyright line. Texts come from the Info.plist and from the translation context
// "AboutWindowCtrl" (a key without a translation shows itself); colours follow the theme, also
// while the window is hidden. Made on first use and kept. GUI thread.
class AboutWindowCtrl : public QObject {
    Q_OBJECT
public:
    explicit AboutWindowCtrl(QObject* parent = nullptr);
    ~AboutWindowCtrl() override;

    CustomTitleBarWindow* window() const { return m_window; }
    void showWindow();
    // The theme's colours, again.
    void theme();

    QLabel* brandLabel() const { return m_brand; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* companyLabel() const { return m_company; }
    QLabel* learnMoreLabel() const { return m_learnMore; }
    QLabel* copyrightLabel() const { return m_copyright; }
    QVUrlLabel* homePageLink() const { return m_homePage; }
    QVUrlLabel* productPageLink() const { return m_productPage; }

private:
    QPointer<CustomTitleBarWindow> m_window;
    QLabel* m_icon = nullptr;
    QLabel* m_brand = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_learnMore = nullptr;
    QLabel* m_company = nullptr;
    QLabel* m_copyright = nullptr;
    QVUrlLabel* m_homePage = nullptr;
    QVUrlLabel* m_productPage = nullptr;
};
