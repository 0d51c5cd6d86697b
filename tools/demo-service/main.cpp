// The demo library service: `enarvi-demo-service [--port N] [--port-file FILE] [--version-code C]
// [--version-url URL] [--catalog DIR] [--state DIR] [--cert FILE --key FILE]`.
#include "DemoService.h"

#include <QGuiApplication>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Written from the signal handler, so it has the one type a handler may portably store to.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Pictures with captions need the font database, and this process has no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    enarvi::demo::ServiceOptions options;
    int port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the flag and advances i past it; a flag given last ends the
        // process with status 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value for " << arg << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            port = std::stoi(value());
        } else if (arg == "--port-file") {
            portFile = value();
        } else if (arg == "--version-code") {
            options.versionCode = value();
        } else if (arg == "--version-url") {
            options.versionUrl = value();
        } else if (arg == "--catalog") {
            options.catalogFolder = value();
        } else if (arg == "--state") {
            options.stateFolder = value();
        } else if (arg == "--cert") {
            options.certificateFile = value();
        } else if (arg == "--key") {
            options.privateKeyFile = value();
        } else {
            // Any other argument, positional ones included, stops with status 2 before the service
            // starts.
            std::cerr << "unknown option " << arg << "\n";
            return 2;
        }
    }

    enarvi::demo::DemoService service(options);
    if (!service.start(port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    if (!portFile.empty()) {
        // Written only once listening succeeded, so a reader that waits for this file finds the
        // port the service reports.
        std::ofstream(portFile) << service.port() << "\n";
    }
    std::cout << "Demo library service at " << service.baseUrl() << std::endl;
    for (const auto &account : service.catalog().accounts()) {
        std::cout << "Demo account: " << account.value("username", std::string()) << " / "
                  << account.value("password", std::string()) << std::endl;
    }

    // Installed after start, so a signal arriving during startup still ends the process the
    // default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Polls the flag every 100 ms, so stop runs on this thread within about that long of the
    // signal, not inside the handler.
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    service.stop();
    return 0;
}
