#pragma once

#include "HttpTransport.h"
#include "Json.h"

#include <QString>

#include <functional>

namespace enarvi {

class TOrveloLib;

// Requests the reader and the account windows make beside the catalogue requests.

// GET of /pc/orv/ + the book's file name, without custom headers; 60 s to connect and 60 s of silence
// at most. The file name is one path segment whatever it holds. The file arrives in `bytes`.
HttpResponse downloadBookFile(const TOrveloLib &lib, const QString &fileName,
                              std::function<void(long long, long long)> progress = {},
                              std::function<bool()> cancelled = {});
[[nodiscard]] std::string bookFileUrl(const TOrveloLib &lib, const QString &fileName);

// GET of a saved annotation file (http or https only). The session headers go only to the service
// itself: a file on another origin is fetched without them (and redirects never carry them away).
HttpResponse downloadAnnotationFile(const TOrveloLib &lib, const QString &address);
[[nodiscard]] bool isServiceAddress(const TOrveloLib &lib, const QString &address);

// The member's saved marks for a loan, as far as they could be had.
struct SavedAnnotations
{
    enum class State {
        None,        // nothing saved: no address, or the service has no such file
        Fetched,     // `bytes` holds the file
        Unreadable,  // there is a file, but it cannot be had as it stands (a refused or unusable address)
        Unavailable, // it could not be had just now (the exchange broke, the service was busy or down)
    };
    State state = State::None;
    QByteArray bytes;
    QString reason;
};
SavedAnnotations fetchSavedAnnotations(const TOrveloLib &lib, const QString &address);

enum class RegionLevel { Province, City, District, Village };

// GET of a registration region list, without custom headers: the provinces, or the regions below
// `parentId` (one path segment). A failed transfer gives the failure reply with the bare error text.
Json regionListRequest(const TOrveloLib &lib, RegionLevel level, const QString &parentId = {});

// Multipart POST of a registration: "data" (the record), "foto_identitas" and "photo" (the two photos),
// with only the CLIENTID and OS headers. A failed transfer gives "code" "500" with the error text; a body
// that is not a JSON object gives an object without "code".
Json registrationRequest(const TOrveloLib &lib, const QString &record, const QString &identityPhoto,
                         const QString &profilePhoto);

// The content type of a photo from its file name's extension.
std::string imageContentType(const QString &path);

} // namespace enarvi
