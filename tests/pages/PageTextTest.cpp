// The text-level rules of the page writers: escaping, script arguments, sanitising, page files.
#include "pages/HtmlText.h"
#include "pages/MarkupSanitizer.h"
#include "pages/PageFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// The expected string shows that only &, ", < and > become entities, while the single quote, the
// backslash and é pass through unchanged.
TEST(HtmlText, escapesExactlyFourCharacters)
{
    EXPECT_EQ(htmlEscape(QStringLiteral("A & B \"C\" <b>D</b> 'E' \\ é")),
              QStringLiteral("A &amp; B &quot;C&quot; &lt;b&gt;D&lt;/b&gt; 'E' \\ é"));
}

TEST(HtmlText, scriptArgumentsCannotEndTheirStringOrAttribute)
{
    // The hostile text holds each character that could close a quoted JS string or an HTML
    // attribute, or end a JS line: both quotes, backslash, &, <, >, \n, \r and U+2028.
    const QString hostile = QStringLiteral("a'b\"c\\d&e<f>g\nh\ri\u2028j é");
    const QString escaped = jsStringArgument(hostile);
    for (const QChar c : {QChar(u'\''), QChar(u'"'), QChar(u'&'), QChar(u'<'), QChar(u'>'), QChar(u'\n'), QChar(u'\r'),
                          QChar(0x2028)}) {
        EXPECT_FALSE(escaped.contains(c)) << escaped.toStdString();
    }
    // Every backslash starts one of our own escapes.
    EXPECT_EQ(escaped, QStringLiteral("a\\u0027b\\u0022c\\u005cd\\u0026e\\u003cf\\u003eg\\u000ah\\u000di\\u2028j é"));
}

TEST(MarkupSanitizer, keepsFormattingButNothingThatRunsScript)
{
    // Each pair is an input and its exact sanitised output. Formatting tags keep only allowed
    // attributes, and links gain rel="noopener noreferrer". Script, iframe and svg disappear along
    // with their content, and an unclosed script swallows everything after it. Comments go, while
    // unknown tags go but keep their text, and bare angle brackets become entities.
    const std::pair<const char *, const char *> cases[] = {
        {"<p>Buku <b>tebal</b> &amp; <i>ringan</i></p>", "<p>Buku <b>tebal</b> &amp; <i>ringan</i></p>"},
        {"<img src=x onerror=\"alert(1)\">", "<img>"},
        {"<img src=\"https://a.id/c.png\" alt=\"sampul\" onload=alert(1)>",
         "<img src=\"https://a.id/c.png\" alt=\"sampul\">"},
        {"awal<script>alert(1)</script>akhir", "awalakhir"},
        {"<SCRIPT src=x></SCRIPT>ok", "ok"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"https://perpus.id/a?b=1&c=2\" onclick=\"x()\">t</a>",
         "<a href=\"https://perpus.id/a?b=1&amp;c=2\" rel=\"noopener noreferrer\">t</a>"},
        {"<iframe src=\"https://x\"></iframe>sisa", "sisa"},
        {"<svg onload=alert(1)><circle/></svg>teks", "teks"},
        {"<div style=\"background:url(javascript:x)\" class=\"k\">z</div>", "<div class=\"k\">z</div>"},
        {"3 < 4 dan 5 > 2", "3 &lt; 4 dan 5 &gt; 2"},
        {"<b title=\"a>b\">t</b>", "<b title=\"\">b\"&gt;t</b>"},
        {"<!-- catatan --><br>", "<br>"},
        {"teks <unknown>biasa</unknown>", "teks biasa"},
        {"</script><img src=x onerror=alert(1)>", "<img>"},
        {"<script>never closed", ""},
        {"<b>unclosed <i>tags", "<b>unclosed <i>tags</i></b>"},
        {"</div></li></ul>stray closes", "stray closes"},
        {"<p><b>crossed</p></b>", "<p><b>crossed</b></p>"},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input);
        // The results show the sanitiser also balances markup: it closes open tags at the end,
        // drops closing tags that have no opener and closes crossed tags in nesting order.
        EXPECT_EQ(sanitizeMarkup(QString::fromUtf8(input)), QString::fromUtf8(expected));
    }
}

TEST(MarkupSanitizer, coloursThatCouldLeaveTheStyleBlockAreDropped)
{
    // Hex and rgb() colours come back unchanged; anything that could end the CSS declaration or
    // the style element gives an empty string.
    EXPECT_EQ(cssColour(QStringLiteral("#2e7d4f")), QStringLiteral("#2e7d4f"));
    EXPECT_EQ(cssColour(QStringLiteral("rgb(10, 20, 30)")), QStringLiteral("rgb(10, 20, 30)"));
    EXPECT_EQ(cssColour(QStringLiteral("red; } body { display:none")), QString());
    EXPECT_EQ(cssColour(QStringLiteral("#fff</style><script>x</script>")), QString());
}

TEST(PageFile, fragmentsEndInCrLfWithoutByteOrderMark)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.html"));
    PageFile page(path);
    // Each << is one fragment; the expected bytes show every fragment written as its own line
    // ending in CR LF, encoded as UTF-8 with no byte order mark.
    page << QLatin1String("<p>") << QStringLiteral("Tenggelamnya Kapal Van der Wijck — é") << QLatin1String("</p>");
    page.save();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<p>\r\nTenggelamnya Kapal Van der Wijck \xe2\x80\x94 \xc3\xa9\r\n</p>\r\n"));
}

TEST(PageFile, laterPagesLandBeforeTheMarkerWhichStaysLast)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("index.html"));
    PageFile page(path);
    page << QLatin1String("<div>") << QLatin1String("<a>1</a>") << QLatin1String("<!--KONTEN-->")
         << QLatin1String("</div>");
    page.save();
    // Each pass rewrites the saved file and inserts one entry just above the marker, so 2 then 3
    // keep their order and the marker stays after them.
    for (const char *entries : {"<a>2</a>", "<a>3</a>"}) {
        rewritePageLines(path, [entries](PageLines &lines) { insertBeforeMarker(lines, "<!--KONTEN-->", entries); });
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first entry stays before the inserted ones and the closing div stays after the marker,
    // so lines outside the insertion point are left in place.
    EXPECT_EQ(file.readAll(), QByteArray("<div>\r\n<a>1</a>\r\n<a>2</a>\r\n<a>3</a>\r\n<!--KONTEN-->\r\n</div>\r\n"));
}

} // namespace
} // namespace enarvi
