// Program entry. Qt WebEngine runs page content in its own helper program, so unlike an embedded engine
// that re-runs this executable for its sub-processes, there is no sub-process work to do here.
#include "app/Startup.h"
#include "app/WidgetMessageBoxes.h"
#include "core/StartupTrace.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    enarvi::traceStartup("main");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    enarvi::traceStartup("application");
    QApplication::setApplicationName(QStringLiteral("eNarvi"));
    QApplication::setApplicationDisplayName(QStringLiteral("eNarvi Kab. Lembara"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    QApplication::setDesktopFileName(QStringLiteral("id.enarvi.enarvi"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon")));

    enarvi::WidgetMessageBoxes boxes;
    enarvi::setMessageBoxes(&boxes);
    enarvi::Startup startup;
    const int code = startup.run();
    enarvi::setMessageBoxes(nullptr);
    return code;
}
