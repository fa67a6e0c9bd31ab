#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QColor>
#include <QDBusConnection>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class MacOSXManager;
class QMenu;

// Keeps the display awake while a player plays, and small styling helpers for menus and
// attributed texts. GUI thread.
class QVCommon {
public:
    static inline const QString kPowerAssertionName = QStringLiteral("Player is in playback.");
    // The property of a menu item that holds its styled title, for menus that draw titles themselves.
    static inline const char* const kAttributedTitleProperty = "attributedTitle";

    // The one shared instance, on the process-wide power-save switch (MacOSXManager::shared());
    // made on first call, never destroyed.
    static QVCommon& share();

    // With a power-save switch of its own on these buses.
    QVCommon(const QDBusConnection& sessionBus, const QDBusConnection& systemBus);
    // On `power`, not owned.
    explicit QVCommon(MacOSXManager* power);
    ~QVCommon();
    QVCommon(const QVCommon&) = delete;
    QVCommon& operator=(const QVCommon&) = delete;

    // true: gives back the held inhibitor, if any. false: takes one unless one is held; a failure
    // logs "Can't disable powersave" and holds nothing.
    void enablePowerSave(bool enable);
    bool isPowerSaveDisabled() const;

    // Gives every item of the menu a styled title: its text in `color` (the text colour, whatever
    // the name says), the alignment and tail truncation, and with the second form the font. The
    // menu shows the colour and font; the styled title is kept in kAttributedTitleProperty.
    void setMenuBackgroundColor(QMenu* menu, const QColor& color, TextAlignment alignment);
    void setMenuBackgroundColorTitleFont(QMenu* menu, const QColor& color, const QFont& font, TextAlignment alignment);

    static AttributedString attributedStringWithTextTiltFont(const QString& text, const QFont& font,
                                                             const QColor& textColor,
                                                             const std::optional<ParagraphStyle>& style);
    static AttributedString attributedStringWithTextAndTextColor(const QString& text, const QColor& textColor,
                                                                 const std::optional<ParagraphStyle>& style);
    // The colour with the same components in device RGB.
    static QColor CGColorCreateDeviceRGBFromNSColor(const QColor& color);

private:
    void styleMenu(QMenu* menu, const QColor& color, const std::optional<QFont>& font, TextAlignment alignment);

    std::unique_ptr<MacOSXManager> m_ownPower;
    MacOSXManager* m_power = nullptr;
};
