#pragma once

#include <QObject>
#include <QVariantList>

namespace enarvi {

class LibraryPage;
struct BridgeMessage;

// The object behind `app` in a library page, reached over Qt WebChannel. It checks every call against
// the function table and that the calling page is one of the program's own, then emits the message.
class AppBridge final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBridge)

public:
    explicit AppBridge(LibraryPage &page);

    Q_INVOKABLE void call(const QString &function, const QVariantList &arguments);

    // The script that defines `app` in every page before its own scripts run.
    static QString injectedScript();

Q_SIGNALS:
    void messageReceived(const QString &name, const QVariantList &arguments);

private:
    LibraryPage &m_page;
};

} // namespace enarvi
