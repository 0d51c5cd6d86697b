#pragma once

#include <QString>
#include <QUrl>

namespace enarvi {

// What the page writers need of an embedded browser: load an address into the main frame, reload the
// page, run script in the main frame.
class Browser
{
public:
    virtual ~Browser() = default;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual void runScript(const QString &script) = 0;
};

} // namespace enarvi
