#include <hunspell.hxx>

#include <cctype>
#include <filesystem>
#include <mutex>

#include "suite/kits.h"

namespace suite {

struct SpellChecker::Impl {
  std::unique_ptr<Hunspell> hs;
  mutable std::mutex mutex;  // hunspell objects are not safe to share between threads
};

SpellChecker::SpellChecker(std::string language, std::string folder) : impl_(new Impl) {
  const std::string aff = folder + "/" + language + ".aff", dic = folder + "/" + language + ".dic";
  if (std::filesystem::exists(aff) && std::filesystem::exists(dic))
    impl_->hs = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::ready() const { return impl_->hs != nullptr; }

bool SpellChecker::isCorrect(std::string_view word) const {
  if (!impl_->hs) return true;
  std::lock_guard lock(impl_->mutex);
  return impl_->hs->spell(std::string(word));
}

std::vector<Misspelling> SpellChecker::check(std::string_view text) const {
  std::vector<Misspelling> out;
  if (!impl_->hs) return out;
  auto isWordChar = [](unsigned char c) { return std::isalpha(c) || c == '\'' || c >= 0x80; };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !isWordChar(static_cast<unsigned char>(text[i]))) ++i;
    size_t b = i;
    while (i < text.size() && (isWordChar(static_cast<unsigned char>(text[i])) ||
                               std::isdigit(static_cast<unsigned char>(text[i]))))
      ++i;
    std::string_view w = text.substr(b, i - b);
    while (!w.empty() && w.back() == '\'') w.remove_suffix(1);
    while (!w.empty() && w.front() == '\'') { w.remove_prefix(1); ++b; }
    if (w.empty()) continue;
    // Words with digits (invoice numbers, codes) are not checked.
    bool digits = false;
    for (char c : w) digits |= std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (digits || isCorrect(w)) continue;
    Misspelling m{b, std::string(w), {}};
    {
      std::lock_guard lock(impl_->mutex);
      m.suggestions = impl_->hs->suggest(m.word);
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::string SpellChecker::checkControl(std::string_view text, const Corrector& correct,
                                       const std::function<void(const std::string&)>& complete) const {
  std::string result(text);
  auto found = check(text);
  // Replace from the end so that earlier offsets stay valid.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const std::string repl = correct ? correct(*it) : it->word;
    if (repl != it->word) result.replace(it->offset, it->word.size(), repl);
  }
  if (complete) complete(kSpellCompleteText);
  return result;
}

namespace {
std::mutex g_spellMutex;
std::string g_exePath;
}  // namespace

void JSPELL_SETEXEPATH(std::string_view path) {
  std::lock_guard lock(g_spellMutex);
  g_exePath = path;
}

std::string JSPELL_GETINIFILENAME(std::string_view shortName, int /*mode*/) {
  std::lock_guard lock(g_spellMutex);
  std::string p = g_exePath;
  if (!p.empty() && p.back() != '/') p += '/';
  return (p + std::string(shortName)).substr(0, 255);
}

}  // namespace suite
