// The category browser: a department selector and one box per category, refilled by script.
#include "Browser.h"
#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageParts.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {
namespace {

// Lists a department only when it has at least one category and its name is neither of the two
// excluded names. The comparison is exact and case-sensitive. The count is read as a JSON number
// when it is one, and otherwise as text. Text that is not an integer parses to 0, so "3" gives 3
// and the department is listed, while "abc" gives 0 and it is left out.
bool listedInSelector(const Json &department)
{
    const QString name = parts::text(department, "nama_departemen");
    const auto total = department.find("total_kategori");
    const long long count = total != department.end() && total->is_number()
                                ? total->get<long long>()
                                : replyText(department, "total_kategori").toLongLong();
    return count >= 1 && name != QLatin1String("BUKU NON KOLEKSI") && name != QLatin1String("RENCANA PENGADAAN");
}

// The boxes of one department. On the page the category name is markup and each call ends with a
// semicolon; the refill script escapes the name and leaves the semicolons out.
QString categoryBoxes(const Json &department, bool forRefill)
{
    // Every category and subcategory call carries the department id, so a click can be tied back
    // to its department.
    const QString departmentId = parts::text(department, "id_departemen");
    // When the boxes are written into the page, each onClick value becomes "call;". In the refill
    // script it is just "call".
    const QString end = forRefill ? QString() : QStringLiteral(";");
    QString boxes;
    // A department with an empty or absent category list yields an empty string, and the caller
    // then writes nothing.
    for (const Json &category : arrayMember(department, "data_kategori")) {
        const QString name = parts::text(category, "nama_kategori");
        // The category name is used twice: raw as the last app call argument, and as the link
        // text. Only the link text changes between the sanitized page form and the escaped refill
        // form.
        boxes +=
            QStringLiteral("<div class=\"col-sm-3\"><div class=\"category-box\"><h3><a href=\"javascript:void(0);\" "
                           "onClick=\"%1%2\">%3</a></h3><ul>")
                .arg(parts::appCall("kategoriKonten",
                                    {parts::text(category, "id_kategori"), QStringLiteral("1"), departmentId, name}),
                     end, forRefill ? htmlEscape(name) : sanitizeMarkup(name));
        // Subcategory names are escaped in both modes; only category names may keep markup on the
        // page.
        for (const Json &sub : arrayMember(category, "data_sub_kategori")) {
            const QString subName = parts::text(sub, "nama_sub_kategori");
            boxes += QStringLiteral("<li><a href=\"javascript:void(0);\" onClick=\"%1%2\">%3</a></li>")
                         .arg(parts::appCall("subKategoriKonten", {parts::text(sub, "id_sub_kategori"),
                                                                   QStringLiteral("1"), departmentId, subName}),
                              end, htmlEscape(subName));
        }
        // Closes the list and the two divs opened for this category.
        boxes += QStringLiteral("</ul></div></div>");
    }
    return boxes;
}

} // namespace

// Writes category.html and then shows it. The selector lists every department that passes
// listedInSelector. The initial boxes come from the array's first element, taken without that
// filter. A later choice in the selector replaces the boxes through renderDept.
void renderCategoryHtmlFile(const TOrveloLib &lib, Browser &Chr)
{
    // The error prefix passed here is the one used for failures raised while writing this page.
    runWriter(QStringLiteral("Error Exception #1270 : "), [&] {
        const Json &all = arrayMember(lib.CategoryJson(), "data_departemen");
        PageFile page(pagePath(lib, QStringLiteral("category.html")));
        parts::documentStart(page, QStringLiteral("Kategori Buku"), false, true);
        page << QLatin1String("<style>")
             << QLatin1String(".category-box { padding: 20px; background: #fff; height: 340px; margin-bottom: 15px; "
                              "overflow-y: scroll; }")
             << QLatin1String("</style>") << QLatin1String("</head>") << QLatin1String("<body>")
             << QLatin1String("<div id=\"overlay\"></div>") << QLatin1String("<div class=\"kategori-wrapper\">")
             << QLatin1String("<div class=\"container\">") << QLatin1String("<div class=\"row\">")
             << QLatin1String("<ol class=\"breadcrumb\">")
             << QLatin1String("<li class=\"breadcrumb-item\"><a href=\"#\" onClick=\"app.back()\">Home</a></li>")
             << QLatin1String("<li class=\"breadcrumb-item active\">Kategori</li>") << QLatin1String("</ol>")
             << QLatin1String("</div>") << QLatin1String("<div class=\"row top-area\">")
             << QLatin1String("<div class=\"col-sm-12\">") << QLatin1String("<ul class=\"list-unstyled\">")
             << QLatin1String("<li><p>Jenis Konten</p></li>") << QLatin1String("<li class=\"col-sm-3\">")
             << QLatin1String("<div class=\"form-group\">")
             << QLatin1String("<select class=\"select-category\" name=\"state\">");
        // Option values are escaped and option labels sanitized, so department names may keep
        // allowed markup in the selector.
        for (const Json &department : all) {
            if (listedInSelector(department)) {
                page << QStringLiteral("<option value=\"%1\">%2</option>")
                            .arg(htmlEscape(parts::text(department, "id_departemen")),
                                 sanitizeMarkup(parts::text(department, "nama_departemen")));
            }
        }
        page << QLatin1String("</select>") << QLatin1String("</div>") << QLatin1String("</li>")
             << QLatin1String("</ul>") << QLatin1String("</div>") << QLatin1String("</div>")
             << QLatin1String("<div class=\"row\" id=\"categoryContainer\">");
        // With no departments the category container stays empty, and front() is never called on
        // an empty array.
        if (!all.empty()) {
            const QString boxes = categoryBoxes(all.front(), false);
            if (!boxes.isEmpty()) {
                page << boxes;
            }
        }
        page << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>");
        parts::scriptsOfBookPages(page, true, true);
        // On change, the selected option's value and its visible text go to app.changeDept. The
        // value is a department id, which is what renderDept matches against.
        page << QLatin1String("<script>") << QLatin1String("$(document).ready(function () {")
             << QLatin1String("  $('.select-category').select2({width: '100%'});")
             << QLatin1String("  $('.select-category').on('change', function () {")
             << QLatin1String("    var id = $(this).val();")
             << QLatin1String("    var text = $(this).find('option:selected').text();")
             << QLatin1String("    app.changeDept(id, text);") << QLatin1String("  });") << QLatin1String("});")
             << QLatin1String("</script>") << QLatin1String("</body>") << QLatin1String("</html>");
        // The file is saved before showPage, so the browser loads the freshly written version.
        page.save();
        showPage(lib, Chr, QStringLiteral("category.html"));
    });
}

// Replaces the contents of #categoryContainer with the boxes of the first department whose id
// equals id_dept. If no id matches, boxes stays empty and the container is cleared. If there are
// no departments at all, no script runs and the current boxes stay.
void renderDept(const TOrveloLib &lib, Browser &Chr, const QString &id_dept)
{
    runWriter(QStringLiteral("Error Exception #1187 : "), [&] {
        const Json &all = arrayMember(lib.CategoryJson(), "data_departemen");
        if (all.empty()) {
            return;
        }
        QString boxes;
        for (const Json &department : all) {
            if (parts::text(department, "id_departemen") == id_dept) {
                boxes = categoryBoxes(department, true);
                break;
            }
        }
        // The markup travels inside a script string: escaped for JavaScript as a whole.
        Chr.runScript(QStringLiteral("$(\"#categoryContainer\").html('%1');").arg(jsStringArgument(boxes)));
    });
}

} // namespace enarvi
