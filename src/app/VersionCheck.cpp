#include "VersionCheck.h"

#include "service/ServiceReply.h"

namespace enarvi {

VersionDecision decideVersion(const Json &reply)
{
    const std::string code = replyCode(reply);
    if (code == kCodeSuccess) {
        return {VersionDecision::Action::Run, {}, {}};
    }
    if (code == kCodeNewVersion) {
        QString url;
        try {
            url = replyText(reply, "url");
        } catch (const ReplyError &) {
            // A null address still lets the member decide; the updater gets nothing to fetch.
        }
        return {VersionDecision::Action::OfferUpdate, QStringLiteral("Update baru telah tersedia, download sekarang?"),
                url};
    }
    return {VersionDecision::Action::Refuse, replyMessage(reply), {}};
}

} // namespace enarvi
