// Scripts the page writers run while their page is loading must reach the page that load brings.
#include "app/WebEngineBrowser.h"

#include "EventWait.h"
#include "RecordingServer.h"
#include "ViewDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <thread>

namespace enarvi {
namespace {

using namespace std::chrono_literals;

class WebEngineBrowserTest : public ::testing::Test
{
protected:
    WebEngineBrowserTest()
    {
        // As in the program's views, whose pages show the service's pictures.
        m_view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    }

    void writePage(const QString &text)
    {
        QFile file(m_folder.filePath(QStringLiteral("page.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The picture keeps the load running long enough for the next load to overtake it.
        file.write(QStringLiteral("<html><body><p id=\"text\">%1</p><img src=\"%2/slow.png\"></body></html>")
                       .arg(text, QString::fromStdString(m_slowServer.baseUrl()))
                       .toUtf8());
    }

    bool titleBecomes(const QString &title, std::chrono::milliseconds timeout)
    {
        return test::ViewDriver(m_view).waitForScript(QStringLiteral("document.title === '%1'").arg(title),
                                                      int(timeout.count()));
    }

    QUrl pageUrl() const { return QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("page.html"))); }

    QTemporaryDir m_folder;
    test::RecordingServer m_slowServer;
    QWebEngineView m_view;
    WebEngineBrowser m_browser{m_view};
};

TEST_F(WebEngineBrowserTest, aScriptAskedForDuringAReloadRunsInThePageTheReloadBrings)
{
    m_slowServer.respondWith({.status = 404, .reason = "Not Found", .body = "", .delay = 1500ms});
    // A reload while the first load still fetches its picture: the view ends only the reload.
    writePage(QStringLiteral("first"));
    m_browser.load(pageUrl());
    ASSERT_TRUE(test::processUntil([&] { return !m_slowServer.requests().empty(); }, 10s));

    writePage(QStringLiteral("second"));
    m_browser.reload();
    m_browser.runScript(QStringLiteral("document.title = document.getElementById('text').textContent"));
    EXPECT_TRUE(titleBecomes(QStringLiteral("second"), 15s));

    // The end of a load that was under way when the reload was asked for is not the reload's end.
    m_slowServer.respondWith({.status = 404, .reason = "Not Found", .body = ""});
    m_slowServer.clear();
    writePage(QStringLiteral("third"));
    m_browser.load(pageUrl());
    ASSERT_TRUE(test::processUntil([&] { return !m_slowServer.requests().empty(); }, 10s));
    std::this_thread::sleep_for(500ms); // the first load ends meanwhile; its end is not yet told
    writePage(QStringLiteral("fourth"));
    m_browser.reload();
    m_browser.runScript(QStringLiteral("document.title = document.getElementById('text').textContent"));
    EXPECT_TRUE(titleBecomes(QStringLiteral("fourth"), 15s));

    // With nothing loading, a script runs at once in the page on display.
    m_browser.runScript(QStringLiteral("document.title = 'now'"));
    EXPECT_TRUE(titleBecomes(QStringLiteral("now"), 5s));
}

} // namespace
} // namespace enarvi
