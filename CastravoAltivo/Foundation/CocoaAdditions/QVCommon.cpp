/*
 * Forwards power-save requests to a MacOSXManager and styles menus. Power calls go through
 * `m_power`, which points either to a borrowed manager or to the one held by `m_ownPower`. Both
 * public menu setters end in styleMenu, which recolours the palette and attaches to each
 * non-separator item a title built by the static attributed-string helpers.
 */
#include "Foundation/CocoaAdditions/QVCommon.h"

#include "Groundel/MacOSXManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

QVCommon& QVCommon::share()
{
    // Deliberately never destroyed: at process exit the buses may already be gone.
    static QVCommon* instance = new QVCommon(&MacOSXManager::shared());
    return *instance;
}

// `m_ownPower` is declared before `m_power`, so it is already built when its pointer is read here;
// swapping the two members would read an unconstructed pointer.
QVCommon::QVCommon(const QDBusConnection& sessionBus, const QDBusConnection& systemBus)
    : m_ownPower(std::make_unique<MacOSXManager>(sessionBus, systemBus)), m_power(m_ownPower.get())
{
}

// `m_ownPower` stays null, so destruction leaves `power` alone. It must be non-null and outlive
// this object, since the power methods use it unchecked.
QVCommon::QVCommon(MacOSXManager* power) : m_power(power) {}

// Defined here because unique_ptr needs the full MacOSXManager type to delete it, and the header
// only declares the class.
QVCommon::~QVCommon() = default;

void QVCommon::enablePowerSave(bool enable)
{
    m_power->setPowersaveEnabled(enable, kPowerAssertionName);
}

bool QVCommon::isPowerSaveDisabled() const
{
    return m_power->isPowersaveDisabled();
}

void QVCommon::styleMenu(QMenu* menu, const QColor& color, const std::optional<QFont>& font, TextAlignment alignment)
{
    if (!menu) {
        return;
    }
    ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = LineBreakByTruncatingTail;
    // Starts from the menu's current palette so that the roles not set below keep their colours.
    QPalette palette = menu->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(role, color);
    }
    menu->setPalette(palette);
    // Covers the items present now; one added later has no styled title until the menu is styled
    // again.
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            continue;
        }
        const AttributedString title = font ? attributedStringWithTextTiltFont(item->text(), *font, color, style)
                                            : attributedStringWithTextAndTextColor(item->text(), color, style);
        item->setProperty(kAttributedTitleProperty, QVariant::fromValue(title));
        // Without a font the item keeps the one it has, including one set by an earlier call.
        if (font) {
            item->setFont(*font);
        }
    }
}

void QVCommon::setMenuBackgroundColor(QMenu* menu, const QColor& color, TextAlignment alignment)
{
    styleMenu(menu, color, std::nullopt, alignment);
}

void QVCommon::setMenuBackgroundColorTitleFont(QMenu* menu, const QColor& color, const QFont& font,
                                               TextAlignment alignment)
{
    styleMenu(menu, color, font, alignment);
}

AttributedString QVCommon::attributedStringWithTextTiltFont(const QString& text, const QFont& font,
                                                            const QColor& textColor,
                                                            const std::optional<ParagraphStyle>& style)
{
    QTextCharFormat attributes;
    attributes.setFont(font);
    attributes.setForeground(textColor);
    AttributedString result(text, attributes);
    result.setParagraphStyle(style);
    return result;
}

AttributedString QVCommon::attributedStringWithTextAndTextColor(const QString& text, const QColor& textColor,
                                                                const std::optional<ParagraphStyle>& style)
{
    QTextCharFormat attributes;
    attributes.setForeground(textColor);
    AttributedString result(text, attributes);
    result.setParagraphStyle(style);
    return result;
}

QColor QVCommon::CGColorCreateDeviceRGBFromNSColor(const QColor& color)
{
    return color.toRgb();
}
