// The member's outbox file, whatever is on disk: reading never fails, and an outbox read back from its own
// writing is the same outbox.
#include "service/Outbox.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace enarvi;
    const auto items = parseOutbox(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!items) {
        return 0;
    }
    const QByteArray written = serializeOutbox(*items);
    const auto again = parseOutbox(written);
    if (!again || again->size() != items->size() || serializeOutbox(*again) != written) {
        std::abort();
    }
    return 0;
}
