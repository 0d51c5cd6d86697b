// What happens when a catalogue request ends: which page is written into which view.
#include "LibraryController.h"
#include "LibraryViewHost.h"
#include "core/MessageBoxes.h"
#include "pages/PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {

// Returns true only for a successful reply. When authentication fails, it calls ForcedReturn with
// the wording and shows no box. Any other failure shows the reply's message and, if afterErrorView
// is not 0, switches to that view. For example, onSectionList passes 1, so a failed section list
// goes back to view 1, while onDetail passes nothing and the current view stays.
bool LibraryController::commonSteps(const Json &reply, const QString &wording, int afterErrorView)
{
    if (isSuccess(reply)) {
        return true;
    }
    if (isAuthFailed(reply)) {
        ForcedReturn(wording);
        return false;
    }
    showBox(BoxKind::Error, replyMessage(reply));
    if (afterErrorView != 0) {
        m_host.ShowView(afterErrorView);
    }
    return false;
}

void LibraryController::onHomeContent(const QVariantMap &parameters, const Json &reply)
{
    // Each completion clears CurrentTask first, even when the window is closing or the reply
    // failed.
    CurrentTask = nullptr;
    // This path does not use commonSteps: a failed home reply shows no box and changes no view.
    if (MainClosing || !isSuccess(reply)) {
        return;
    }
    // A missing or unreadable key counts as 0 instead of stopping the handler.
    const auto integer = [&reply](const char *key) {
        try {
            return replyText(reply, key).toInt();
        } catch (const ReplyError &) {
            return 0;
        }
    };
    // count replaces the target, while total adds to the running sum. With count 10 and replies of
    // 4, 4 and 2, the sum reaches 10 on the third reply and the button is hidden.
    HomeSectionsCount = integer("count");
    HomeSectionsLoaded += integer("total");
    // The page this reply is for, whatever page was asked for since.
    renderHomeHtmlFile(*m_lib, m_host.browser(1), parameters.value(QStringLiteral("page")).toInt());
    m_host.runScript(1, HomeSectionsLoaded == HomeSectionsCount ? QStringLiteral("$(\"#btnMore\").hide();")
                                                                : QStringLiteral("$(\"#btnMore\").show();"));
}

void LibraryController::onSectionList(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    if (!MainClosing && commonSteps(reply, kWordingP, 1)) {
        renderHomeDetailHtmlFile(*m_lib, m_host.browser(2), parameters.value(QStringLiteral("judul")).toString());
    }
}

void LibraryController::onCategoryContent(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    if (!MainClosing && commonSteps(reply, kWordingP, 1)) {
        renderCategoryContent(*m_lib, m_host.browser(5), parameters.value(QStringLiteral("nama_kategori")).toString());
    }
}

void LibraryController::onSubCategoryContent(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    if (!MainClosing && commonSteps(reply, kWordingP, 1)) {
        renderSubCategoryContent(*m_lib, m_host.browser(5),
                                 parameters.value(QStringLiteral("nama_sub_kategori")).toString());
    }
}

void LibraryController::onChart(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    // A failed chart reply returns to view 1 through commonSteps.
    if (MainClosing || !commonSteps(reply, kWordingP, 1)) {
        return;
    }
    const QString type = parameters.value(QStringLiteral("type")).toString();
    const int page = parameters.value(QStringLiteral("page")).toInt();
    if (type == QLatin1String("topRead")) {
        renderTopChart(*m_lib, m_host.browser(6), page);
    } else if (type == QLatin1String("lastRead")) {
        renderLastRead(*m_lib, m_host.browser(6), page);
    } else {
        // Any type other than "topRead" and "lastRead", including "lastView", uses the last-view
        // page.
        renderLastView(*m_lib, m_host.browser(6), page);
    }
}

void LibraryController::onDetail(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    if (!MainClosing && commonSteps(reply, kWordingD)) {
        // The reply is kept so a later "baca" message opens the book shown on this page.
        m_detailOnPage = reply;
        renderDetailContent(*m_lib, m_host.browser(3), parameters.value(QStringLiteral("from")).toString());
    }
}

void LibraryController::onSearch(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    // Cleared before the closing check, so a later search is not refused as still running.
    m_searchRunning->store(false);
    if (MainClosing || !commonSteps(reply, kWordingD)) {
        return;
    }
    const QString field = parameters.value(QStringLiteral("field")).toString();
    const QString keyword = parameters.value(QStringLiteral("keyword")).toString();
    const int page = parameters.value(QStringLiteral("page")).toInt();
    // A "Kalimat" search is written by its own page writer, which also receives the keyword.
    if (field == QLatin1String("Kalimat")) {
        renderSearchKalimatResult(*m_lib, m_host.browser(7), page, keyword);
    } else {
        renderSearchResult(*m_lib, m_host.browser(7), page, keyword, field);
    }
}

void LibraryController::onReadFromChart(const QVariantMap &, const Json &reply)
{
    CurrentTask = nullptr;
    // When closing, the opening is still ended so its underway state does not outlive the request.
    if (MainClosing) {
        showBox(BoxKind::Error, QStringLiteral("Request Detail Error. Check Your Connection"));
        endOpening();
        return;
    }
    if (!commonSteps(reply, kWordingD)) {
        endOpening();
        return;
    }
    if (!refuseOpenBook(detailContentId(reply))) {
        m_host.ShowView(3);
        m_host.loadPageFile(3, QStringLiteral("loading.html"));
        // Opens the book read from view 6, starting at page index 0.
        readFromDetail(reply, 6, 0);
    }
}

void LibraryController::onReadFromSentence(const QVariantMap &parameters, const Json &reply)
{
    CurrentTask = nullptr;
    if (MainClosing) {
        showBox(BoxKind::Error, QStringLiteral("Request Detail Error. Check Your Connection"));
        endOpening();
        return;
    }
    if (!commonSteps(reply, kWordingD, 7)) {
        endOpening();
        return;
    }
    // A refused book sends the user back to the search results in view 7.
    if (refuseOpenBook(detailContentId(reply))) {
        m_host.ShowView(7);
        return;
    }
    // The page index carried in the request's parameters becomes the starting page, with view 7 as
    // the origin.
    readFromDetail(reply, 7, parameters.value(QStringLiteral("hal_idx")).toInt());
}

} // namespace enarvi
