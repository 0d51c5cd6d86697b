/*
 * Guards that set an environment variable for their own lifetime and restore the earlier value on
 * destruction, plus helpers for a signed-in session and for writing a file together with its
 * folder.
 */
#include "TestEnvironment.h"

#include "service/OrveloLib.h"

#include <QDir>
#include <QFileInfo>

namespace enarvi::test {

// The old value is captured in the initializer before qputenv changes it. m_dir is declared first,
// so it already exists when its path is taken.
TemporaryDataHome::TemporaryDataHome()
    : m_previous(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
}

TemporaryDataHome::~TemporaryDataHome()
{
    qputenv("XDG_DATA_HOME", m_previous);
}

QString TemporaryDataHome::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/BJN60783y1");
}

ServiceUrlOverride::ServiceUrlOverride(const std::string &url)
    : m_previous(qgetenv("ENARVI_SERVICE_URL"))
{
    qputenv("ENARVI_SERVICE_URL", QByteArray::fromStdString(url));
}

ServiceUrlOverride::~ServiceUrlOverride()
{
    // An empty earlier value is treated as unset, so the variable is removed instead of being set
    // to empty.
    if (m_previous.isEmpty()) {
        qunsetenv("ENARVI_SERVICE_URL");
    } else {
        qputenv("ENARVI_SERVICE_URL", m_previous);
    }
}

} // namespace enarvi::test

namespace enarvi::test {

MemberSession signedInSession()
{
    MemberSession session;
    session.userId = QStringLiteral("U42");
    session.token = QStringLiteral("tok-123");
    session.userLevel = QStringLiteral("3");
    return session;
}

void writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

} // namespace enarvi::test
