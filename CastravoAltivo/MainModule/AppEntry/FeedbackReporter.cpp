/*
 * Connects the feedback library's window to the application through two inner objects. Host
 * answers the library's requests for controls, a titled window, theme colours and bundle values,
 * while Relay carries the sending outcome back to the delegate that was set here. The control
 * classes join an application widget with the small interface the library calls, so both sides
 * work on one object. Apart from setDelegate, the reporter's public methods hand their arguments
 * straight to the library object.
 */
#include "MainModule/AppEntry/FeedbackReporter.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "Tellwick/FeedBack.h"
#include "Tellwick/FeedBackDelegate.h"
#include "Tellwick/TellwickHost.h"

namespace {

// The application's controls, each answering the library through the interface it asks for.
class FeedbackCheckButton : public MGCheckButton, public ITWCheckButton {
public:
    using MGCheckButton::MGCheckButton;
    // The qualified call picks the base's method; an unqualified one would call this override
    // again and recurse without end. The other forwarders in these classes rely on the same form.
    int state() const override { return MGCheckButton::state(); }
    void setState(int state) override { MGCheckButton::setState(state); }
    void setTitle(const QString& title) override { MGCheckButton::setTitle(title); }
    void setTextColor(const QColor& color) override { MGCheckButton::setTextColor(ThemeColor::plainColor(color)); }
};

class FeedbackProgressIndicator : public MGProgressIndicator, public ITWAnimating {
public:
    using MGProgressIndicator::MGProgressIndicator;
    // The interface's call has no argument while the indicator's takes one, so null is passed.
    void startAnimation() override { MGProgressIndicator::startAnimation(nullptr); }
    void stopAnimation() override { MGProgressIndicator::stopAnimation(nullptr); }
};

class FeedbackPushButton : public MGHoverButton, public ITWButtonDisplayType {
public:
    using MGHoverButton::MGHoverButton;
    void setButtonDisplayType(int preset) override { MGHoverButton::setButtonDisplayType(preset); }
};

class FeedbackWindow : public QMSimpleWindow, public ITWTitleBarColor {
public:
    FeedbackWindow() : QMSimpleWindow(true) {}
    void setTitleBarColor(const QColor& color) override
    {
        QMSimpleWindow::setTitleBarColor(ThemeColor::plainColor(color));
    }
};

} // namespace

// The application's controls, theme and bundle values for the library's window.
class FeedbackReporter::Host : public TellwickHost {
public:
    QAbstractButton* createCheckButton(QWidget* parent) override { return new FeedbackCheckButton(parent); }
    QWidget* createProgressIndicator(QWidget* parent) override { return new FeedbackProgressIndicator(parent); }
    QAbstractButton* createPushButton(QWidget* parent) override { return new FeedbackPushButton(parent); }
    QWidget* createTitledWindow(QWidget* content) override
    {
        auto* window = new FeedbackWindow;
        window->setContentView(content);
        return window;
    }
    QColor themeColor(const QString& name) override
    {
        // The name is checked against the known colours first; an unlisted one gives an invalid
        // QColor instead of a lookup.
        return ThemeColor::allColorNames().contains(name) ? ThemeColor::colorWithSelector(name).color() : QColor();
    }
    QVariant infoValue(const QString& key) override { return InfoPlist::valueForKey(key); }
};

// The library's outcome, passed on to the main window's delegate.
class FeedbackReporter::Relay : public FeedBackDelegate {
public:
    explicit Relay(FeedbackReporter& owner) : m_owner(owner) {}
    void feedbackDidSendSuccess(FeedBack*) override
    {
        // The delegate is read at the moment of the outcome, so one set or replaced after
        // construction is honoured, and null drops the outcome.
        if (m_owner.m_delegate) {
            m_owner.m_delegate->feedbackDidSendSuccess(m_owner);
        }
    }
    void feedbackDidSendFailed(FeedBack*, long code) override
    {
        if (m_owner.m_delegate) {
            m_owner.m_delegate->feedbackDidSendFailed(m_owner, code);
        }
    }

private:
    FeedbackReporter& m_owner;
};

// Members are initialised in the header's order, so the host exists before the library object
// takes its raw pointer; destruction runs in reverse, ending the library object while host and
// relay still live. Reordering the fields would break both.
FeedbackReporter::FeedbackReporter()
    : m_host(std::make_unique<Host>()), m_relay(std::make_unique<Relay>(*this)),
      m_feedBack(std::make_unique<FeedBack>(m_host.get()))
{
    m_feedBack->setDelegate(m_relay.get());
}

FeedbackReporter::~FeedbackReporter()
{
    // Cuts the relay off before the members go, so the library object's teardown has no delegate
    // to call into a half-destroyed reporter.
    m_feedBack->setDelegate(nullptr);
}

void FeedbackReporter::setDelegate(Delegate* delegate)
{
    m_delegate = delegate;
}

void FeedbackReporter::addProductLogPaths(const QStringList& paths)
{
    m_feedBack->addProductLogPaths(paths);
}

void FeedbackReporter::addDownloadFailedURL(const QString& text)
{
    m_feedBack->addDownloadFailedURL(text);
}

void FeedbackReporter::setEmail(const QString& address)
{
    m_feedBack->setEmail(address);
}

void FeedbackReporter::resetFeedback()
{
    m_feedBack->resetFeedback();
}

void FeedbackReporter::setThemeStyle(int style)
{
    m_feedBack->setThemeStyle(style);
}

void FeedbackReporter::setFrameOriginWithParentRect(const QRect& parentRect)
{
    m_feedBack->setFrameOriginWithParentRect(parentRect);
}

void FeedbackReporter::runModal()
{
    m_feedBack->runModal();
}
