// The peer of the whole-process start-up benchmark: a bare Qt WebEngine program that shows one local
// page in a window covering the screen, as the main window does, with local pages allowed to fetch
// remote pictures. `enarvi-bare-view PAGE.html`
#include <QApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    QWebEngineView view;
    view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // The page before the window, as a bare program is written: a view whose page starts only once its
    // window is on screen has that window made again, and the new one comes back without its maximised
    // state under a window manager.
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.setGeometry(view.screen()->availableGeometry());
    view.showMaximized();
    return QApplication::exec();
}
