// The application's feedback reporter: the library's window made of the application's own controls.

#include "MainModule/AppEntry/FeedbackReporter.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "Tellwick/FeedBack.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(FeedbackReporter, TheFeedbackWindowIsMadeOfTheApplicationsControls)
{
    FeedbackReporter reporter;
    QWidget* window = reporter.feedBack()->window();
    EXPECT_NE(dynamic_cast<QMSimpleWindow*>(window), nullptr);
    EXPECT_FALSE(window->findChildren<MGProgressIndicator*>().isEmpty());
    // findChild matches type and object name together, so a plain button with the right name still
    // gives null and fails.
    for (const char* name : {"submitBtn", "cancelBtn", "sendingCancelBtn", "failedRetryBtn", "succeedOKBtn"}) {
        EXPECT_NE(window->findChild<MGHoverButton*>(QLatin1String(name)), nullptr) << name;
    }
    // The library drives the check boxes through the application's own control.
    reporter.resetFeedback();
    for (const char* name : {"logCheckBox", "screenCheckBox"}) {
        auto* box = window->findChild<MGCheckButton*>(QLatin1String(name));
        // ASSERT rather than EXPECT, because the box is dereferenced next.
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->state(), 1) << name;
        EXPECT_FALSE(box->text().isEmpty()) << name;
    }
    // These calls have no expectation of their own: they have to run through on a fully built
    // window, in both styles and in this order, so that switching back is covered too.
    reporter.setThemeStyle(1);
    reporter.setThemeStyle(0);
}
