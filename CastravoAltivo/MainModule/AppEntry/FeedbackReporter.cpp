#include "MainModule/AppEntry/FeedbackReporter.h"

#include "Foundation/Common/InfoPlist.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Tellwick/FeedBack.h"
#include "Tellwick/FeedBackDelegate.h"
#include "Tellwick/TellwickHost.h"

// The application's theme and bundle values for the library's window.
class FeedbackReporter::Host : public TellwickHost {
public:
    QColor themeColor(const QString& name) override
    {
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

FeedbackReporter::FeedbackReporter()
    : m_host(std::make_unique<Host>()), m_relay(std::make_unique<Relay>(*this)),
      m_feedBack(std::make_unique<FeedBack>(m_host.get()))
{
    m_feedBack->setDelegate(m_relay.get());
}

FeedbackReporter::~FeedbackReporter()
{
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
