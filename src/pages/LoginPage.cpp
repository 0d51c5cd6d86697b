/*
 * Writes login.html from the library settings and loads it into the browser. Each setting passes
 * the filter for where it lands: colours go through cssColour into style rules, the logo address
 * through htmlEscape into a quoted attribute, and the library name through sanitizeMarkup into the
 * heading. A small script stops the form's own submit and hands the email and password to
 * app.executeLogin.
 */
#include "Browser.h"
#include "HtmlText.h"
#include "MarkupSanitizer.h"
#include "PageCommon.h"
#include "PageFile.h"
#include "PageWriter.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

namespace enarvi {

void renderLoginHtmlFile(const TOrveloLib &lib, Browser &Chr)
{
    // Reading the settings and saving the page both run inside runWriter, so a std::exception ends
    // in an error box instead of leaving the function.
    runWriter(QStringLiteral("Error Exception #660 : "), [&] {
        // This is an empty object when the settings hold no "data" object, so the lookups below
        // still have something to read.
        const Json &settings = librarySettings(lib);
        // A setting that is not a plain colour comes back empty, which leaves "background: ;", a
        // declaration the browser ignores.
        const QString accent = cssColour(replyText(settings, "warna_button_login"));
        const QString hover = cssColour(replyText(settings, "warna_hover_button_login"));
        // The logo address sits inside a double-quoted src attribute, so it is escaped as a whole.
        const QString logo = htmlEscape(serviceImageUrl(lib, "/prod/img/logo/", replyText(settings, "logo_login")));
        // The name is shown as markup in the heading, so allowed formatting stays and anything
        // that could run script is removed.
        const QString name = sanitizeMarkup(replyText(settings, "nama"));

        PageFile page(pagePath(lib, QStringLiteral("login.html")));
        // The accent colour is used twice, for the login button and for every link; the hover
        // colour applies only to the button under the pointer.
        page
            << QLatin1String("<!DOCTYPE html>") << QLatin1String("<html lang=\"en\" class=\"no-js\">")
            << QLatin1String("<head>") << QLatin1String("<meta charset=\"utf-8\">")
            << QLatin1String("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">")
            << QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")
            << QLatin1String("<title>Please Login</title>")
            << QLatin1String("<link href=\"css/bootstrap.min.css\" rel=\"stylesheet\">")
            << QLatin1String("<link href=\"css/style.css\" rel=\"stylesheet\">") << QLatin1String("<style>")
            << QStringLiteral(".btn-style { color: #ffffff; background: %1; }").arg(accent)
            << QStringLiteral(".btn-style:hover { color: #ffffff; background: %1; }").arg(hover)
            << QStringLiteral("a { color: %1; }").arg(accent) << QLatin1String("</style>") << QLatin1String("</head>")
            << QLatin1String("<body>") << QLatin1String("<div class=\"container\">")
            << QLatin1String("<div class=\"row\">")
            << QLatin1String("<div class=\"col-md-4 col-xs-12 col-sm-4 col-md-offset-4 login-register-wrapper\">")
            << QStringLiteral("<img src=\"%1\" alt=\"logo\" class=\"img-responsive center-block\">").arg(logo)
            << QStringLiteral("<h2 class=\"text-center\">%1</h2>").arg(name)
            << QLatin1String("<p class=\"text-center mb30\">Belum punya akun? Daftar <a href=\"javascript:void(0);\" "
                             "onClick=\"app.registerPage()\">di sini</a></p>")
            << QLatin1String("<form id=\"login_form\">") << QLatin1String("<div class=\"form-group\">")
            << QLatin1String("<label for=\"email\">Email</label>")
            << QLatin1String("<input type=\"email\" name=\"email\" id=\"email\" class=\"form-control\" "
                             "placeholder=\"Email\">")
            << QLatin1String("</div>") << QLatin1String("<div class=\"form-group\">")
            << QLatin1String("<label for=\"kata_sandi\">Kata Sandi</label>")
            << QLatin1String("<input type=\"password\" name=\"kata_sandi\" id=\"kata_sandi\" class=\"form-control\" "
                             "placeholder=\"Kata Sandi\">")
            << QLatin1String("</div>")
            << QLatin1String("<a href=\"javascript:void(0);\" class=\"forgot-password pull-right mb15\" "
                             "onClick=\"app.forgotPass()\">Lupa kata sandi?</a>")
            << QLatin1String(
                   "<button type=\"submit\" id=\"btnLogin\" class=\"btn btn-style btn-block mt10 mb30\">Login</button>")
            << QLatin1String("</form>") << QLatin1String("</div>") << QLatin1String("</div>") << QLatin1String("</div>")
            << QLatin1String("<script src=\"js/jquery.js\"></script>")
            << QLatin1String("<script src=\"js/bootstrap.min.js\"></script>") << QLatin1String("<script>")
            << QLatin1String("function login() {")
            << QLatin1String("  var email = document.getElementsByName('email')[0].value;")
            << QLatin1String("  var pass = document.getElementsByName('kata_sandi')[0].value;")
            << QLatin1String("  app.executeLogin(email, pass);") << QLatin1String("}")
            << QLatin1String("$('#login_form').submit(function (event) {") << QLatin1String("  event.preventDefault();")
            << QLatin1String("  login();") << QLatin1String("});") << QLatin1String("</script>")
            << QLatin1String("</body>") << QLatin1String("</html>");
        // save throws when the file cannot be written; showPage is then skipped and runWriter
        // shows the message after its prefix.
        page.save();
        showPage(lib, Chr, QStringLiteral("login.html"));
    });
}

} // namespace enarvi
