// A Qt plug-in that is not a media browser: its root object answers another interface.
#include <QObject>
#include <QtPlugin>

class SomethingElse {
public:
    virtual ~SomethingElse() = default;
    virtual int answer() const = 0;
};
#define kSomethingElseIID "com.castravo.tests.SomethingElse/1.0"
Q_DECLARE_INTERFACE(SomethingElse, kSomethingElseIID)

class OtherInterfacePlugin : public QObject, public SomethingElse {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID kSomethingElseIID)
    Q_INTERFACES(SomethingElse)
public:
    int answer() const override { return 42; }
};

#include "OtherInterfacePlugin.moc"
