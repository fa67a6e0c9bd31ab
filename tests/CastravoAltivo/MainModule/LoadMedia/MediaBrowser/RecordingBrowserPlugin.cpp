// A media-browser plug-in for the tests: it implements the controller interface, records every
// call and lets a test pick items as a user would.
#include "RecordingBrowser.h"

#include "Panorel/IM_MediaBrowserController.h"
#include "Panorel/IM_MediaBrowserControllerDelegate.h"
#include "Panorel/MediaAdder.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace {

// Keeps its own copies of the path and shown name, so the adder can still read them after the list
// given to pick() is gone.
class BrowserItem : public MediaAdderInfo {
public:
    BrowserItem(QString path, QString name) : m_path(std::move(path)), m_name(std::move(name)) {}
    QString urlString() const override { return m_path; }
    QString displayName() const override { return m_name; }

private:
    QString m_path;
    QString m_name;
};

} // namespace

// One object answers two interfaces: the host drives it through IM_MediaBrowserController, and a
// test reaches the same object through RecordingBrowser. Both are named in Q_INTERFACES, which
// lets qobject_cast find either one on the root object.
class RecordingBrowserPlugin : public QObject, public IM_MediaBrowserController, public RecordingBrowser {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID kIM_MediaBrowserControllerIID)
    Q_INTERFACES(IM_MediaBrowserController RecordingBrowser)
public:
    // The view is made without a parent, so it is deleted here; if it was never asked for, the
    // pointer is null and delete does nothing.
    ~RecordingBrowserPlugin() override { delete m_view; }

    void displayPage(uint32_t page) override { record(QStringLiteral("displayPage"), QString::number(page)); }
    void setBrandName(const QString& name) override { record(QStringLiteral("setBrandName"), name); }
    void setProductName(const QString& name) override { record(QStringLiteral("setProductName"), name); }
    void setVideoExtension(const QString& list) override { record(QStringLiteral("setVideoExtension"), list); }
    void setAudioExtension(const QString& list) override { record(QStringLiteral("setAudioExtension"), list); }
    void setCustomDisplayParameters(const QVariantMap& parameters) override
    {
        // The log gets only the number of entries. The map itself is kept apart, and the call
        // counter tells an empty map that was sent from no call at all.
        record(QStringLiteral("setCustomDisplayParameters"), QString::number(parameters.size()));
        m_parameters = parameters;
        ++m_parameterCalls;
    }
    void setDelegate(IM_MediaBrowserControllerDelegate* delegate) override
    {
        // The log says only whether a delegate came. A null one also clears m_host, after which
        // pick() returns false.
        record(QStringLiteral("setDelegate"), delegate ? QStringLiteral("host") : QStringLiteral("none"));
        m_host = delegate;
    }
    QWidget* view() override
    {
        // Made on the first request and returned again on later ones. This call is not logged, so
        // calls() does not show it.
        if (!m_view) {
            m_view = new QWidget;
            m_view->resize(320, 480);
        }
        return m_view;
    }
    void refresh() override { record(QStringLiteral("refresh"), {}); }
    void stopPreview() override { record(QStringLiteral("stopPreview"), {}); }
    void showTransferPageState(int32_t state) override
    {
        record(QStringLiteral("showTransferPageState"), QString::number(state));
    }
    void setDownloadFolderPath(const QString& path) override
    {
        record(QStringLiteral("setDownloadFolderPath"), path);
        m_downloadFolder = path;
    }
    void setMaxDownloadNumber(int64_t count) override
    {
        record(QStringLiteral("setMaxDownloadNumber"), QString::number(count));
        m_maxDownloads = count;
    }
    bool taskIsTransfering() override
    {
        record(QStringLiteral("taskIsTransfering"), {});
        // The answer is the same on each call, whether or not anything was picked.
        return true;
    }

    QStringList calls() const override { return m_calls; }
    QString downloadFolder() const override { return m_downloadFolder; }
    int64_t maxDownloads() const override { return m_maxDownloads; }
    int parameterCalls() const override { return m_parameterCalls; }
    QVariantMap parameters() const override { return m_parameters; }
    IM_MediaBrowserControllerDelegate* host() const override { return m_host; }
    bool pick(const QList<QPair<QString, QString>>& items) override
    {
        // Picking needs both a host and an adder from it; without either, nothing is built and the
        // answer is false.
        MediaAdder* adder = m_host ? m_host->mediaAdder() : nullptr;
        if (!adder) {
            return false;
        }
        QList<std::shared_ptr<MediaAdderInfo>> picks;
        for (const auto& [path, name] : items) {
            // Shared pointers let the adder hold the items beyond this call.
            picks << std::make_shared<BrowserItem>(path, name);
        }
        QString error;
        return adder->addMedias(picks, &error);
    }

private:
    // The blank is added even when the argument is empty, so refresh() is logged as "refresh "
    // with a trailing space.
    void record(const QString& name, const QString& argument) { m_calls << (name + QLatin1Char(' ') + argument); }

    QStringList m_calls;
    QString m_downloadFolder;
    // Stays -1 until the host sets a number, so a 0 from the host can be told from no call.
    int64_t m_maxDownloads = -1;
    int m_parameterCalls = 0;
    QVariantMap m_parameters;
    IM_MediaBrowserControllerDelegate* m_host = nullptr;
    QWidget* m_view = nullptr;
};

#include "RecordingBrowserPlugin.moc"
