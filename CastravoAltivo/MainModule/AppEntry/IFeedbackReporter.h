#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

// The feedback window as the main window drives it: filled, placed, then run modally; the outcome
// comes to the delegate. GUI thread.
class IFeedbackReporter {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void feedbackDidSendSuccess(IFeedbackReporter& reporter) = 0;
        virtual void feedbackDidSendFailed(IFeedbackReporter& reporter, int64_t code) = 0;
    };

    virtual ~IFeedbackReporter() = default;
    // Not owned.
    virtual void setDelegate(Delegate* delegate) = 0;
    virtual void addProductLogPaths(const QStringList& paths) = 0;
    virtual void addDownloadFailedURL(const QString& text) = 0;
    virtual void setEmail(const QString& address) = 0;
    virtual void resetFeedback() = 0;
    // 0 dark, 1 light.
    virtual void setThemeStyle(int style) = 0;
    virtual void setFrameOriginWithParentRect(const QRect& parentRect) = 0;
    virtual void runModal() = 0;
};
