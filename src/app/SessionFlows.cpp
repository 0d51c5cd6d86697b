// Signing in (member data, banners, menu, first home page), signing out and the forced return.
#include "LibraryController.h"
#include "LibraryViewHost.h"
#include "OutboxSender.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {

void LibraryController::ReturnToSignIn()
{
    m_outboxSender->signedOut();
    m_host.ShowView(1);
    m_host.loadPageFile(1, QStringLiteral("login.html"));
}

void LibraryController::ForcedReturn(const QString &wording)
{
    showBox(BoxKind::Error, wording);
    ReturnToSignIn();
}

// The checks every step of the chain makes; true when the chain stops here.
bool LibraryController::sessionStepFailed(const Json &reply)
{
    CurrentTask = nullptr;
    if (MainClosing) {
        return true;
    }
    // A code that is missing, empty or not text is a failure too: the member gets the sign-in page back,
    // never a chain stopped on the loading page.
    if (!isSuccess(reply)) {
        showBox(BoxKind::Warning, replyMessage(reply));
        m_host.loadPageFile(1, QStringLiteral("login.html"));
        return true;
    }
    return false;
}

void LibraryController::onLogin(const QVariantMap &, const Json &reply)
{
    if (sessionStepFailed(reply)) {
        return;
    }
    m_host.setHeaderVisible(true);
    const Json empty = Json::object();
    const auto data = reply.find("data");
    const Json &member = data != reply.end() && data->is_object() ? *data : empty;
    const auto value = [&member](const char *key) {
        try {
            return replyText(member, key);
        } catch (const ReplyError &) {
            return QString();
        }
    };
    MemberSession session;
    session.name = value("nama");
    session.username = value("username");
    session.userLevel = value("level");
    session.lastDate = value("tgl_berakhir");
    session.token = value("token");
    session.profilePict = value("photo");
    session.userId = value("id_user");
    m_lib->setSession(std::move(session));
    // What this member could not send before goes again now, and then about once a minute.
    m_outboxSender->signedIn();
    startTask(
        QStringLiteral("BannerRequest"), {}, [](const TOrveloLib &lib) { return lib.BannerRequest(); },
        &LibraryController::onBanners, [lib = m_lib](Json r) { lib->setBannerJson(std::move(r)); }, SlotRule::Drop);
}

void LibraryController::onBanners(const QVariantMap &, const Json &reply)
{
    if (sessionStepFailed(reply)) {
        return;
    }
    startTask(
        QStringLiteral("CategoryRequest"), {}, [](const TOrveloLib &lib) { return lib.CategoryRequest(); },
        &LibraryController::onCategories, [lib = m_lib](Json r) { lib->setCategoryJson(std::move(r)); },
        SlotRule::Drop);
}

void LibraryController::onCategories(const QVariantMap &, const Json &reply)
{
    if (sessionStepFailed(reply)) {
        return;
    }
    HomePageIndex = 1;
    HomeSectionsLoaded = 0;
    startTask(
        QStringLiteral("HomeRequest"), {{QStringLiteral("page"), 1}},
        [](const TOrveloLib &lib) { return lib.HomeRequest(1); }, &LibraryController::onHomeContent,
        [lib = m_lib](Json r) { lib->setHomeContentJson(std::move(r)); }, SlotRule::Drop);
}

void LibraryController::onLogout(const QVariantMap &, const Json &)
{
    // The sign-out reply is not examined: the member is signed out here whatever the service said.
    m_outboxSender->signedOut();
    m_host.ShowView(1);
    m_host.loadPageFile(1, QStringLiteral("login.html"));
    m_host.setHeaderVisible(false);
}

} // namespace enarvi
