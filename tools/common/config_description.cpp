/*
 * Compiles a text of "field = value" lines into the fixed-size binary image of system.dat.
 * BuildSystemDat splits the text, ResolveName turns each name into a field description and a byte
 * position, and StoreValue parses the value by the field's kind and writes it there. The image
 * starts as zeros, so a field that isn't mentioned stays zero. A faulty line doesn't stop the run:
 * its message is collected, and one ToolError carries them all at the end, so no partly filled
 * image is returned.
 */
#include "common/config_description.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "script/system_config.h"

namespace ruvo::tools {
namespace {

// A fault in one line; reported with the file name and line number.
struct LineFault {
  std::string text;
};

// An array of equal records within system.dat, addressed as prefix[number].field. The offsets in
// `fields` count from the start of a record, and `offset` is where record 0 begins.
struct TemplateBlock {
  std::string_view prefix;
  std::span<const FieldSpec> fields;
  std::uint32_t offset;
  std::uint32_t recordSize;
};

constexpr TemplateBlock kTemplateBlocks[] = {
    {"msgwnd", kMsgWndTemplateFields, kMsgWndBlockOffset, kMsgWndTemplateStoredSize},
    {"selwnd", kSelWndTemplateFields, kSelWndBlockOffset, kSelWndTemplateStoredSize},
};

// Fills the whole span, so its length decides how many low bytes of the value are kept. It must
// not exceed 8 bytes, the width of the value.
void StoreLittleEndian(std::span<std::uint8_t> at, std::uint64_t value) {
  for (std::size_t b = 0; b < at.size(); ++b) at[b] = static_cast<std::uint8_t>(value >> (8 * b));
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is dropped at the end only, which is where a file with CRLF line ends
  // leaves it after the split at the newline.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Accepts decimal or 0x numbers with an optional minus sign: "-0x10" gives -16. The magnitude is
// limited to 32 bits, so the negation can't overflow; narrower limits are left to the callers. An
// empty text, a lone "-" and trailing characters give nullopt.
std::optional<std::int64_t> ParseInteger(std::string_view s) {
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  int base = 10;
  // from_chars doesn't take a 0x prefix, so it is removed here. A bare "0x" stays decimal and
  // fails at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || magnitude > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

// "name[7]rest" -> ("namerest", 7); a name without brackets has no index.
struct IndexedName {
  std::string key;
  std::optional<std::uint32_t> index;
};

IndexedName SplitIndex(std::string_view name) {
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return {std::string(name), std::nullopt};
  const std::size_t close = name.find(']', open);
  const auto index = close == std::string_view::npos
                         ? std::nullopt
                         : ParseInteger(name.substr(open + 1, close - open - 1));
  // This also catches a missing closing bracket, so `close` is a real position in the line below.
  if (!index || *index < 0) throw LineFault{"bad index in \"" + std::string(name) + "\""};
  std::string key = std::string(name.substr(0, open)) + std::string(name.substr(close + 1));
  if (key.find_first_of("[]") != std::string::npos) {
    throw LineFault{"\"" + std::string(name) + "\" has more than one index"};
  }
  return {std::move(key), static_cast<std::uint32_t>(*index)};
}

// A single field must be named without an index, so even [0] is refused, while an array needs one.
// Without an index the element is 0.
std::uint32_t CheckIndex(std::optional<std::uint32_t> index, std::uint32_t count,
                         std::string_view what) {
  if (count == 1 && index) throw LineFault{"\"" + std::string(what) + "\" is not an array"};
  if (count > 1 && !index) {
    throw LineFault{"\"" + std::string(what) + "\" needs an index 0.." + std::to_string(count - 1)};
  }
  if (index && *index >= count) {
    throw LineFault{"index " + std::to_string(*index) + " of \"" + std::string(what) +
                    "\" is not below " + std::to_string(count)};
  }
  return index.value_or(0);
}

struct ElementTarget {
  const FieldSpec* spec;
  std::size_t position;  // of the element within system.dat
};

// Position is the record start, plus the field's offset, plus element times stride: base 0, offset
// 100, stride 4 and element 3 give 112. A name that doesn't start with a block prefix and a
// bracket is looked up in kSystemConfigFields with base 0.
ElementTarget ResolveName(std::string_view name) {
  std::span<const FieldSpec> fields = kSystemConfigFields;
  std::size_t base = 0;
  std::string_view fieldName = name;
  for (const TemplateBlock& block : kTemplateBlocks) {
    if (!name.starts_with(std::string(block.prefix) + "[")) continue;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
      throw LineFault{"\"" + std::string(name) + "\" names no field"};
    // The part before the dot is split on its own, since SplitIndex allows one index and the field
    // after the dot may have another.
    const IndexedName head = SplitIndex(name.substr(0, dot));
    const std::uint32_t number = CheckIndex(head.index, kWindowTemplateCount, block.prefix);
    fields = block.fields;
    base = block.offset + std::size_t{number} * block.recordSize;
    fieldName = name.substr(dot + 1);
  }
  const IndexedName field = SplitIndex(fieldName);
  const FieldSpec* spec = FindFieldSpec(fields, field.key);
  if (!spec) throw LineFault{"unknown field \"" + std::string(name) + "\""};
  const std::uint32_t element = CheckIndex(field.index, spec->count, field.key);
  return {spec, base + spec->offset + std::size_t{element} * spec->stride};
}

std::string ParseQuoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
    throw LineFault{"a text value is written in double quotes"};
  }
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    char c = value[i];
    if (c == '\\') {
      // The first test catches a backslash right before the closing quote, which would otherwise
      // be consumed as an escaped character.
      if (i + 2 >= value.size() || (value[i + 1] != '"' && value[i + 1] != '\\')) {
        throw LineFault{"only \\\" and \\\\ are escapes in a text value"};
      }
      c = value[++i];
    } else if (c == '"') {
      throw LineFault{"a quote inside a text value is written \\\""};
    }
    text.push_back(c);
  }
  return text;
}

std::pair<std::int64_t, std::int64_t> RangeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::U8:
      return {0, 0xFF};
    case FieldKind::U16:
      return {0, 0xFFFF};
    case FieldKind::I16:
      return {-0x8000, 0x7FFF};
    case FieldKind::U32:
      return {0, 0xFFFFFFFF};
    case FieldKind::I32:
      return {-0x80000000LL, 0x7FFFFFFF};
    default:
      // Text, bytes and colours are stored by their own functions and don't ask for a range.
      return {0, 0};
  }
}

void StoreInteger(std::span<std::uint8_t> at, FieldKind kind, std::string_view value) {
  const auto number = ParseInteger(value);
  const auto [low, high] = RangeOf(kind);
  if (!number || *number < low || *number > high) {
    throw LineFault{"\"" + std::string(value) + "\" is not an integer from " + std::to_string(low) +
                    " to " + std::to_string(high)};
  }
  // A negative number becomes its two's complement, of which the field keeps the low bytes: -2 in
  // a 16-bit field is stored as FE FF.
  StoreLittleEndian(at, static_cast<std::uint64_t>(*number));
}

void StoreText(std::span<std::uint8_t> at, std::string_view value, std::string_view where) {
  const std::string text = ToGameText(ParseQuoted(value), where);
  // One byte is kept for the terminating zero, which is already in the image because
  // BuildSystemDat starts with zeros and lets each element be set only once.
  if (text.size() >= at.size() || text.find('\0') != std::string::npos) {
    throw LineFault{"the text is " + std::to_string(text.size()) +
                    " bytes in the game code page; the field holds at most " +
                    std::to_string(at.size() - 1)};
  }
  std::copy(text.begin(), text.end(), at.begin());
}

// Fewer values than the field has bytes leave the rest zero. An empty item, as in "1,,2" or after
// a trailing comma, is refused because ParseInteger rejects empty text.
void StoreBytes(std::span<std::uint8_t> at, std::string_view value) {
  std::size_t count = 0;
  while (true) {
    const std::size_t comma = value.find(',');
    const auto byte = ParseInteger(Trim(value.substr(0, comma)));
    // The count is tested before the write, so one value too many is reported and not stored past
    // the field.
    if (!byte || *byte < 0 || *byte > 0xFF || count == at.size()) {
      throw LineFault{"a byte field takes 1 to " + std::to_string(at.size()) +
                      " comma-separated values from 0 to 255"};
    }
    at[count++] = static_cast<std::uint8_t>(*byte);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

void StoreColor(std::span<std::uint8_t> at, std::string_view value) {
  std::uint32_t rgb = 0;
  // The guard is for an empty value, where substr(1) would throw std::out_of_range instead of a
  // LineFault.
  const auto digits = value.substr(value.empty() ? 0 : 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
  if (value.size() != 7 || value.front() != '#' || error != std::errc() ||
      end != digits.data() + digits.size()) {
    throw LineFault{"a colour is written #RRGGBB"};
  }
  // "#102030" is stored as 30 20 10.
  at[0] = static_cast<std::uint8_t>(rgb);        // blue
  at[1] = static_cast<std::uint8_t>(rgb >> 8);   // green
  at[2] = static_cast<std::uint8_t>(rgb >> 16);  // red
}

void StoreValue(const ElementTarget& target, std::string_view value, Bytes& out,
                std::string_view where) {
  const auto at = std::span(out).subspan(target.position, target.spec->size);
  switch (target.spec->kind) {
    case FieldKind::Text:
      return StoreText(at, value, where);
    case FieldKind::Bytes:
      return StoreBytes(at, value);
    case FieldKind::Color:
      return StoreColor(at, value);
    default:
      return StoreInteger(at, target.spec->kind, value);
  }
}

}  // namespace

Bytes BuildSystemDat(std::string_view description, std::string_view fileName) {
  Bytes out(kSystemDatSize, 0);
  // Keyed by position and not by name, so [1] and [0x1] of the same array count as one element.
  std::map<std::size_t, std::size_t> assignedOnLine;  // element position -> line
  std::string faults;
  if (description.starts_with("\xEF\xBB\xBF")) description.remove_prefix(3);
  std::size_t lineNumber = 0;
  while (!description.empty()) {
    ++lineNumber;
    const std::size_t end = description.find('\n');
    const std::string_view line = Trim(description.substr(0, end));
    description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
    // Only a # at the start of a line makes it a comment; later ones belong to the value, as in
    // colours.
    if (line.empty() || line.front() == '#') continue;
    const std::string where = std::string(fileName) + ":" + std::to_string(lineNumber);
    try {
      // The split is at the first equals sign, so a text value may contain more of them.
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) throw LineFault{"expected \"field = value\""};
      const ElementTarget target = ResolveName(Trim(line.substr(0, equals)));
      // The element is claimed before its value is parsed, so a later line for it is reported even
      // when this value turns out to be bad.
      const auto [previous, fresh] = assignedOnLine.emplace(target.position, lineNumber);
      if (!fresh) throw LineFault{"already set on line " + std::to_string(previous->second)};
      StoreValue(target, Trim(line.substr(equals + 1)), out, where);
    } catch (const LineFault& fault) {
      faults += where + ": " + fault.text + "\n";
    } catch (const ToolError& error) {
      // Added without a prefix, unlike a LineFault: StoreText passes `where` down to ToGameText
      // for its messages.
      faults += std::string(error.what()) + "\n";
    }
  }
  if (!faults.empty()) {
    faults.pop_back();
    throw ToolError(faults);
  }
  return out;
}

}  // namespace ruvo::tools
