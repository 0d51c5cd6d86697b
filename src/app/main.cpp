// Program entry. Qt WebEngine runs page content in its own helper program, so unlike an embedded engine
// that re-runs this executable for its sub-processes, there is no sub-process work to do here.
#include "app/SingleProgram.h"
#include "app/Startup.h"
#include "app/WidgetMessageBoxes.h"
#include "core/MessageBoxes.h"
#include "core/StartupTrace.h"
#include "service/DataFolder.h"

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
    // Before the data folder, the engine profile or the outbox is touched: they belong to the program
    // already running for this member, if there is one.
    enarvi::SingleProgram single(enarvi::dataFolderPath());
    switch (single.claim(QApplication::arguments().mid(1))) {
    case enarvi::SingleProgram::Role::HandedOver:
        enarvi::setMessageBoxes(nullptr);
        return 0;
    case enarvi::SingleProgram::Role::Unanswered:
        enarvi::showBox(enarvi::BoxKind::Error,
                        QStringLiteral("eNarvi sudah berjalan tetapi tidak menjawab. Tutup program itu, lalu coba "
                                       "lagi."));
        enarvi::setMessageBoxes(nullptr);
        return 1;
    case enarvi::SingleProgram::Role::First:
        break;
    }
    enarvi::Startup startup;
    single.setActivation([&startup](const QStringList &) { return startup.activate(); });
    const int code = startup.run();
    enarvi::setMessageBoxes(nullptr);
    return code;
}
