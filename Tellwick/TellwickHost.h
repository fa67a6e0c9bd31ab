#pragma once

#include "TellwickExport.h"

#include <QColor>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;

// What Tellwick needs of the controls a host makes for it. A made widget offers these by also
// deriving from the interface; Tellwick asks with dynamic_cast and leaves a widget that does not
// answer as it is. The classes are exported so their type information is one across the library
// boundary.

// A check box: state 1 is on.
class TELLWICK_EXPORT ITWCheckButton {
public:
    virtual ~ITWCheckButton();
    virtual int state() const = 0;
    virtual void setState(int state) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setTextColor(const QColor& color) = 0;
};

// A waiting animation.
class TELLWICK_EXPORT ITWAnimating {
public:
    virtual ~ITWAnimating();
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
};

// A push button with display presets (3 is the pane button).
class TELLWICK_EXPORT ITWButtonDisplayType {
public:
    virtual ~ITWButtonDisplayType();
    virtual void setButtonDisplayType(int preset) = 0;
};

// A window with a drawn header.
class TELLWICK_EXPORT ITWTitleBarColor {
public:
    virtual ~ITWTitleBarColor();
    virtual void setTitleBarColor(const QColor& color) = 0;
};

// The application's side of Tellwick: its controls, theme colours and bundle values. Every call
// comes from the GUI thread. A null answer means "use Tellwick's own": plain Qt widgets, the
// palette's link colour, QCoreApplication's values. The host outlives the FeedBack it serves.
class TELLWICK_EXPORT TellwickHost {
public:
    virtual ~TellwickHost();

    // Widgets made as children of `parent`; Tellwick sets their geometry.
    virtual QAbstractButton* createCheckButton(QWidget* parent);
    virtual QWidget* createProgressIndicator(QWidget* parent);
    virtual QAbstractButton* createPushButton(QWidget* parent);
    // A top-level titled window that shows `content` (of a fixed size) under its header and
    // takes ownership of it; null to let Tellwick show `content` as its own window.
    virtual QWidget* createTitledWindow(QWidget* content);
    // The theme colour of that name ("color_7B4DBC"); invalid when there is none.
    virtual QColor themeColor(const QString& name);
    // A bundle value: "PID", "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleName";
    // invalid when the host has none.
    virtual QVariant infoValue(const QString& key);
};
