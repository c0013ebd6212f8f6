// gettext's catalogs for domain "rtty", read as UTF-8 and shown as CP437 codes.
#include "platform/catalog.hpp"

#include <libintl.h>
#include <unistd.h>

#include <array>
#include <map>

#include "platform/cp437.hpp"

namespace platform {

namespace {

constexpr const char* kDomain = "rtty";
bool opened = false;
// Each translation as the screen's CP437 codes, made once: the catalog is UTF-8.
std::map<const char*, std::string> shown;

}  // namespace

std::string programLocaleFolder() {
    std::array<char, 4096> path{};
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    std::string exe(path.data(), static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash) + "/../share/locale";
}

void openCatalog(const std::string& folder) {
    if (folder.empty()) return;
    if (::bindtextdomain(kDomain, folder.c_str()) == nullptr) return;
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    opened = true;
}

std::string_view translated(std::string_view italian) {
    // Only a whole text, ending where its literal does, is a message id.
    if (!opened || italian.empty() || italian.data()[italian.size()] != '\0') return italian;
    const char* text = italian.data();
    const char* found = ::dgettext(kDomain, text);
    if (found == text) return italian;
    auto [at, made] = shown.try_emplace(found);
    if (made) at->second = utf8ToCp437(found);
    return at->second;
}

}  // namespace platform
