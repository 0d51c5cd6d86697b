/*
 * Turns calls of the pages' `app` functions into messages for the main window, using one static
 * table. translateAppCall finds the entry by function name, rejects a wrong argument count, and
 * converts each argument to its declared kind. It then builds the message's argument list in one
 * of three ways: a fixed text replaces everything, an order list reorders the arguments, or they
 * are copied as they are; a fixed integer may then be appended. appFunctionNames lists the same
 * table's names, in table order.
 */
#include "BridgeRules.h"

#include <QMetaType>

#include <array>
#include <cmath>

namespace enarvi {
namespace {

// The two argument kinds a page function can take; Integer also accepts Booleans and whole
// doubles, through convert.
enum class Kind { Text, Integer };

// One row of the table: a page function, the message it becomes and how its arguments are reshaped
// on the way.
struct AppFunction
{
    // The name the page calls on `app`; translateAppCall compares it exactly.
    const char *function;
    // The message name sent on; it can differ from the function name, as with registerPage sending
    // "register".
    const char *message;
    std::vector<Kind> parameters;
    // Message argument i is parameter order[i]; empty means the parameters in their order.
    std::vector<int> order;
    // A fixed text sent as the only argument (forgotPass sends its own name).
    const char *fixedArgument = nullptr;
    // A fixed integer appended as a further argument (searching asks for page 1).
    std::optional<int> appendedInteger;
};

// Built once on first use and kept for the whole run; translateAppCall and appFunctionNames both
// read it.
const std::vector<AppFunction> &functions()
{
    using K = Kind;
    // For example, kategoriKonten("a","b","c","d") becomes kategoriKonten("c","a","b","d");
    // searching("x","y") becomes searching("x","y",1); and searchResult("x","y",3) becomes the
    // same "searching" message with page 3.
    static const std::vector<AppFunction> table = {
        {"executeLogin", "login", {K::Text, K::Text}},
        {"forgotPass", "forgotPass", {}, {}, "forgotPass"},
        {"forgotPassRequest", "forgotPassRequest", {K::Text}},
        {"detail", "detail", {K::Text}},
        {"loadMore", "loadMore", {}},
        {"homeDetail", "homeDetail", {K::Text, K::Text}},
        {"back", "back", {}},
        {"loadKategori", "loadKategori", {}},
        {"changeDept", "changeDept", {K::Text, K::Text}},
        {"kategoriKonten", "kategoriKonten", {K::Text, K::Text, K::Text, K::Text}, {2, 0, 1, 3}},
        {"backKategori", "backKategori", {}},
        {"backToSection", "backToSection", {}},
        {"backToCategory", "backToCategory", {}},
        {"backToChart", "backToChart", {}},
        {"backToSearch", "backToSearch", {}},
        {"subKategoriKonten", "subKategoriKonten", {K::Text, K::Text, K::Text, K::Text}, {2, 0, 1, 3}},
        {"detailFromSection", "detailFromSection", {K::Text}},
        {"detailFromCategory", "detailFromCategory", {K::Text}},
        {"detailFromChart", "detailFromChart", {K::Text}},
        {"detailFromSearch", "detailFromSearch", {K::Text}},
        {"topChart", "topChart", {}},
        {"loadMoreChart", "loadMoreChart", {K::Integer}},
        {"lastRead", "lastRead", {}},
        {"loadMoreLastRead", "loadMoreLastRead", {K::Integer}},
        {"lastView", "lastView", {}},
        {"loadMoreLastView", "loadMoreLastView", {K::Integer}},
        {"searching", "searching", {K::Text, K::Text}, {}, nullptr, 1},
        {"searchResult", "searching", {K::Text, K::Text, K::Integer}},
        {"openBanner", "openBanner", {K::Text}},
        {"registerPage", "register", {}},
        {"baca", "baca", {K::Text}},
        {"bacaSection", "bacaSection", {K::Text}},
        {"bacaKalimat", "bacaKalimat", {K::Text, K::Text}},
        {"logout", "logout", {}},
        {"account", "account", {}},
    };
    return table;
}

// Returns the value in the form its kind asks for, or nothing when it cannot be taken as that
// kind.
std::optional<QVariant> convert(const QVariant &value, Kind kind)
{
    const int type = value.metaType().id();
    // A text parameter takes only a real string: a number is not turned into its digits.
    if (kind == Kind::Text) {
        return type == QMetaType::QString ? std::optional<QVariant>(value) : std::nullopt;
    }
    switch (type) {
    // A Boolean becomes 1 for true and 0 for false.
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // Whole numbers outside int's range are refused rather than cut down; for example,
        // 3000000000 gives nothing.
        if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return QVariant(int(number));
    }
    case QMetaType::Double: {
        // Script numbers may arrive as doubles; only whole numbers in range are integers.
        const double number = value.toDouble();
        // A fraction such as 2.5 fails the trunc test; NaN does too, since it never equals itself;
        // infinities fail the range test.
        if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return QVariant(int(number));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Names come out in table order, one per entry.
QStringList appFunctionNames()
{
    QStringList names;
    for (const AppFunction &function : functions()) {
        names.append(QString::fromLatin1(function.function));
    }
    return names;
}

std::optional<BridgeMessage> translateAppCall(const QString &function, const QVariantList &arguments)
{
    for (const AppFunction &entry : functions()) {
        // The first entry with this name decides the result, even if it then refuses the call.
        if (function != QLatin1String(entry.function)) {
            continue;
        }
        // The count must match exactly: missing arguments are not filled in and extra ones are not
        // dropped.
        if (arguments.size() != qsizetype(entry.parameters.size())) {
            return std::nullopt;
        }
        QVariantList converted;
        for (size_t i = 0; i < entry.parameters.size(); ++i) {
            const auto value = convert(arguments.at(qsizetype(i)), entry.parameters[i]);
            if (!value) {
                return std::nullopt;
            }
            converted.append(*value);
        }
        // The arguments start empty and are filled below, depending on the entry.
        BridgeMessage message{QString::fromLatin1(entry.message), {}};
        // A fixed argument takes the place of any converted ones; forgotPass has no parameters, so
        // nothing is lost.
        if (entry.fixedArgument) {
            message.arguments.append(QString::fromLatin1(entry.fixedArgument));
        } else if (entry.order.empty()) {
            message.arguments = converted;
        } else {
            // Each order index points into the converted list, so the message has as many
            // arguments as the order has entries.
            for (const int index : entry.order) {
                message.arguments.append(converted.at(index));
            }
        }
        // Added after the other arguments, so searching's page number always comes last.
        if (entry.appendedInteger) {
            message.arguments.append(*entry.appendedInteger);
        }
        return message;
    }
    return std::nullopt;
}

} // namespace enarvi
