/*
 * Carries calls from a library page's `app` object to the program. The injected script forwards
 * each call over the web channel to call(). call() drops it unless the page's current address is
 * one of the program's own and the function table translates it; otherwise it emits
 * messageReceived.
 */
#include "AppBridge.h"

#include "LibraryPage.h"
#include "core/BridgeRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace enarvi {

AppBridge::AppBridge(LibraryPage &page)
    : QObject(&page)
    , m_page(page)
{
}

void AppBridge::call(const QString &function, const QVariantList &arguments)
{
    // A page that is not ours never gets a message through, whatever script it runs.
    if (!m_page.isOwnPage(m_page.url())) {
        return;
    }
    // Only calls that translateAppCall accepts become messages; any other is dropped without a
    // sign.
    if (const auto message = translateAppCall(function, arguments)) {
        Q_EMIT messageReceived(message->name, message->arguments);
    }
}

QString AppBridge::injectedScript()
{
    // Built once, on first use, and reused for every page.
    static const QString script = [] {
        QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        channel.open(QIODevice::ReadOnly);
        // The function names become a JSON array literal, which the script iterates to define one
        // forwarding function per name.
        const QString names = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(appFunctionNames())).toJson(QJsonDocument::Compact));
        // The script stops at once on any page not loaded from file:. It queues calls until the
        // channel connects, so calls made early are not lost. The frozen, non-writable,
        // non-configurable `app` cannot be replaced or changed by page scripts.
        return QStringLiteral(R"js((function () {
  if (location.protocol !== 'file:') { return; }
  %1
  var bridge = null;
  var waiting = [];
  function send(name, args) {
    if (bridge) { bridge.call(name, args); } else { waiting.push([name, args]); }
  }
  var app = {};
  %2.forEach(function (name) {
    app[name] = function () { send(name, Array.prototype.slice.call(arguments)); };
  });
  Object.freeze(app);
  Object.defineProperty(window, 'app', {value: app, writable: false, configurable: false});
  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.bridge;
      // Calls made while the channel came up are sent now, in their order.
      waiting.forEach(function (call) { bridge.call(call[0], call[1]); });
      waiting = [];
    });
  }
  if (window.qt && window.qt.webChannelTransport) { connect(); }
  else { document.addEventListener('DOMContentLoaded', connect); }
})();)js")
            .arg(QString::fromUtf8(channel.readAll()), names);
    }();
    return script;
}

} // namespace enarvi
