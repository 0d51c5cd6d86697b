#pragma once

// A signed-out main window against a fresh demo service, and the helpers the end-to-end tests share.
#include "DemoService.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "ViewDriver.h"
#include "app/LibraryController.h"
#include "app/MainWindow.h"
#include "app/OutboxSender.h"
#include "app/Startup.h"
#include "app/SystemShell.h"

#include <QHash>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace enarvi::test {

class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_url = std::make_unique<ServiceUrlOverride>(m_service.baseUrl());
        setUrlOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        m_startup = std::make_unique<Startup>();
        // The test's own event loops must not end with the main window.
        m_startup->setQuit([this] { ++m_programEnded; });
        ASSERT_EQ(m_startup->prepare(), Startup::Outcome::Running);
        // The outbox is sent again at sign-in; the once-a-minute passes only where a test asks for them.
        controller().outboxSender().setInterval(3600 * 1000);
        ASSERT_TRUE(view(1).waitForPage(QStringLiteral("login.html")));
        QObject::connect(&controller(), &LibraryController::taskCompleted,
                         [this](const QString &name) { ++m_completed[name]; });
        m_service.clearRequests();
    }

    void TearDown() override
    {
        m_startup.reset();
        setUrlOpener({});
    }

    TFormMain &main() { return *m_startup->mainWindow(); }
    LibraryController &controller() { return main().controller(); }
    ViewDriver view(int number) { return ViewDriver(*main().Chromium(number)); }
    int topBrowser() { return main().topBrowser()->objectName().mid(8).toInt(); }

    std::vector<std::string> paths()
    {
        std::vector<std::string> list;
        for (const auto &request : m_service.requests()) {
            if (request.path.starts_with("/api/")) {
                list.push_back(request.path);
            }
        }
        return list;
    }

    // Runs an action and waits until one more catalogue task of this name has completed.
    template<typename Action>
    bool completes(const QString &name, Action action)
    {
        const int before = m_completed.value(name);
        action();
        return processUntil([&] { return m_completed.value(name) > before; });
    }

    void signIn(const QString &email = QStringLiteral("anggota@lembara.id"),
                const QString &password = QStringLiteral("Baca2026"))
    {
        // Until the page's own script has run, the form is not yet handed to `app`: a submit then goes nowhere.
        // The check and the submit are one script, because the program may load the sign-in page again (after
        // a refusal) between two scripts, and the second would find a new page whose scripts have not yet run.
        EXPECT_TRUE(view(1).waitForScript(
            QStringLiteral(
                "(function(){if(document.readyState==='loading'||!window.jQuery||!$('#login_form').length)"
                "{return false;}"
                "$('#email').val('%1');$('#kata_sandi').val('%2');$('#login_form').submit();return true;})()")
                .arg(email, password)))
            << "the sign-in form was sent";
    }

    void signInToHome()
    {
        ASSERT_TRUE(completes(QStringLiteral("HomeRequest"), [&] { signIn(); }));
        ASSERT_TRUE(view(1).waitForPage(QStringLiteral("index.html")));
        view(1).eval(QStringLiteral("$('#myModal').modal('hide'); true"));
    }

    void fault(const std::string &path, nlohmann::json spec)
    {
        spec["path"] = path;
        m_service.faults().set(path, demo::FaultTable::fromJson(spec));
    }

    TemporaryDataHome m_home;
    demo::DemoService m_service;
    std::unique_ptr<ServiceUrlOverride> m_url;
    ScriptedMessageBoxes m_boxes;
    QList<QUrl> m_opened;
    QHash<QString, int> m_completed;
    int m_programEnded = 0;
    std::unique_ptr<Startup> m_startup;
};

} // namespace enarvi::test
