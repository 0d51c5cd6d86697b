#pragma once

#include <QString>

namespace enarvi {

class Browser;
class TOrveloLib;

// The page writers: each writes its page file into the data folder from the replies the client holds
// and shows it in the given browser. Each catches its own errors and shows them in an error box.
void renderLoginHtmlFile(const TOrveloLib &lib, Browser &Chr);
void renderHomeHtmlFile(const TOrveloLib &lib, Browser &Chr, int Page);
void renderHomeDetailHtmlFile(const TOrveloLib &lib, Browser &Chr, const QString &Judul);
void renderCategoryHtmlFile(const TOrveloLib &lib, Browser &Chr);
void renderDept(const TOrveloLib &lib, Browser &Chr, const QString &id_dept);
void renderCategoryContent(const TOrveloLib &lib, Browser &Chr, const QString &Nama);
void renderSubCategoryContent(const TOrveloLib &lib, Browser &Chr, const QString &Nama);
void renderTopChart(const TOrveloLib &lib, Browser &Chr, int Page);
void renderLastRead(const TOrveloLib &lib, Browser &Chr, int Page);
void renderLastView(const TOrveloLib &lib, Browser &Chr, int Page);
void renderDetailContent(const TOrveloLib &lib, Browser &Chr, const QString &From);
void renderSearchResult(const TOrveloLib &lib, Browser &Chr, int Page, const QString &Keyword, const QString &Field);
void renderSearchKalimatResult(const TOrveloLib &lib, Browser &Chr, int page, const QString &keyword);

} // namespace enarvi
