// The message catalog: the screens' texts in the user's language, as Linux programs
// do it (gettext, domain "rtty"). The Italian text is the message id; a language
// without a catalog, the C locale or a catalog that cannot be read give it as it is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Marks a text for the catalog where it is defined; it is translated where it is shown.
constexpr const char* N_(const char* italian) { return italian; }

// Where the catalogs are: `<the program's folder>/../share/locale`, which is the
// build tree's and the installed programs' place alike.
std::string programLocaleFolder();
// Read the catalogs from `folder`; before it, or when it fails, every text stays Italian.
void openCatalog(const std::string& folder);

// The text in the user's language, as CP437 codes for the screen. `italian` must be a
// whole text as it was marked (a literal, so that it ends with a NUL); what the
// catalog gives lives to the end of the program.
std::string_view translated(std::string_view italian);

}  // namespace platform
