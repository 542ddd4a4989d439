// The character content of a text element, read from the raw stream: the runtime's own reader
// looks at most seven characters past '&', so longer character references came back cut.
#include <cstdint>
#include <string>
#include <string_view>

#include "soap/common/internal.h"

namespace tunelark::soap {
namespace {

// Longest reference read, '&' and ';' not counted: a code point with leading zeros to spare.
// Longer ones are not XML that a service writes; reading on would let a peer grow the name.
constexpr int kMaxReference = 32;
constexpr std::uint32_t kReplacement = 0xFFFD;

void append_utf8(std::string &to, std::uint32_t c) {
  if (c < 0x80) {
    to += char(c);
  } else if (c < 0x800) {
    to += char(0xC0 | (c >> 6));
    to += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    to += char(0xE0 | (c >> 12));
    to += char(0x80 | ((c >> 6) & 0x3F));
    to += char(0x80 | (c & 0x3F));
  } else {
    to += char(0xF0 | (c >> 18));
    to += char(0x80 | ((c >> 12) & 0x3F));
    to += char(0x80 | ((c >> 6) & 0x3F));
    to += char(0x80 | (c & 0x3F));
  }
}

int digit_value(char c, int base) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The code point of a numeric reference's text after "&#" ("x1F3B5", "65"), or -1 when it is
// not one. A code point that XML does not allow in text (0, a surrogate, above U+10FFFF) is
// U+FFFD, as a decoder shows an unreadable character, so the rest of the text is kept.
long numeric_reference(const std::string &digits) {
  int base = 10;
  std::size_t i = 0;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    i = 1;
  }
  if (i == digits.size())
    return -1;
  std::uint32_t value = 0;
  bool too_large = false;
  for (; i < digits.size(); ++i) {
    const int d = digit_value(digits[i], base);
    if (d < 0)
      return -1;
    value = value * base + d;
    too_large = too_large || value > 0x10FFFF;
    if (too_large)
      value = 0x110000;  // stays above the range, never wraps
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return kReplacement;
  return long(value);
}

// The next byte of the stream; false (with SOAP_EOF set) at its end.
bool next_byte(struct soap *soap, char &c) {
  const soap_wchar w = soap_get1(soap);
  if (w == EOF) {
    soap->error = SOAP_EOF;
    return false;
  }
  c = char(w);
  return true;
}

// Appends the text of the reference whose name follows '&' in the stream; false (with the
// runtime's syntax error set) for a malformed or unknown reference.
bool read_reference(struct soap *soap, std::string &text) {
  std::string name;
  char c = 0;
  while (next_byte(soap, c) && c != ';') {
    if (name.size() == kMaxReference) {
      soap->error = SOAP_SYNTAX_ERROR;
      return false;
    }
    name += c;
  }
  if (c != ';')
    return false;  // the stream ended
  static const struct {
    const char *name;
    char value;
  } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto &entity : named) {
    if (name == entity.name) {
      text += entity.value;
      return true;
    }
  }
  const long code = name.size() > 1 && name[0] == '#' ? numeric_reference(name.substr(1)) : -1;
  if (code < 0) {
    soap->error = SOAP_SYNTAX_ERROR;
    return false;
  }
  append_utf8(text, std::uint32_t(code));
  return true;
}

// Reads the stream up to and including `end` ("-->", "?>", "]]>"), appending what comes before
// it to `kept` when given; false at the end of the stream.
bool read_past(struct soap *soap, std::string_view end, std::string *kept) {
  std::string read;
  for (char c; next_byte(soap, c);) {
    read += c;
    if (read.size() >= end.size() && read.compare(read.size() - end.size(), end.size(), end) == 0) {
      if (kept)
        kept->append(read, 0, read.size() - end.size());
      return true;
    }
  }
  return false;
}

// Reads what follows "<!" or "<?" inside content: a CDATA section (appended), a comment or a
// processing instruction (skipped).
bool read_markup(struct soap *soap, char first, std::string &text) {
  if (first == '?')
    return read_past(soap, "?>", nullptr);
  std::string start;
  for (char c; start.size() < 7 && next_byte(soap, c);) {
    start += c;
    if (start == "--")
      return read_past(soap, "-->", nullptr);
  }
  if (start.size() < 7)
    return false;  // the stream ended
  if (start != "[CDATA[") {
    soap->error = SOAP_SYNTAX_ERROR;
    return false;
  }
  return read_past(soap, "]]>", &text);
}

}  // namespace

char *read_text_content(struct soap *soap) {
  std::string text;
  const std::size_t limit = soap->maxlength > 0 ? std::size_t(soap->maxlength) : std::string::npos;
  for (;;) {
    soap_wchar c = soap_getchar(soap);
    if (c == EOF) {
      soap->error = SOAP_EOF;
      return nullptr;
    }
    if (c == '<') {
      c = soap_get1(soap);
      if (c == '/') {
        // Hand "</" back: the end tag is the element reader's.
        soap->bufidx--;
        soap_unget(soap, '<');
        break;
      }
      if (c == '!' || c == '?') {
        if (!read_markup(soap, char(c), text))
          return nullptr;
      } else {
        // A text holds no elements.
        soap->error = SOAP_SYNTAX_ERROR;
        return nullptr;
      }
    } else if (c == '&') {
      if (!read_reference(soap, text))
        return nullptr;
    } else if (c >= 0) {
      text += char(c);
    } else {
      soap->error = SOAP_SYNTAX_ERROR;
      return nullptr;
    }
    if (text.size() > limit) {
      soap->error = SOAP_LENGTH;
      return nullptr;
    }
  }
  return soap_strdup(soap, text.c_str());
}

}  // namespace tunelark::soap
