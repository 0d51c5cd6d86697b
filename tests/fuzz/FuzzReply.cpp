// Any reply body becomes a reply object, and reading any member as text never does more than refuse.
#include "service/ServiceReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace enarvi;
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    // Whatever the body, the result must be an object, or the run traps.
    const Json reply = parseReply(body, "#410 ");
    if (!reply.is_object()) {
        __builtin_trap();
    }
    (void)replyCode(reply);
    (void)replyMessage(reply);
    (void)isSuccess(reply);
    (void)isAuthFailed(reply);
    // The reply is read, and also its data member when there is one; without data the reply is
    // simply read twice.
    for (const Json *holder : {&reply, reply.contains("data") ? &reply["data"] : &reply}) {
        for (const char *key : {"code", "msg", "data", "judul", "total", "count", "total_rows", "id", "stok"}) {
            // replyText may refuse by throwing ReplyError; any other exception or a crash fails
            // the run.
            try {
                (void)replyText(*holder, key);
            } catch (const ReplyError &) {
            }
        }
        // When data is an array, each element is read for judul.
        if (holder->is_array()) {
            for (const Json &item : *holder) {
                try {
                    (void)replyText(item, "judul");
                } catch (const ReplyError &) {
                }
            }
        }
    }
    return 0;
}
