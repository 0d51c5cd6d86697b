#pragma once

namespace enarvi {

class Browser;
class TOrveloLib;

// The page writers: each writes its page file into the data folder from the replies the client holds
// and shows it in the given browser. Each catches its own errors and shows them in an error box.
void renderLoginHtmlFile(const TOrveloLib &lib, Browser &Chr);

} // namespace enarvi
