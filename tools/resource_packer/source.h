// A resource source file, as a run of tokens.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "hvml/types.h"

namespace hvml::packer {

enum class TokenKind { kWord, kNumber, kCode, kText, kColor, kOpen, kClose, kEnd };

struct Token {
  TokenKind kind;
  std::string spelling;  ///< Without its quotes; codes and texts are in the Roman character set.
  int line;
};

/// Prints the complaint and ends the program.
[[noreturn]] void Fail(const std::string& complaint);

/// Each reading routine takes the next token, and ends the program with the file and line if it is of another kind.
class Source {
 public:
  Source(std::string path, std::string_view text);

  /// Fails at the token that was read last.
  [[noreturn]] void Fail(const std::string& complaint) const;
  std::string Where() const;

  bool At(TokenKind kind) const { return tokens_[next_].kind == kind; }
  /// Whether a number or a constant's name comes next.
  bool AtNumber() const;
  /// Takes the next token if it is this word.
  bool Accept(std::string_view word);

  std::string Word() { return Take(TokenKind::kWord, "a word"); }
  /// Texts that stand side by side, joined.
  std::string Text();
  std::string OneText() { return Take(TokenKind::kText, "a text in double quotes"); }
  FourCc Code();
  RgbColor Color();
  double Real();
  int64_t Number(int64_t least, int64_t greatest);

  template <std::integral T>
  T Number() {
    return static_cast<T>(Number(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }

  /// Reads a pair of braces, calling `readItem` until it has read everything between them.
  void Block(auto readItem) {
    Take(TokenKind::kOpen, "'{'");
    while (!At(TokenKind::kClose)) readItem();
    ++next_;
  }

  /// The entry of `table` that the next word names.
  template <typename Table>
  const auto& Choice(const Table& table, const std::string& what) {
    const std::string word = Take(TokenKind::kWord, what);
    const auto found = table.find(word);
    if (found == table.end()) Fail("'" + word + "' is not " + what);
    return found->second;
  }

  /// Reads a word that `table` does not have yet.
  std::string NewName(const auto& table) {
    std::string name = Word();
    if (table.contains(name)) Fail("'" + name + "' is defined twice");
    return name;
  }

  /// Reads a name and a number, and lets the name stand for the number from here on.
  void DefineConstant();

 private:
  const std::string& Take(TokenKind kind, const std::string& what);

  std::string path_;
  std::vector<Token> tokens_;
  size_t next_ = 0;
  std::map<std::string, int64_t> constants_;
};

}  // namespace hvml::packer
