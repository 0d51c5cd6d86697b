// The real program started again while it runs, as a member double-clicks its menu entry: the second start
// hands over and ends; a start after the first one crashed runs as usual.
#include "app/SingleProgram.h"

#include "DemoService.h"
#include "EventWait.h"
#include "service/DataFolder.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace enarvi {
namespace {

using namespace std::chrono_literals;

class SingleProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        ASSERT_TRUE(m_dataHome.isValid());
        ASSERT_TRUE(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The names the programs will use, worked out here as they do.
        m_previousData = qgetenv("XDG_DATA_HOME");
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        m_dataFolder = dataFolderPath();
        m_serverName = SingleProgram(m_dataFolder).serverName();
    }

    void TearDown() override
    {
        for (auto &process : m_programs) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        qputenv("XDG_DATA_HOME", m_previousData);
        qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
    }

    QProcess &start()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ENARVI_SERVICE_URL"), QString::fromStdString(m_service.baseUrl()));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("enarvi.instance.info=true"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_dataHome.path());
        process->start(QStringLiteral(ENARVI_PROGRAM), {});
        m_programs.push_back(std::move(process));
        return *m_programs.back();
    }

    // The program is up: its pages are unpacked and it listens for later starts.
    bool running(QProcess &program)
    {
        return test::processUntil(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(m_serverName);
                const bool listening = probe.waitForConnected(200);
                return program.state() == QProcess::Running && listening &&
                       QFile::exists(m_dataFolder + QStringLiteral("/css/style.css"));
            },
            60s);
    }

    demo::DemoService m_service;
    QTemporaryDir m_dataHome;
    QTemporaryDir m_runtime;
    QByteArray m_previousData;
    QByteArray m_previousRuntime;
    QString m_dataFolder;
    QString m_serverName;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

TEST_F(SingleProgramTest, aSecondStartHandsOverAndACrashNeverLocksTheMemberOut)
{
    QProcess &first = start();
    ASSERT_TRUE(running(first));

    QProcess &second = start();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("Handed over to the running program"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(m_dataFolder + QStringLiteral("/css/style.css"))) << "the first one's pages stay";

    // The first one crashes: its lock and socket are left behind, and the next start is the program.
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    QProcess &third = start();
    ASSERT_TRUE(running(third));
    QProcess &fourth = start();
    ASSERT_TRUE(fourth.waitForFinished(30000));
    EXPECT_EQ(fourth.exitCode(), 0);
    EXPECT_EQ(third.state(), QProcess::Running);
}

} // namespace
} // namespace enarvi
