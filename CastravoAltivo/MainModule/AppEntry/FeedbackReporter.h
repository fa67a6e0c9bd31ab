#pragma once

#include "MainModule/AppEntry/IFeedbackReporter.h"

#include <memory>

class FeedBack;

// The feedback library's window as the main window drives it: the application's theme colours
// and bundle values are handed to it, and its outcome goes to the main window's delegate.
// GUI thread.
class FeedbackReporter : public IFeedbackReporter {
public:
    FeedbackReporter();
    ~FeedbackReporter() override;

    void setDelegate(Delegate* delegate) override;
    void addProductLogPaths(const QStringList& paths) override;
    void addDownloadFailedURL(const QString& text) override;
    void setEmail(const QString& address) override;
    void resetFeedback() override;
    void setThemeStyle(int style) override;
    void setFrameOriginWithParentRect(const QRect& parentRect) override;
    void runModal() override;

    FeedBack* feedBack() const { return m_feedBack.get(); }

private:
    class Host;
    class Relay;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<Relay> m_relay;
    std::unique_ptr<FeedBack> m_feedBack;
    Delegate* m_delegate = nullptr;
};
