// The fuzz oracle reads attributes as a browser does: text inside a quoted value is never a handler,
// and a handler anywhere else is caught.
#include "PageOracle.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

TEST(PageOracle, readsHandlersWhereABrowserWould)
{
    // The attribute text of one start tag.
    const struct
    {
        const char *attributes;
        bool accepted;
    } cases[] = {
        // A cover address ending in " onerror=", escaped into its value: harmless text.
        {R"x(data-src="http://x/a.jpg onerror=" alt="judul")x", true},
        {R"x(alt='x onmouseover="app.logout()"')x", true},
        {R"x(href="#" onClick="app.detail('1005');")x", true},
        {R"x(onClick="app.detail('10','x',3)")x", true},
        // Real handlers: injected, unquoted, single-quoted, glued to a value, or calling anything but app.
        {R"x(src="x" onerror="alert(1)")x", false},
        {R"x(src=x onerror=alert(1))x", false},
        {R"x(alt="" onload='app.detail()')x", false},
        {R"x(alt="a"onerror="alert(1)")x", false},
        {R"x(/onload="alert(1)")x", false},
        {R"x(onClick="app.detail('1'+alert(1))")x", false},
        {R"x(onClick="app.detail('1');" ONMOUSEOVER="app.detail('2')")x", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.attributes);
        const QString problem = fuzz::checkAttributes(QString::fromUtf8(row.attributes));
        EXPECT_EQ(problem.isEmpty(), row.accepted) << problem.toStdString();
    }
}

} // namespace
} // namespace enarvi
