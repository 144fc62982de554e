// The character set of the text written. OS MasterMap GML is UTF-8, while the MIF header has
// always declared Windows-1252: text is converted, unless the file says it is Latin-1 already
// or the user asked for UTF-8 output.
#include "engine/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/conversion.h"
#include "input/byte_source.h"
#include "mif/charset.h"

namespace quarvel {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kDeclarationReach = 4096;

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool DeclaresUtf8(std::string_view text) {
  // The mark goes first because its bytes are above 32: TrimLeft would stop at them and the
  // "<?xml" test would fail, whatever encoding the declaration names.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  text = TrimLeft(text);
  // XML without a declaration, or whose declaration names no encoding, is UTF-8.
  if (!text.starts_with("<?xml")) return true;
  // Without a "?>" the find gives npos, and the declaration is then all of the text.
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const std::size_t attribute = declaration.find("encoding");
  if (attribute == std::string_view::npos) return true;
  // 8 is the length of "encoding". From encoding='utf-8' the rest is ='utf-8', the quote stands at
  // 1, and the name up to the same kind of quote is utf-8, which matches in either letter case.
  std::string_view rest = declaration.substr(attribute + 8);
  const std::size_t quote = rest.find_first_of("'\"");
  if (quote == std::string_view::npos) return true;
  const char quoteMark = rest[quote];
  rest.remove_prefix(quote + 1);
  const std::string_view name = rest.substr(0, rest.find(quoteMark));
  return SameLetters(name, "UTF-8") || SameLetters(name, "UTF8");
}

bool FileDeclaresUtf8(ByteSource& source) {
  std::array<char, kDeclarationReach> start{};
  std::size_t size = 0;
  // One Read may give fewer bytes than asked for, so reading goes on until the buffer is full or a
  // Read gives 0.
  while (size < start.size()) {
    const std::size_t read = source.Read(start.data() + size, start.size() - size);
    if (read == 0) break;
    size += read;
  }
  const std::string_view text(start.data(), size);
  return DeclaresUtf8(text.substr(0, text.find('\n')));
}

void Conversion::ChooseTextEncoding() {
  // With any other output charset the && stops before the input is opened.
  encodeText_ =
      Settings.charset == OutputCharset::Windows1252 && FileDeclaresUtf8(*OpenInput(CurrentFile));
}

void Conversion::EncodeFeatureFields() {
  FeatureRecord.ForEachText([this](std::string& text) { EncodeText(text); });
}

// A text must pass through here only once: a second pass would read its Windows-1252 bytes as
// UTF-8. ASCII text is the same in both sets and is left as it is.
void Conversion::EncodeText(std::string& text) {
  if (!encodeText_ || !HasNonAscii(text)) return;
  encodeScratch_.clear();
  ConversionStats.charactersReplaced +=
      static_cast<std::int64_t>(AppendUtf8AsWindows1252(encodeScratch_, text));
  // The swap hands over the converted text and keeps the old buffer as scratch for the next one.
  text.swap(encodeScratch_);
}

std::string ReplacedCharactersMessage(std::int64_t replaced, std::string_view file) {
  return std::to_string(replaced) + (replaced == 1 ? " character" : " characters") + " of " +
         std::string(file) +
         " not in the Windows-1252 character set written as the base letter or \"?\"";
}

void Conversion::ReportReplacedCharacters() {
  const std::int64_t replaced = ConversionStats.charactersReplaced;
  if (replaced == 0) return;
  Host.Message(MessageKind::Warning, ReplacedCharactersMessage(replaced, CurrentFile));
}

}  // namespace quarvel
