/*
 * Expands a printf-style format over typed arguments into the caller's string. Run copies plain
 * bytes through and, at each '%', has ParseDirective read flags, counts and conversion into a
 * Directive, which Emit turns into text. Both steps share the read position and the index of the
 * next argument, so a '*' takes its number before the value it shapes. A directive appends only
 * after its arguments have been fetched and checked, so an error leaves just the text before it.
 */
#include "script/typed_format.h"

#include <algorithm>

namespace ruvo {
namespace {

// Widths and precisions beyond this are clamped: no script needs more, and the result is cut to a
// string cell anyway.
constexpr int kMaxFieldWidth = 4096;

struct Directive {
  bool leftAlign = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool alternate = false;
  bool zeroPad = false;
  int width = 0;
  int precision = -1;   // -1: none given
  int lengthBytes = 4;  // 1 for hh, 2 for h
  char conversion = 0;
};

// One Formatter serves one Run, since the position and argument index are not reset. It holds
// views and a reference that must stay valid meanwhile, and no view may point into the output
// string, whose buffer can move as it grows.
class Formatter {
 public:
  Formatter(std::string_view format, std::span<const FormatArg> args, std::string& out)
      : format_(format), args_(args), out_(out) {}

  FormatResult Run() {
    while (pos_ < format_.size()) {
      const char c = format_[pos_++];
      if (c != '%') {
        out_.push_back(c);
        continue;
      }
      Directive d;
      if (const FormatResult r = ParseDirective(d); r != FormatResult::Ok) return r;
      if (const FormatResult r = Emit(d); r != FormatResult::Ok) return r;
    }
    // Arguments left over are ignored.
    return FormatResult::Ok;
  }

 private:
  FormatResult ParseDirective(Directive& d) {
    for (; pos_ < format_.size(); ++pos_) {
      const char c = format_[pos_];
      if (c == '-')
        d.leftAlign = true;
      else if (c == '+')
        d.plusSign = true;
      else if (c == ' ')
        d.spaceSign = true;
      else if (c == '#')
        d.alternate = true;
      else if (c == '0')
        d.zeroPad = true;
      else
        break;
    }
    if (const FormatResult r = ParseCount(d.width, true, d); r != FormatResult::Ok) return r;
    if (pos_ < format_.size() && format_[pos_] == '.') {
      ++pos_;
      // A '.' without digits means precision 0, not none: "%.s" writes nothing.
      d.precision = 0;
      if (const FormatResult r = ParseCount(d.precision, false, d); r != FormatResult::Ok) return r;
    }
    // The longer modifier is tried first; otherwise "h" would match the start of "hh" and leave
    // the second h to be read as the conversion.
    if (Accept("hh"))
      d.lengthBytes = 1;
    else if (Accept("h"))
      d.lengthBytes = 2;
    else if (!Accept("ll"))
      Accept("l");
    if (pos_ >= format_.size()) return FormatResult::BadDirective;
    d.conversion = format_[pos_++];
    return FormatResult::Ok;
  }

  // A width or precision: digits, or * taking the next integer argument.
  FormatResult ParseCount(int& value, bool isWidth, Directive& d) {
    if (pos_ < format_.size() && format_[pos_] == '*') {
      ++pos_;
      std::int32_t n = 0;
      if (const FormatResult r = TakeNumber(n); r != FormatResult::Ok) return r;
      // As in printf, a negative '*' width means left alignment in a field of its absolute value.
      // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX, which the clamp
      // below reduces.
      if (n < 0 && isWidth) {
        d.leftAlign = true;
        n = n == INT32_MIN ? INT32_MAX : -n;
      }
      // Still negative only for a precision, which then counts as not given.
      value = n < 0 ? -1 : std::min<std::int32_t>(n, kMaxFieldWidth);
      return FormatResult::Ok;
    }
    int n = 0;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
      // Clamping at each digit keeps n at 4096 or less, so the next step reaches at most 40969 and
      // a long run of digits can't overflow.
      n = std::min(n * 10 + (format_[pos_++] - '0'), kMaxFieldWidth);
    }
    value = n;
    return FormatResult::Ok;
  }

  bool Accept(std::string_view token) {
    if (format_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }

  FormatResult TakeNumber(std::int32_t& n) {
    if (nextArg_ >= args_.size()) return FormatResult::MissingArgument;
    const FormatArg& a = args_[nextArg_++];
    if (a.isString) return FormatResult::TypeMismatch;
    n = a.number;
    return FormatResult::Ok;
  }

  FormatResult TakeText(std::string_view& text) {
    if (nextArg_ >= args_.size()) return FormatResult::MissingArgument;
    const FormatArg& a = args_[nextArg_++];
    if (!a.isString) return FormatResult::TypeMismatch;
    text = a.text;
    return FormatResult::Ok;
  }

  FormatResult Emit(const Directive& d) {
    switch (d.conversion) {
      case '%':
        out_.push_back('%');
        return FormatResult::Ok;
      case 's': {
        std::string_view text;
        if (const FormatResult r = TakeText(text); r != FormatResult::Ok) return r;
        if (d.precision >= 0) text = text.substr(0, static_cast<std::size_t>(d.precision));
        Pad(d, "", text);
        return FormatResult::Ok;
      }
      case 'c': {
        std::int32_t n = 0;
        if (const FormatResult r = TakeNumber(n); r != FormatResult::Ok) return r;
        // Keeps the low byte, so 321 writes 'A'; zero still writes one byte, because the view
        // carries its length.
        const char ch = static_cast<char>(n);
        Pad(d, "", std::string_view(&ch, 1));
        return FormatResult::Ok;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return EmitInteger(d);
      default:
        return FormatResult::BadDirective;
    }
  }

  // Narrows the number to the modifier's size with the conversion's signedness: 200 is -56 for
  // %hhd, and -1 is 255 for %hhu. The 64-bit value holds both ranges and lets INT32_MIN be negated
  // to 2147483648.
  FormatResult EmitInteger(const Directive& d) {
    std::int32_t n = 0;
    if (const FormatResult r = TakeNumber(n); r != FormatResult::Ok) return r;
    const bool isSigned = d.conversion == 'd' || d.conversion == 'i';
    std::int64_t value = 0;
    if (d.lengthBytes == 1) {
      value = isSigned ? static_cast<std::int64_t>(static_cast<std::int8_t>(n))
                       : static_cast<std::int64_t>(static_cast<std::uint8_t>(n));
    } else if (d.lengthBytes == 2) {
      value = isSigned ? static_cast<std::int64_t>(static_cast<std::int16_t>(n))
                       : static_cast<std::int64_t>(static_cast<std::uint16_t>(n));
    } else {
      value = isSigned ? static_cast<std::int64_t>(n)
                       : static_cast<std::int64_t>(static_cast<std::uint32_t>(n));
    }
    std::string prefix;
    if (value < 0)
      prefix = "-";
    else if (isSigned && d.plusSign)
      prefix = "+";
    else if (isSigned && d.spaceSign)
      prefix = " ";
    const std::uint64_t magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);

    const int base = d.conversion == 'o'                            ? 8
                     : (d.conversion == 'x' || d.conversion == 'X') ? 16
                                                                    : 10;
    const char* digitSet = d.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    // Digits are collected lowest first and reversed later, so zeros appended here end up leading:
    // 42 with precision 5 goes from "24" to "24000" to "00042". Zero yields no digits in this
    // loop; the default minimum of 1 supplies its "0".
    for (std::uint64_t m = magnitude; m != 0; m /= base) digits.push_back(digitSet[m % base]);
    const std::size_t minDigits = d.precision >= 0 ? static_cast<std::size_t>(d.precision) : 1;
    while (digits.size() < minDigits) digits.push_back('0');
    if (d.alternate && base == 8 && digits.back() != '0') digits.push_back('0');
    if (d.alternate && base == 16 && magnitude != 0) prefix = d.conversion == 'X' ? "0X" : "0x";
    std::reverse(digits.begin(), digits.end());

    Directive padding = d;
    // A precision already settles the number of zeros, so it cancels the 0 flag: "%08.3d" of 5 is
    // five spaces and "005".
    padding.zeroPad = d.zeroPad && d.precision < 0;
    Pad(padding, prefix, digits);
    return FormatResult::Ok;
  }

  // Writes prefix and body into a field of the directive's width.
  void Pad(const Directive& d, std::string_view prefix, std::string_view body) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t fill = d.width > 0 && static_cast<std::size_t>(d.width) > length
                                 ? static_cast<std::size_t>(d.width) - length
                                 : 0;
    // Left alignment wins over the 0 flag. Zeros go between prefix and body to keep the sign in
    // front: "%+06d" of 42 gives "+00042". Text wider than the field is written whole.
    if (d.leftAlign) {
      out_.append(prefix).append(body).append(fill, ' ');
    } else if (d.zeroPad) {
      out_.append(prefix).append(fill, '0').append(body);
    } else {
      out_.append(fill, ' ').append(prefix).append(body);
    }
  }

  std::string_view format_;
  std::span<const FormatArg> args_;
  std::string& out_;
  std::size_t pos_ = 0;
  std::size_t nextArg_ = 0;
};

}  // namespace

FormatResult FormatTyped(std::string_view format, std::span<const FormatArg> args,
                         std::string& out) {
  return Formatter(format, args, out).Run();
}

}  // namespace ruvo
