#include "platform/engine/json_tree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace harbor::engine {

namespace {

const JsonNode& nullNode() {
  static const JsonNode node;
  return node;
}

// Builds a JsonNode tree from nlohmann's SAX events, keeping number literals as text.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  static constexpr size_t kMaxDepth = 512;

  bool null() override { return put(JsonNode()); }
  bool boolean(bool v) override { return put(JsonNode(v)); }
  bool number_integer(number_integer_t v) override { return put(JsonNode(static_cast<long long>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return put(JsonNode::number(std::to_string(v))); }
  bool number_float(number_float_t, const string_t& s) override { return put(JsonNode::number(s)); }
  bool string(string_t& v) override { return put(JsonNode(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(JsonNode::object()); }
  bool key(string_t& v) override {
    m_keys.back() = std::move(v);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(JsonNode::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    m_error = "at byte " + std::to_string(position) + ": " + ex.what();
    return false;
  }

  std::optional<JsonNode> m_root;
  std::string m_error;

 private:
  bool open(JsonNode node) {
    if (m_stack.size() >= kMaxDepth) {
      m_error = "nesting deeper than " + std::to_string(kMaxDepth);
      return false;
    }
    m_stack.push_back(std::move(node));
    m_keys.emplace_back();
    return true;
  }
  bool close() {
    JsonNode done = std::move(m_stack.back());
    m_stack.pop_back();
    m_keys.pop_back();
    return put(std::move(done));
  }
  bool put(JsonNode value) {
    if (m_stack.empty()) {
      m_root = std::move(value);
    } else if (m_stack.back().isObject()) {
      m_stack.back().set(m_keys.back(), std::move(value));
    } else {
      m_stack.back().add(std::move(value));
    }
    return true;
  }

  std::vector<JsonNode> m_stack;
  std::vector<std::string> m_keys;
};

void dumpString(std::string& out, const std::string& s) {
  out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

JsonNode::JsonNode(int value) : m_kind(Kind::Number), m_text(std::to_string(value)) {}
JsonNode::JsonNode(long long value) : m_kind(Kind::Number), m_text(std::to_string(value)) {}

JsonNode JsonNode::number(std::string text) {
  JsonNode node(Kind::Number);
  node.m_text = std::move(text);
  return node;
}

JsonNode& JsonNode::operator[](std::string_view key) {
  if (m_kind != Kind::Object) *this = object();
  if (JsonNode* found = find(key)) return *found;
  set(key, JsonNode());
  return m_children.back();
}

const JsonNode* JsonNode::find(std::string_view key) const {
  if (m_kind != Kind::Object) return nullptr;
  if (!m_index.empty()) {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_children[it->second];
  }
  for (size_t i = 0; i < m_keys.size(); ++i) {
    if (m_keys[i] == key) return &m_children[i];
  }
  return nullptr;
}

JsonNode* JsonNode::find(std::string_view key) {
  return const_cast<JsonNode*>(static_cast<const JsonNode*>(this)->find(key));
}

const JsonNode& JsonNode::get(std::string_view key) const {
  const JsonNode* found = find(key);
  return found ? *found : nullNode();
}

void JsonNode::set(std::string_view key, JsonNode value) {
  if (m_kind != Kind::Object) *this = object();
  if (JsonNode* found = find(key)) {
    *found = std::move(value);
    return;
  }
  m_keys.emplace_back(key);
  m_children.push_back(std::move(value));
  if (!m_index.empty()) {
    m_index.emplace(m_keys.back(), m_keys.size() - 1);
  } else if (m_keys.size() >= kIndexFrom) {
    rebuildIndex();
  }
}

bool JsonNode::remove(std::string_view key) {
  if (m_kind != Kind::Object) return false;
  for (size_t i = 0; i < m_keys.size(); ++i) {
    if (m_keys[i] != key) continue;
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(i));
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
    if (!m_index.empty()) rebuildIndex();
    return true;
  }
  return false;
}

void JsonNode::rebuildIndex() {
  m_index.clear();
  if (m_keys.size() < kIndexFrom) return;
  m_index.reserve(m_keys.size());
  for (size_t i = 0; i < m_keys.size(); ++i) m_index.emplace(m_keys[i], i);
}

void JsonNode::add(JsonNode value) {
  if (m_kind != Kind::Array) *this = array();
  m_children.push_back(std::move(value));
}

long long JsonNode::asLong() const {
  if (m_text.empty()) return 0;
  long long v = 0;
  const char* end = m_text.data() + m_text.size();
  auto [ptr, ec] = std::from_chars(m_text.data(), end, v);
  if (ec == std::errc() && ptr == end) return v;
  double d = asDouble();
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<long long>(d);
}

int JsonNode::asInt() const {
  long long v = asLong();
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

double JsonNode::asDouble() const {
  if (m_text.empty()) return 0.0;
  double v = 0.0;
  const char* begin = m_text.data();
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, m_text.data() + m_text.size(), v);
  return ec == std::errc() ? v : 0.0;
}

bool JsonNode::asBool() const {
  if (m_text == "false") return false;
  return !m_text.empty();
}

std::optional<JsonNode> JsonNode::parse(std::string_view text, std::string* error) {
  TreeBuilder builder;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                      nlohmann::json::input_format_t::json, true);
  if (!ok || !builder.m_root) {
    if (error) *error = builder.m_error.empty() ? "not a JSON value" : builder.m_error;
    return std::nullopt;
  }
  return std::move(builder.m_root);
}

std::string JsonNode::dump() const {
  std::string out;
  dumpTo(out);
  return out;
}

void JsonNode::dumpTo(std::string& out) const {
  switch (m_kind) {
    case Kind::Null: out += "null"; break;
    case Kind::String: dumpString(out, m_text); break;
    case Kind::Number: out += m_text.empty() ? "0" : m_text; break;
    case Kind::Bool: out += m_text; break;
    case Kind::Array:
      out += '[';
      for (size_t i = 0; i < m_children.size(); ++i) {
        if (i) out += ',';
        m_children[i].dumpTo(out);
      }
      out += ']';
      break;
    case Kind::Object:
      out += '{';
      for (size_t i = 0; i < m_children.size(); ++i) {
        if (i) out += ',';
        dumpString(out, m_keys[i]);
        out += ':';
        m_children[i].dumpTo(out);
      }
      out += '}';
      break;
  }
}

bool JsonNode::operator==(const JsonNode& other) const {
  return m_kind == other.m_kind && m_text == other.m_text && m_keys == other.m_keys &&
         m_children == other.m_children;
}

}  // namespace harbor::engine
