/*
 * Turns a JSON tree into compact tagged bytes and back, in memory or through a file. Writer walks
 * the tree recursively and lets scalarTag pick the smallest form that still reproduces a scalar's
 * text; Reader mirrors it, with bounds checks before it takes bytes. Both sides share numberText,
 * so the text that was tested when writing is the text rebuilt when reading. A failed read passes
 * false up through the recursion, and decode turns it into nullopt plus the reason.
 */
#include "platform/engine/stored_tree.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/engine/file_layer.h"

namespace harbor::engine {

namespace {

// Writer and Reader copy numbers with memcpy, so the little-endian layout holds only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "the writer stores host order");

std::string numberText(int32_t v) { return std::to_string(v); }

// Culture-independent number text: the shortest digits that read back as the same value,
// in fixed notation unless the decimal exponent is -5 or below or at least `precision` (7 for
// float, 15 for double), where it reads "2.1474836E+09".
template <class T>
std::string numberText(T v) {
  constexpr int precision = sizeof(T) == 4 ? 7 : 15;
  // Zero is handled apart to keep its sign: "-0" is not an int's text, so it is stored as a float.
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc()) return {};
  std::string_view sci(buf, static_cast<size_t>(ptr - buf));
  // These have no exponent part, which the code below relies on finding.
  if (sci == "inf" || sci == "-inf" || sci == "nan" || sci == "-nan") return std::string(sci);
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  // Splits the number into bare digits and an exponent: 1234.5 prints as "1.2345e+03", giving
  // digits "12345" and exp 3.
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exp = 0;
  std::string_view expText = sci.substr(e + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exp);
  if (exp >= precision || exp <= -5) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.append(exp < 0 ? "E-" : "E+");
    int a = exp < 0 ? -exp : exp;
    // The exponent has at least two digits, as in "1E+15" or "1.2E-05".
    if (a < 10) out.push_back('0');
    out.append(std::to_string(a));
  } else if (exp >= 0) {
    // exp 3 means four digits before the point: "12345" becomes "1234.5", while "15" is padded to
    // "1500".
    auto intDigits = static_cast<size_t>(exp) + 1;
    if (digits.size() <= intDigits) {
      out.append(digits);
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out.push_back('.');
      out.append(digits, intDigits, std::string::npos);
    }
  } else {
    // For 0.00012 the digits are "12" and exp is -4, so three zeros follow the point.
    out.append("0.");
    out.append(static_cast<size_t>(-exp - 1), '0');
    out.append(digits);
  }
  return out;
}

// Succeeds only when the whole text is one number in range; from_chars alone would accept "12abc"
// as 12.
template <class T>
bool parseWhole(std::string_view t, T& out) {
  if (t.empty()) return false;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && ptr == t.data() + t.size();
}

class Writer {
 public:
  std::string out;

  void node(const JsonNode& n) {
    switch (n.kind()) {
      case JsonNode::Kind::Array:
        tag(StoredTree::Array);
        i32(static_cast<int32_t>(n.size()));
        for (const JsonNode& c : n.children()) node(c);
        return;
      case JsonNode::Kind::Object:
        tag(StoredTree::Object);
        i32(static_cast<int32_t>(n.size()));
        for (size_t i = 0; i < n.size(); ++i) {
          // The key has no tag of its own, as it can only be a string.
          str(n.keys()[i]);
          node(n.children()[i]);
        }
        return;
      case JsonNode::Kind::Null:
        // A null carries no text of its own; it is stored as the word.
        tag(StoredTree::Text);
        str("null");
        return;
      default:
        scalar(n.text());
    }
  }

 private:
  void tag(uint8_t t) { out.push_back(static_cast<char>(t)); }
  template <class T>
  void raw(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
  }
  void i32(int32_t v) { raw(v); }
  void str(std::string_view s) {
    uint64_t n = s.size();
    // Seven bits per byte, lowest first, with the high bit set while more follow: length 300 is
    // written as 0xAC 0x02. The do loop makes length 0 still take one byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      out.push_back(static_cast<char>(n ? b | 0x80 : b));
    } while (n);
    out.append(s);
  }
  void scalar(const std::string& t) {
    // scalarTag has already parsed the text as the chosen type, so the parses below succeed.
    StoredTree::Tag k = StoredTree::scalarTag(t);
    tag(k);
    switch (k) {
      case StoredTree::Int: { int32_t v = 0; parseWhole(t, v); raw(v); break; }
      case StoredTree::Float: { float v = 0; parseWhole(t, v); raw(v); break; }
      case StoredTree::Double: { double v = 0; parseWhole(t, v); raw(v); break; }
      case StoredTree::Bool: out.push_back(t == "true" ? 1 : 0); break;
      default: str(t);
    }
  }
};

class Reader {
 public:
  explicit Reader(std::string_view b) : m_b(b) {}
  std::string error;

  bool node(JsonNode& out, int depth) {
    // The root is at depth 0. The limit bounds the recursion, so deeply nested input cannot
    // exhaust the stack.
    if (depth > StoredTree::kMaxDepth) return fail("nesting deeper than " + std::to_string(StoredTree::kMaxDepth));
    uint8_t t = 0;
    if (!u8(t)) return false;
    switch (t) {
      case StoredTree::Array: {
        int32_t n = 0;
        // Checked before the reserve, so a corrupt count cannot request a huge allocation: with 10
        // bytes left, at most 5 nodes pass.
        if (!count(n)) return false;
        out = JsonNode::array();
        out.children().reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          JsonNode c;
          if (!node(c, depth + 1)) return false;
          out.add(std::move(c));
        }
        return true;
      }
      case StoredTree::Object: {
        int32_t n = 0;
        if (!count(n)) return false;
        out = JsonNode::object();
        for (int32_t i = 0; i < n; ++i) {
          std::string key;
          JsonNode c;
          if (!str(key) || !node(c, depth + 1)) return false;
          out.set(key, std::move(c));
        }
        return true;
      }
      case StoredTree::Text: {
        std::string s;
        if (!str(s)) return false;
        out = JsonNode(std::move(s));
        return true;
      }
      case StoredTree::Int: {
        int32_t v = 0;
        if (!raw(v)) return false;
        out = JsonNode(static_cast<int>(v));
        return true;
      }
      case StoredTree::Double: {
        double v = 0;
        if (!raw(v)) return false;
        out = JsonNode::number(numberText(v));
        return true;
      }
      case StoredTree::Bool: {
        uint8_t v = 0;
        if (!u8(v)) return false;
        out = JsonNode(v != 0);
        return true;
      }
      case StoredTree::Float: {
        float v = 0;
        if (!raw(v)) return false;
        out = JsonNode::number(numberText(v));
        return true;
      }
      default:
        return fail("Error deserializing JSON. Unknown tag: " + std::to_string(t));
    }
  }

 private:
  bool fail(std::string why) {
    // Keeps the first reason and returns false, so callers can return the call itself.
    if (error.empty()) error = std::move(why);
    return false;
  }
  bool truncated() { return fail("truncated at byte " + std::to_string(m_pos)); }
  bool u8(uint8_t& v) {
    if (m_pos >= m_b.size()) return truncated();
    v = static_cast<uint8_t>(m_b[m_pos++]);
    return true;
  }
  template <class T>
  bool raw(T& v) {
    // m_pos never passes the end, so the subtraction cannot wrap. Comparing with what is left also
    // avoids overflow in m_pos plus a size.
    if (m_b.size() - m_pos < sizeof(T)) return truncated();
    std::memcpy(&v, m_b.data() + m_pos, sizeof(T));
    m_pos += sizeof(T);
    return true;
  }
  // Every node takes at least two bytes, so a count above half the rest is past the end.
  bool count(int32_t& n) {
    if (!raw(n)) return false;
    if (n < 0) return fail("negative count " + std::to_string(n));
    if (static_cast<uint64_t>(n) > (m_b.size() - m_pos) / 2) return fail("count " + std::to_string(n) + " past the end");
    return true;
  }
  bool str(std::string& s) {
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Five length bytes, shifts 0 to 28, are the most accepted; a sixth is refused.
      if (shift > 28) return fail("string length too long at byte " + std::to_string(m_pos));
      uint8_t b = 0;
      if (!u8(b)) return false;
      n |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (n > m_b.size() - m_pos) return truncated();
    s.assign(m_b.data() + m_pos, n);
    m_pos += n;
    return true;
  }

  std::string_view m_b;
  size_t m_pos = 0;
};

}  // namespace

StoredTree::Tag StoredTree::scalarTag(std::string_view t) {
  // The order matters, since the first type that writes back the exact text wins. "7" is an int
  // and "7.5" a float; "2147483648" overflows int and reads "2.1474836E+09" as a float, so it
  // becomes a double. "007" matches none and stays text.
  if (int32_t i = 0; parseWhole(t, i) && numberText(i) == t) return Int;
  // from_chars also accepts "inf" and "nan", and numberText would return them unchanged; isfinite
  // leaves such words to be stored as text.
  if (float f = 0; parseWhole(t, f) && std::isfinite(f) && numberText(f) == t) return Float;
  if (double d = 0; parseWhole(t, d) && std::isfinite(d) && numberText(d) == t) return Double;
  if (t == "true" || t == "false") return Bool;
  return Text;
}

std::string StoredTree::encode(const JsonNode& root) {
  Writer w;
  w.node(root);
  return std::move(w.out);
}

std::optional<JsonNode> StoredTree::decode(std::string_view bytes, std::string* error) {
  Reader r(bytes);
  JsonNode root;
  if (!r.node(root, 0)) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return root;
}

bool StoredTree::Save(const JsonNode& root, const std::filesystem::path& path, std::string* error) {
  // The tree is encoded in full before the file layer is called.
  return FileLayer::Replace(path, encode(root), error);
}

std::optional<JsonNode> StoredTree::Load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string();
    return std::nullopt;
  }
  // Stream buffer iterators take the bytes as they are, without skipping whitespace as formatted
  // reads do.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes, error);
}

}  // namespace harbor::engine
