#pragma once
// The JSON package's tree: objects (members in insertion order, a later duplicate key
// replaces the earlier value in place), arrays and scalars. Scalars are held as their text
// ("1.10" stays "1.10"); the kind only remembers how JSON text writes them.
// Plain value type: not thread-safe, copy it to hand it to another thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace harbor::engine {

class JsonNode {
 public:
  enum class Kind : uint8_t { Null, Object, Array, String, Number, Bool };

  JsonNode() = default;  // null
  JsonNode(std::string text) : m_kind(Kind::String), m_text(std::move(text)) {}
  JsonNode(const char* text) : JsonNode(std::string(text)) {}
  JsonNode(int value);
  JsonNode(long long value);
  JsonNode(bool value) : m_kind(Kind::Bool), m_text(value ? "true" : "false") {}

  static JsonNode object() { return JsonNode(Kind::Object); }
  static JsonNode array() { return JsonNode(Kind::Array); }
  // A number whose literal text is `text` (kept as given).
  static JsonNode number(std::string text);

  Kind kind() const { return m_kind; }
  bool isNull() const { return m_kind == Kind::Null; }
  bool isObject() const { return m_kind == Kind::Object; }
  bool isArray() const { return m_kind == Kind::Array; }
  bool isScalar() const { return m_kind >= Kind::String; }

  // Number of members or elements; 0 for scalars.
  size_t size() const { return m_children.size(); }

  // Objects. operator[] turns a null node into an object and adds a missing key as null.
  JsonNode& operator[](std::string_view key);
  // The member, or a shared null node when this is no object or has no such key.
  const JsonNode& get(std::string_view key) const;
  const JsonNode* find(std::string_view key) const;
  JsonNode* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Sets or replaces a member (keeps the first position of the key).
  void set(std::string_view key, JsonNode value);
  bool remove(std::string_view key);
  const std::vector<std::string>& keys() const { return m_keys; }

  // Arrays (and the values of an object, in member order).
  void add(JsonNode value);
  const JsonNode& at(size_t index) const { return m_children.at(index); }
  JsonNode& at(size_t index) { return m_children.at(index); }
  const std::vector<JsonNode>& children() const { return m_children; }
  std::vector<JsonNode>& children() { return m_children; }

  // Reading conversions: a null node reads 0 / false / "".
  const std::string& text() const { return m_text; }
  std::string asString() const { return m_text; }
  int asInt() const;
  long long asLong() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  // "true" / "false"; any other non-empty text reads true.
  bool asBool() const;

  // JSON text. parse() returns nullopt and sets *error on malformed text.
  static std::optional<JsonNode> parse(std::string_view text, std::string* error = nullptr);
  std::string dump() const;

  bool operator==(const JsonNode& other) const;

 private:
  explicit JsonNode(Kind kind) : m_kind(kind) {}
  void dumpTo(std::string& out) const;
  void rebuildIndex();

  Kind m_kind = Kind::Null;
  std::string m_text;                   // scalars
  std::vector<std::string> m_keys;      // objects: m_keys[i] names m_children[i]
  std::vector<JsonNode> m_children;     // objects and arrays
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Key positions, kept only once an object has kIndexFrom members (smaller ones scan).
  static constexpr size_t kIndexFrom = 16;
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index;
};

}  // namespace harbor::engine
