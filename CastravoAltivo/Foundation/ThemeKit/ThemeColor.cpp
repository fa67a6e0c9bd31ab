/*
 * Hands out named colours that follow the current theme. A ThemeColor is a handle on a shared
 * Proxy, and requests for the same selector and colour space get the same cached proxy, so one
 * notification updates it for all its holders. Resolving runs from the proxy through
 * colorForTheme() to the theme's palette and then through the colour space conversion; reading a
 * proxy's colour just returns the last result. Names a theme cannot answer become black and are
 * remembered. The first request by name also installs the palette hook.
 */
#include "Foundation/ThemeKit/ThemeColor.h"

#include "Foundation/ThemeKit/ColorHookSystemColor.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Platform/NotificationCenter.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

// The state behind a handle: a name, a colour space and the last resolved colour, guarded by one
// mutex. That mutex is not recursive, so no method may call another locking method while holding
// it.
class ThemeColor::Proxy {
public:
    Proxy(QString selector, ThemeColorSpace colorSpace) : m_selector(std::move(selector)), m_colorSpace(colorSpace) {}
    // The subscription's callback holds a bare `this`, so it has to be gone before the proxy is.
    ~Proxy() { NotificationCenter::defaultCenter().removeObserver(this); }

    QString selector() const
    {
        QMutexLocker lock(&m_mutex);
        return m_selector;
    }
    ThemeColorSpace colorSpace() const
    {
        QMutexLocker lock(&m_mutex);
        return m_colorSpace;
    }
    void setSelector(const QString& selector)
    {
        {
            // The inner scope frees the mutex before recache(), which takes it again; holding it
            // across that call would deadlock.
            QMutexLocker lock(&m_mutex);
            m_selector = selector;
        }
        recache();
        registerForThemeChanges();
    }
    void setFixed(const QColor& colour)
    {
        QMutexLocker lock(&m_mutex);
        m_resolved = colour;
    }
    void setColorSpace(ThemeColorSpace colorSpace)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_colorSpace = colorSpace;
        }
        recache();
        registerForThemeChanges();
    }

    QColor resolved() const
    {
        QMutexLocker lock(&m_mutex);
        // White stands in for a proxy that is not resolved yet or was given an invalid colour.
        return m_resolved.isValid() ? m_resolved : QColor(Qt::white);
    }

    // Copies the name under the lock, asks the theme without it, then locks again to store the
    // result, so the mutex is not held while other classes run. An empty name returns early, which
    // keeps a colour from plainColor() fixed through a recache.
    void recache()
    {
        const QString name = selector();
        if (name.isEmpty()) {
            return;
        }
        const auto theme = ThemeManager::share().theme();
        QColor colour = ThemeColor::colorForTheme(theme.get(), name);
        colour = convert(colour, colorSpace());
        QMutexLocker lock(&m_mutex);
        m_resolved = colour;
    }

    void registerForThemeChanges()
    {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Removing first leaves a single subscription however often this runs; both setters call
        // it again on a proxy that is already subscribed.
        center.removeObserver(this, kAppThemeInternalDidChange);
        center.addObserver(this, kAppThemeInternalDidChange, [this](const Notification&) { recache(); });
    }

    static QColor convert(const QColor& colour, ThemeColorSpace space)
    {
        if (!colour.isValid()) {
            return {};
        }
        switch (space) {
        case ThemeColorSpace::None:
            return colour;
        case ThemeColorSpace::GenericGray:
        case ThemeColorSpace::DeviceGray: {
            // qGray weighs the components 11:16:5 out of 32, so pure red gives 255 * 11 / 32 = 87.
            // The alpha is not part of that result and is copied over separately.
            const int grey = qGray(colour.rgb());
            QColor out(grey, grey, grey);
            out.setAlphaF(colour.alphaF());
            return out;
        }
        case ThemeColorSpace::GenericRGB:
        case ThemeColorSpace::DeviceRGB:
            return colour.toRgb();
        case ThemeColorSpace::DeviceCMYK:
            return colour.toCmyk();
        }
        return {};
    }

private:
    mutable QMutex m_mutex;
    QString m_selector;
    ThemeColorSpace m_colorSpace;
    QColor m_resolved;
};

namespace {

// Proxies live as long as the process once made: there are about a hundred names and a few
// spaces, and a shared proxy is what lets a theme change re-resolve each colour once.
struct Caches {
    QMutex mutex;
    QHash<ThemeCacheKey, std::shared_ptr<ThemeColor::Proxy>> proxies;
    // Holds only names that a theme had no colour for; colours that are found are read from the
    // theme each time.
    QHash<ThemeCacheKey, QColor> fallbacks;
};

// Never destroyed: proxies unsubscribe from the notification centre when they go, and at exit
// that centre may already be gone.
Caches& caches()
{
    static Caches* instance = new Caches;
    return *instance;
}

void hookSystemColorOnce()
{
    static std::atomic<bool> hooked{false};
    // exchange() lets exactly one thread through. The flag is set before install() runs, so a
    // theme colour requested from inside it does not install the hook a second time.
    if (!hooked.exchange(true)) {
        ColorHookSystemColor::install();
    }
}

} // namespace

ThemeColor ThemeColor::colorWithSelector(const QString& selector)
{
    return colorWithSelector(selector, ThemeColorSpace::None);
}

ThemeColor ThemeColor::colorWithSelector(const QString& selector, ThemeColorSpace colorSpace)
{
    hookSystemColorOnce();
    const ThemeCacheKey key = ThemeCommon::cacheKeyWithSelector(selector, colorSpace);
    Caches& c = caches();
    {
        QMutexLocker lock(&c.mutex);
        if (const auto found = c.proxies.constFind(key); found != c.proxies.cend()) {
            return ThemeColor(found.value());
        }
    }
    // Made and resolved outside the cache lock (resolution reads the theme and its palette), and
    // subscribed before resolving so a theme change in between is not missed. When another thread
    // made the same proxy meanwhile, theirs wins and this one is dropped.
    auto fresh = std::make_shared<Proxy>(selector, colorSpace);
    fresh->registerForThemeChanges();
    fresh->recache();
    QMutexLocker lock(&c.mutex);
    // operator[] inserts a null pointer for a new key, so a filled slot means another thread was
    // first. Because `lock` is declared after `fresh`, a losing proxy is destroyed, and
    // unsubscribes, only once the cache lock is released.
    auto& slot = c.proxies[key];
    if (!slot) {
        slot = std::move(fresh);
    }
    return ThemeColor(slot);
}

ThemeColor ThemeColor::plainColor(const QColor& color)
{
    // No name: never re-resolved and never cached.
    auto proxy = std::make_shared<Proxy>(QString(), ThemeColorSpace::None);
    proxy->setFixed(color);
    return ThemeColor(std::move(proxy));
}

QColor ThemeColor::colorForTheme(const Theme* theme, const QString& selector)
{
    const ThemeCacheKey key = ThemeCommon::cacheKeyWithSelector(selector, theme);
    Caches& c = caches();
    {
        // A name that fell back once is not asked of that theme again, which works because a theme
        // never changes once made. The lock is released before the theme is asked.
        QMutexLocker lock(&c.mutex);
        const auto cached = c.fallbacks.constFind(key);
        if (cached != c.fallbacks.cend()) {
            return cached.value();
        }
    }
    if (theme != nullptr) {
        const QVariant asset = theme->themeAsset(selector);
        // An asset of another type, such as the URL under "themeURL", is treated like a missing
        // name and falls back.
        if (asset.typeId() == QMetaType::QColor) {
            return asset.value<QColor>();
        }
    }
    const QColor fallback = fallbackColorForTheme(theme, selector);
    QMutexLocker lock(&c.mutex);
    c.fallbacks.insert(key, fallback);
    return fallback;
}

// Opaque black for whatever theme and name; both parameters are ignored.
QColor ThemeColor::fallbackColorForTheme(const Theme*, const QString&)
{
    return QColor(Qt::black);
}

QString ThemeColor::themeColorSelector() const
{
    return d ? d->selector() : QString();
}

ThemeColorSpace ThemeColor::themeColorSpace() const
{
    return d ? d->colorSpace() : ThemeColorSpace::None;
}

void ThemeColor::setThemeColorSelector(const QString& selector)
{
    if (d) {
        d->setSelector(selector);
    }
}

void ThemeColor::setThemeColorSpace(ThemeColorSpace colorSpace)
{
    if (d) {
        d->setColorSpace(colorSpace);
    }
}

QColor ThemeColor::resolvedThemeColor() const
{
    return d ? d->resolved() : QColor(Qt::white);
}

QColor ThemeColor::colorWithAlphaComponent(double alpha) const
{
    QColor out = color();
    // Replaces the alpha instead of multiplying it: 0.5 on a half-transparent colour gives 0.5,
    // not 0.25.
    out.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return out;
}

QColor ThemeColor::highlightWithLevel(double level) const
{
    const QColor base = color().toRgb();
    const double t = qBound(0.0, level, 1.0);
    // Moves each component the fraction t of its way to 1: 0.4 at level 0.5 becomes 0.4 + 0.6 *
    // 0.5 = 0.7. Level 0 changes nothing and level 1 gives white. fromRgbF makes an opaque colour,
    // so the alpha is restored afterwards.
    QColor out =
        QColor::fromRgbF(float(base.redF() + (1 - base.redF()) * t), float(base.greenF() + (1 - base.greenF()) * t),
                         float(base.blueF() + (1 - base.blueF()) * t));
    out.setAlphaF(base.alphaF());
    return out;
}

QColor ThemeColor::shadowWithLevel(double level) const
{
    const QColor base = color().toRgb();
    // The share of each component that is kept: at level 0.25 a component of 0.8 becomes 0.8 *
    // 0.75 = 0.6, and level 1 gives black.
    const double keep = 1.0 - qBound(0.0, level, 1.0);
    QColor out = QColor::fromRgbF(float(base.redF() * keep), float(base.greenF() * keep), float(base.blueF() * keep));
    out.setAlphaF(base.alphaF());
    return out;
}

ThemeColor ThemeColor::colorUsingColorSpace(ThemeColorSpace colorSpace) const
{
    // Looks up the proxy for the same name in the other space and leaves this handle as it was.
    return d ? colorWithSelector(d->selector(), colorSpace) : ThemeColor();
}

ThemeColor ThemeColor::colorUsingColorSpaceName(const QString& name) const
{
    static const QHash<QString, ThemeColorSpace> spaces{
        {QStringLiteral("NSCalibratedWhiteColorSpace"), ThemeColorSpace::GenericGray},
        {QStringLiteral("NSCalibratedRGBColorSpace"), ThemeColorSpace::GenericRGB},
        {QStringLiteral("NSDeviceWhiteColorSpace"), ThemeColorSpace::DeviceGray},
        {QStringLiteral("NSDeviceRGBColorSpace"), ThemeColorSpace::DeviceRGB},
        {QStringLiteral("NSDeviceCMYKColorSpace"), ThemeColorSpace::DeviceCMYK},
        {QStringLiteral("NSCustomColorSpace"), ThemeColorSpace::GenericRGB},
    };
    const auto space = spaces.constFind(name);
    // An unknown name gives a default-made ThemeColor, not this colour unconverted.
    return space == spaces.cend() ? ThemeColor() : colorUsingColorSpace(space.value());
}

void ThemeColor::recacheColor() const
{
    if (d) {
        d->recache();
    }
}

void ThemeColor::registerThemeChangeNotifications() const
{
    if (d) {
        d->registerForThemeChanges();
    }
}
