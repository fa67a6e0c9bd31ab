// The references of bench_startup_window: a plain Qt window that quits once it is first painted,
// and (built with CASTRAVO_WITH_TEXT) the same window showing one line of text, which is the
// least that sets up the fonts.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

class Window : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QFile file(qEnvironmentVariable("CASTRAVO_FIRST_PAINT_FILE"));
            if (!file.fileName().isEmpty() && file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray::number(qint64(std::chrono::steady_clock::now().time_since_epoch().count())));
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QWidget::event(event);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1000, 720);
#ifdef CASTRAVO_WITH_TEXT
    (new QLabel(QStringLiteral("Convert"), &window))->move(20, 20);
#endif
    window.show();
    return app.exec();
}
