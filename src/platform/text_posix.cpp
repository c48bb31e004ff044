// Text handling on Linux: code pages through iconv, folding and collation through ICU.

#include <iconv.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/text.h"

namespace kirsal {

namespace {

const char* kDefaultCodePage = "WINDOWS-1250";

bool is_utf8_name(std::string name) {
  for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name == "UTF-8" || name == "UTF8";
}

// Decodes one byte; 0 when the code page leaves it undefined, -1 when the
// byte only starts a longer sequence (not a single-byte code page).
long decode_byte(iconv_t cd, unsigned char b) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(b)};
  char out[16];
  char* inp = in;
  char* outp = out;
  size_t inleft = 1, outleft = sizeof out;
  const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? -1 : 0;
  const size_t produced = sizeof out - outleft;
  if (produced != 4) return 0;
  char32_t c;
  std::memcpy(&c, out, 4);
  return static_cast<long>(c);
}

}  // namespace

std::string Codec::system_name() {
  const char* env = std::getenv("KIRSAL_CODEPAGE");
  return (env && *env) ? env : kDefaultCodePage;
}

std::optional<Codec> Codec::system() { return by_name(system_name()); }

std::optional<Codec> Codec::by_name(const std::string& name) {
  if (is_utf8_name(name)) return utf8_passthrough(name);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::array<char32_t, 256> table{};
  bool single_byte = true;
  for (int b = 0; b < 256; ++b) {
    const long c = decode_byte(cd, static_cast<unsigned char>(b));
    if (c < 0) {
      single_byte = false;
      break;
    }
    table[b] = static_cast<char32_t>(c);
  }
  iconv_close(cd);
  if (!single_byte) return std::nullopt;
  return from_table(name, table);
}

char32_t fold_char(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

namespace {

class IcuCollation : public Collation {
 public:
  explicit IcuCollation(std::unique_ptr<icu::Collator> c) : collator_(std::move(c)) {}
  int compare(std::string_view a, std::string_view b) const override {
    UErrorCode status = U_ZERO_ERROR;
    const auto r =
        collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    // Without memory ICU answers "equal": no order at all.
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  std::string sort_key(std::string_view s) const override {
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    if (u.isBogus()) throw std::bad_alloc();  // no memory for the text: its key would be empty
    // A path's key fits the buffer: one call, and the key takes only its own
    // bytes (a sort holds thousands of them).
    uint8_t buffer[512];
    int32_t n = collator_->getSortKey(u, buffer, static_cast<int32_t>(sizeof buffer));
    if (n == 0) throw std::bad_alloc();  // a key holds its closing byte at least
    if (n <= static_cast<int32_t>(sizeof buffer))
      return std::string(reinterpret_cast<const char*>(buffer), n > 0 ? n - 1 : 0);  // no NUL
    std::string key(static_cast<std::size_t>(n), '\0');
    n = collator_->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return key;
  }
  std::unique_ptr<Collation> clone() const override {
    std::unique_ptr<icu::Collator> copy(collator_->clone());
    if (!copy) throw std::bad_alloc();
    return std::make_unique<IcuCollation>(std::move(copy));
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

std::string locale_name() {
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      std::string s(v);
      // "pl_PL.UTF-8@euro" -> "pl_PL"
      s = s.substr(0, s.find_first_of(".@"));
      // The C locale names no language: take the users' own.
      if (s.empty() || s == "C" || s == "POSIX") return "pl_PL";
      return s;
    }
  }
  return "pl_PL";
}

}  // namespace

std::unique_ptr<Collation> Collation::for_user_locale() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(
      icu::Collator::createInstance(icu::Locale::createFromName(locale_name().c_str()), status));
  if (U_FAILURE(status) || !c) {
    status = U_ZERO_ERROR;
    c.reset(icu::Collator::createInstance(icu::Locale("pl", "PL"), status));
  }
  c->setStrength(icu::Collator::SECONDARY);
  return std::make_unique<IcuCollation>(std::move(c));
}

}  // namespace kirsal
