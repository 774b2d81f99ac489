// Tokens of one logical line of assembler source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::tools {

enum class TokenKind : std::uint8_t {
  Identifier,  // letters, digits, '_' and any non-ASCII character, not starting with a digit
  BlockWord,   // an identifier written together with '{': "if{", "while{", ...
  Number,      // decimal or 0x hexadecimal, at most 0xFFFFFFFF
  String,      // UTF-8 text; insert-string placeholders are already the bytes 1..26
  Punct,       // operators and punctuation
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;          // identifier, block word, string contents or punctuation
  std::uint32_t number = 0;  // Number only
};

// Throws SourceError on a character that starts no token, a malformed number or string, or bytes
// that are not UTF-8.
std::vector<Token> TokenizeLine(std::string_view line);

class TokenStream {
 public:
  explicit TokenStream(std::vector<Token> tokens);

  const Token& Peek(std::size_t ahead = 0) const;
  Token Next();
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  bool IsPunct(std::string_view punct, std::size_t ahead = 0) const;
  bool IsIdentifier(std::string_view name, std::size_t ahead = 0) const;
  // Consumes the punctuation when it is next.
  bool TakePunct(std::string_view punct);
  // Consumes the punctuation or throws SourceError naming `what` was expected.
  void ExpectPunct(std::string_view punct, std::string_view what);
  void ExpectEnd(std::string_view what);

 private:
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// How a token reads in an error message.
std::string DescribeToken(const Token& token);

}  // namespace ruvo::tools
