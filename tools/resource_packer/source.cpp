#include "source.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "roman.h"

namespace hvml::packer {
namespace {

constexpr int kHexadecimal = 16;

std::optional<int64_t> ParseDigits(std::string_view digits, int base) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, base);
  if (error != std::errc() || end != digits.end()) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view spelling) {
  if (spelling.starts_with("0x")) return ParseDigits(spelling.substr(2), kHexadecimal);
  if (!spelling.starts_with('-')) return ParseDigits(spelling, 10);
  const std::optional<int64_t> magnitude = ParseDigits(spelling.substr(1), 10);
  return magnitude ? std::optional(-*magnitude) : std::nullopt;
}

class Scanner {
 public:
  Scanner(const std::string& path, std::string_view text) : path_(path), rest_(text) {}

  Token Next() {
    SkipBlanksAndComments();
    if (rest_.empty()) return {TokenKind::kEnd, "", line_};
    if (Accept("{")) return {TokenKind::kOpen, "{", line_};
    if (Accept("}")) return {TokenKind::kClose, "}", line_};
    if (Accept("\"")) return {TokenKind::kText, QuotedUntil("\""), line_};
    if (Accept("'")) return {TokenKind::kCode, QuotedUntil("'"), line_};
    if (Accept("#")) return {TokenKind::kColor, Run(), line_};
    const bool isNumber = rest_[0] == '-' || std::isdigit(static_cast<uint8_t>(rest_[0]));
    return {isNumber ? TokenKind::kNumber : TokenKind::kWord, Run(), line_};
  }

 private:
  [[noreturn]] void Fail(const std::string& complaint) const {
    packer::Fail(path_ + ":" + std::to_string(line_) + ": " + complaint);
  }

  std::string_view Take(size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  bool Accept(std::string_view prefix) { return rest_.starts_with(prefix) && !Take(prefix.size()).empty(); }

  void SkipBlanksAndComments() {
    for (;;) {
      if (Accept("\n")) {
        ++line_;
      } else if (Accept("//")) {
        Take(rest_.find('\n'));
      } else if (!Accept(" ") && !Accept("\t") && !Accept("\r")) {
        return;
      }
    }
  }

  std::string Run() { return std::string(Take(rest_.find_first_of(" \t\r\n{}"))); }

  std::string QuotedUntil(std::string_view quote) {
    std::string text;
    while (!Accept(quote)) {
      if (rest_.empty() || rest_[0] == '\n') Fail("a quote is not closed");
      text += Accept("\\") ? Escaped() : Character();
    }
    return text;
  }

  char Character() {
    const std::optional<char> roman = TakeRomanCharacter(rest_);
    if (!roman) Fail("a character is not in the Roman set");
    return *roman;
  }

  char Escaped() {
    if (Accept("r")) return '\r';
    if (Accept("n")) return '\n';
    if (Accept("t")) return '\t';
    if (Accept("x")) {
      if (const std::optional<int64_t> byte = ParseDigits(Take(2), kHexadecimal)) return static_cast<char>(*byte);
    } else if (rest_.find_first_of("\\\"'") == 0) {
      return Take(1)[0];
    }
    Fail("unknown escape");
  }

  const std::string& path_;
  std::string_view rest_;
  int line_ = 1;
};

}  // namespace

void Fail(const std::string& complaint) {
  std::fprintf(stderr, "%s\n", complaint.c_str());
  std::_Exit(EXIT_FAILURE);
}

Source::Source(std::string path, std::string_view text) : path_(std::move(path)) {
  Scanner scanner(path_, text);
  do {
    tokens_.push_back(scanner.Next());
  } while (tokens_.back().kind != TokenKind::kEnd);
}

std::string Source::Where() const { return path_ + ":" + std::to_string(tokens_[next_ ? next_ - 1 : 0].line); }

void Source::Fail(const std::string& complaint) const { packer::Fail(Where() + ": " + complaint); }

const std::string& Source::Take(TokenKind kind, const std::string& what) {
  const Token& token = tokens_[next_++];
  if (token.kind != kind) Fail("expected " + what);
  return token.spelling;
}

bool Source::AtNumber() const {
  return At(TokenKind::kNumber) || (At(TokenKind::kWord) && constants_.contains(tokens_[next_].spelling));
}

bool Source::Accept(std::string_view word) {
  if (!At(TokenKind::kWord) || tokens_[next_].spelling != word) return false;
  ++next_;
  return true;
}

std::string Source::Text() {
  std::string text = OneText();
  while (At(TokenKind::kText)) text += OneText();
  return text;
}

FourCc Source::Code() {
  const std::string& characters = Take(TokenKind::kCode, "a code in single quotes");
  if (characters.size() != sizeof(FourCc)) Fail("a code has four characters");
  FourCc code = 0;
  for (const char character : characters) code = code << 8 | static_cast<uint8_t>(character);
  return code;
}

RgbColor Source::Color() {
  constexpr size_t kDigits = 6;
  const std::string& digits = Take(TokenKind::kColor, "a colour");
  const std::optional<int64_t> rgb = ParseDigits(digits, kHexadecimal);
  if (!rgb || digits.size() != kDigits) Fail("a colour is written #RRGGBB");
  const auto channel = [&](int shift) { return static_cast<uint16_t>((*rgb >> shift & 0xFF) * 0x0101); };
  return {channel(16), channel(8), channel(0)};
}

double Source::Real() {
  const std::string& spelling = Take(TokenKind::kNumber, "a number");
  char* end = nullptr;
  const double value = std::strtod(spelling.c_str(), &end);
  if (*end != '\0') Fail("'" + spelling + "' is not a number");
  return value;
}

int64_t Source::Number(int64_t least, int64_t greatest) {
  const std::optional<int64_t> value =
      At(TokenKind::kWord) ? Choice(constants_, "a number") : ParseInteger(Take(TokenKind::kNumber, "a number"));
  if (!value || *value < least || *value > greatest) {
    Fail("expected a whole number from " + std::to_string(least) + " to " + std::to_string(greatest));
  }
  return *value;
}

void Source::DefineConstant() {
  const std::string name = NewName(constants_);
  const int64_t value = Number(INT32_MIN, UINT32_MAX);
  constants_[name] = value;
}

}  // namespace hvml::packer
