#pragma once

#include <QString>
#include <QTemporaryDir>

namespace enarvi::test {

// Points the per-user data folder at a fresh temporary folder for as long as it lives, so tests never
// touch a real home folder.
class TemporaryDataHome final
{
public:
    TemporaryDataHome();
    ~TemporaryDataHome();
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString dataFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Runs with the service base address set to `url` for as long as it lives.
class ServiceUrlOverride final
{
public:
    explicit ServiceUrlOverride(const std::string &url);
    ~ServiceUrlOverride();

private:
    QByteArray m_previous;
};

} // namespace enarvi::test

namespace enarvi {
struct MemberSession;
}

namespace enarvi::test {

// A signed-in member as the tests use one: id "U42", token "tok-123", level "3".
MemberSession signedInSession();

// Writes `bytes` into a new file, creating its folder.
void writeTestFile(const QString &path, const QByteArray &bytes);

} // namespace enarvi::test
