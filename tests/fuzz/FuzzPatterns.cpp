// The e-mail and password patterns on any text: an answer, quickly (the run's time-out catches a hang).
#include "dialogs/AccountPatterns.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)enarvi::IsValidEmailRegEx(text);
    (void)enarvi::validatePassword(text);
    return 0;
}
