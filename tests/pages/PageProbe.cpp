/*
 * Drives a real, shown web view for page tests. Before a document's own scripts run, a recorder
 * replaces window.app with functions that append their name and arguments to window.__calls. load
 * and reload first record the URL they navigate to. A loadingChanged handler clears the loading
 * flag only after that URL has started and then reported a further status, so waitForLoad ignores
 * other navigations. eval pumps events until its script's callback fires or the time-out passes,
 * and calls and clearCalls are built on it; loads counts every loadFinished, whatever the URL.
 */
#include "PageProbe.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace enarvi::test {
namespace {

// Every function a page may call, recorded with its arguments exactly as passed.
const char kRecorder[] = R"(
(function () {
  window.__calls = [];
  var names = ['executeLogin','forgotPass','forgotPassRequest','detail','loadMore','homeDetail','back',
    'loadKategori','changeDept','kategoriKonten','backKategori','backToSection','backToCategory','backToChart',
    'backToSearch','subKategoriKonten','detailFromSection','detailFromCategory','detailFromChart',
    'detailFromSearch','topChart','loadMoreChart','lastRead','loadMoreLastRead','lastView','loadMoreLastView',
    'searching','searchResult','openBanner','registerPage','baca','bacaSection','bacaKalimat','logout','account'];
  var app = {};
  names.forEach(function (name) {
    app[name] = function () {
      window.__calls.push({name: name, args: Array.prototype.slice.call(arguments)});
    };
  });
  window.app = app;
})();
)";

} // namespace

PageProbe::PageProbe()
    : m_view(std::make_unique<QWebEngineView>())
{
    QWebEngineScript recorder;
    recorder.setName(QStringLiteral("appRecorder"));
    // Injecting at document creation into the main world puts the stub in the page's own script
    // world before its scripts run, so inline handlers such as onClick="app.detail(...)" reach the
    // recorder.
    recorder.setInjectionPoint(QWebEngineScript::DocumentCreation);
    recorder.setWorldId(QWebEngineScript::MainWorld);
    recorder.setSourceCode(QString::fromLatin1(kRecorder));
    m_view->page()->scripts().insert(recorder);
    // Page files come from file URLs; these two settings let them fetch remote images and other
    // local files.
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    QObject::connect(m_view.get(), &QWebEngineView::loadFinished, [this] { ++m_loads; });
    QObject::connect(m_view->page(), &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo &info) {
        // Statuses for any other URL, or arriving when no wait is pending, are ignored.
        if (!m_loading || info.url() != m_expected) {
            return;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            m_expectedStarted = true;
        } else if (m_expectedStarted) {
            m_loading = false;
        }
    });
    m_view->resize(1280, 900);
    m_view->show();
}

PageProbe::~PageProbe() = default;

void PageProbe::expect(const QUrl &url)
{
    m_expected = url;
    // Reset so that a start seen during an earlier navigation to the same URL does not count for
    // this one.
    m_expectedStarted = false;
    m_loading = true;
}

void PageProbe::load(const QUrl &url)
{
    expect(url);
    m_view->load(url);
}

void PageProbe::reload()
{
    // The current URL becomes the one to wait for, since a reload navigates back to it.
    expect(m_view->url());
    m_view->reload();
}

void PageProbe::runScript(const QString &script)
{
    m_view->page()->runJavaScript(script);
}

bool PageProbe::waitForLoad(int timeoutMs)
{
    // m_loading only falls inside the loadingChanged handler, so the wait depends on events being
    // processed here.
    return processUntil([this] { return !m_loading; }, std::chrono::milliseconds(timeoutMs));
}

QVariant PageProbe::eval(const QString &script, int timeoutMs)
{
    // The answer may come after we gave up waiting: it lands in state of its own, never on our stack.
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    m_view->page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    processUntil([&answer] { return answer->done; }, std::chrono::milliseconds(timeoutMs));
    // After a time-out the callback has not run yet, so this returns a default, invalid QVariant.
    return answer->value;
}

QJsonArray PageProbe::calls()
{
    // The "|| []" yields an empty array when the recorder never ran, for example when no page has
    // loaded yet.
    const QVariant value = eval(QStringLiteral("JSON.stringify(window.__calls || [])"));
    // If the value does not parse as a JSON array, fromJson gives a null document and array()
    // gives an empty array.
    return QJsonDocument::fromJson(value.toString().toUtf8()).array();
}

void PageProbe::clearCalls()
{
    // The trailing true gives the script a value, so eval's callback has a result to return.
    eval(QStringLiteral("window.__calls = []; true"));
}

QString PageProbe::url() const
{
    return m_view->url().toString();
}

} // namespace enarvi::test
