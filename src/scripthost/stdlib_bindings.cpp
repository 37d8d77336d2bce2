/*
 * Gives scripts text similarity, hashing, RSA, XML reading and regular expressions as static
 * functions under sys. bindStdlib connects thin lambdas to the helpers above it, which use
 * std::string as a plain byte container, so hashes, ciphertexts and signatures travel as raw
 * bytes. The hashing, RSA and pattern helpers report failure by C++ exceptions, whereas the XML
 * reader is a bare Lua function that builds its tables on the Lua stack and answers a bad document
 * with nil and a message. Keys and patterns are parsed afresh on each call.
 */
#include "scripthost/platform_bindings.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <lua.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/script/binding.h"
#include "scripthost/string_similarity.h"

namespace harbor::scripthost {
namespace {

using script::bindClass;

struct JaroWinklerApi {};
struct Md5Api {};
struct Sha256Api {};
struct RsaApi {};
struct XmlApi {};
struct RegexApi {};

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps bytes above 127 positive; a negative value would index outside digits.
  // 0xAF splits into 10 and 15 and gives af.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Returns the raw hash, 16 bytes for MD5 and 32 for SHA-256, zero bytes included; the Hex
// functions make 32 or 64 characters of it.
std::string digest(const EVP_MD* md, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1) throw std::runtime_error("digest failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

// RSA with PEM keys: encryption with PKCS#1 v1.5 padding, signatures over SHA-256.
struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxDeleter {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

Pkey readKey(const std::string& pem, bool isPrivate) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) throw std::runtime_error("out of memory");
  EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                            : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  // A parsed key is not enough: an EC key in PEM form parses as well, so the type is checked too.
  // EVP_PKEY_free accepts null, which lets both cases share one exit.
  if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    throw std::invalid_argument(isPrivate ? "not an RSA private key in PEM form" : "not an RSA public key in PEM form");
  }
  return Pkey(key);
}

std::string rsaCrypt(const std::string& pem, const std::string& data, bool encrypt) {
  Pkey key = readKey(pem, !encrypt);
  std::unique_ptr<EVP_PKEY_CTX, CtxDeleter> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  // Padding can be set only after the init call has fixed the operation. OpenSSL reports failure
  // as 0 or as a negative value, hence the comparison with 1.
  if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    throw std::runtime_error("RSA set-up failed");
  auto run = [&](unsigned char* out, size_t* length) {
    auto in = reinterpret_cast<const unsigned char*>(data.data());
    return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, length, in, data.size())
                   : EVP_PKEY_decrypt(ctx.get(), out, length, in, data.size());
  };
  // A first run without an output buffer only asks for the size. With a 2048-bit key that is 256
  // bytes, of which PKCS#1 v1.5 leaves at most 245 for the data to encrypt.
  size_t length = 0;
  if (run(nullptr, &length) != 1) throw std::runtime_error(encrypt ? "RSA encryption failed" : "RSA decryption failed");
  std::string out(length, '\0');
  if (run(reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
    throw std::runtime_error(encrypt ? "RSA encryption failed (data too long for the key?)" : "RSA decryption failed");
  // The size asked for is an upper bound. Decrypting a 5-byte message sets length to 5, and the
  // unused rest of the buffer is cut off here.
  out.resize(length);
  return out;
}

std::string rsaSign(const std::string& pem, const std::string& data) {
  Pkey key = readKey(pem, true);
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  // Two calls as in rsaCrypt: the one with a null output asks for the signature size, the next
  // hashes the data and signs.
  size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
    throw std::runtime_error("RSA signing failed");
  std::string out(length, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
    throw std::runtime_error("RSA signing failed");
  out.resize(length);
  return out;
}

bool rsaVerify(const std::string& pem, const std::string& data, const std::string& signature) {
  Pkey key = readKey(pem, false);
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
    throw std::runtime_error("RSA verification set-up failed");
  // Only 1 means a match. A wrong signature and an error during the check both give false, while
  // an unreadable key or a failed set-up throws.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

// XML reading: a document becomes nested tables { name = , attributes = { [name] = value },
// children = { ... }, text = } (text: the element's own character data, joined). No DTD is
// loaded, no entity is expanded and nothing is fetched from the network.
constexpr int kMaxXmlDepth = 200;

// Leaves one value on the stack, the element's table, and calls itself for child elements, the
// root being depth 0. An element holding x, then a child with y, then z, gets the text xz and one
// child whose text is y.
void pushElement(lua_State* L, xmlNode* node, int depth) {
  if (depth > kMaxXmlDepth) luaL_error(L, "XML nested deeper than %d elements", kMaxXmlDepth);
  // Two tables stay on the stack for each open level, the element's and its children list, so a
  // deep document would outgrow the slots Lua guarantees a C function.
  luaL_checkstack(L, 6, "XML tree");
  lua_createtable(L, 0, 4);
  lua_pushstring(L, reinterpret_cast<const char*>(node->name));
  lua_setfield(L, -2, "name");
  lua_newtable(L);
  for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
    // The returned string has to be freed here; lua_pushstring makes its own copy, so that can
    // happen at once. Null is stored as an empty value.
    xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
    lua_pushstring(L, value ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    lua_setfield(L, -2, reinterpret_cast<const char*>(attr->name));
  }
  lua_setfield(L, -2, "attributes");
  lua_newtable(L);
  std::string text;
  int index = 0;
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      pushElement(L, child, depth + 1);
      lua_rawseti(L, -2, ++index);
    } else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      text += reinterpret_cast<const char*>(child->content);
    }
  }
  lua_setfield(L, -2, "children");
  lua_pushlstring(L, text.data(), text.size());
  lua_setfield(L, -2, "text");
}

// sys.Xml.Parse(text): the root element's table, or nil and the parser's message.
int xmlParse(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  // xmlReadMemory takes the size as an int, so a longer text is refused before the cast could
  // change its length.
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) return luaL_error(L, "XML text too long");
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(text, static_cast<int>(length), "script.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA),
      &xmlFreeDoc);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) {
    const xmlError* error = xmlGetLastError();
    lua_pushnil(L);
    lua_pushstring(L, error && error->message ? error->message : "not an XML document");
    // Comes after lua_pushstring has copied the message, because the reset frees it.
    xmlResetLastError();
    return 2;
  }
  pushElement(L, root, 0);
  return 1;
}

// Turns regex_error into an error that shows the pattern, so the script's author sees which
// expression was refused.
std::regex compile(const std::string& pattern) {
  try {
    return std::regex(pattern, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    throw std::invalid_argument("bad regular expression '" + pattern + "': " + e.what());
  }
}

// The defaults are the result for no match: Index stays -1 and Groups stays empty, which keeps it
// distinct from a match at offset 0.
struct MatchResult {
  bool Success = false;
  std::string Value;
  int Index = -1;  // 0-based, as the text's offset
  std::vector<std::string> Groups;
};

}  // namespace

void bindStdlib(script::Domain& domain) {
  bindClass<JaroWinklerApi>(domain, "sys.JaroWinkler")
      .staticMethod("Similarity", [](std::string a, std::string b) { return jaroWinklerSimilarity(a, b); }, {"s1", "s2"})
      .staticMethod("Distance", [](std::string a, std::string b) { return 1.0 - jaroWinklerSimilarity(a, b); },
                    {"s1", "s2"});
  bindClass<Md5Api>(domain, "sys.MD5")
      .staticMethod("ComputeHash", [](std::string data) { return digest(EVP_md5(), data); }, {"bytes"})
      .staticMethod("Hex", [](std::string data) { return hexOf(digest(EVP_md5(), data)); }, {"bytes"});
  bindClass<Sha256Api>(domain, "sys.SHA256")
      .staticMethod("ComputeHash", [](std::string data) { return digest(EVP_sha256(), data); }, {"bytes"})
      .staticMethod("Hex", [](std::string data) { return hexOf(digest(EVP_sha256(), data)); }, {"bytes"});
  bindClass<RsaApi>(domain, "sys.RSA")
      .staticMethod("Encrypt", [](std::string pem, std::string data) { return rsaCrypt(pem, data, true); },
                    {"publicKeyPem", "bytes"})
      .staticMethod("Decrypt", [](std::string pem, std::string data) { return rsaCrypt(pem, data, false); },
                    {"privateKeyPem", "bytes"})
      .staticMethod("SignData", &rsaSign, {"privateKeyPem", "bytes"})
      .staticMethod("VerifyData", &rsaVerify, {"publicKeyPem", "bytes", "signature"});

  script::bindValue<MatchResult>(domain, "sys.Match")
      .field("Success", &MatchResult::Success)
      .field("Value", &MatchResult::Value)
      .field("Index", &MatchResult::Index)
      .field("Groups", &MatchResult::Groups);
  bindClass<RegexApi>(domain, "sys.Regex")
      .staticMethod("IsMatch", [](std::string input, std::string pattern) {
        return std::regex_search(input, compile(pattern));
      }, {"input", "pattern"})
      .staticMethod("Match", [](std::string input, std::string pattern) {
        MatchResult result;
        std::smatch m;
        if (std::regex_search(input, m, compile(pattern))) {
          result.Success = true;
          result.Value = m.str(0);
          result.Index = static_cast<int>(m.position(0));
          // Group 0 is the whole match. Searching ab12 for ([a-z])(\d+) finds b12 at offset 1 and
          // gives the groups b12, b and 12; a group that took no part gives an empty string.
          for (size_t i = 0; i < m.size(); ++i) result.Groups.push_back(m.str(i));
        }
        return result;
      }, {"input", "pattern"})
      .staticMethod("Replace", [](std::string input, std::string pattern, std::string replacement) {
        // Replaces every match, and $1 or $& in the replacement refer to it: a-b with the pattern
        // (\w)-(\w) and the replacement $2-$1 becomes b-a.
        return std::regex_replace(input, compile(pattern), replacement);
      }, {"input", "pattern", "replacement"})
      .staticMethod("Split", [](std::string input, std::string pattern) {
        // Needs a named variable, since the token iterators refer to the expression instead of
        // copying it.
        std::regex re = compile(pattern);
        // The -1 selects the text between matches. Splitting ,a,b, at commas gives an empty part,
        // a and b; an empty rest after the last match is left out.
        std::vector<std::string> parts(std::sregex_token_iterator(input.begin(), input.end(), re, -1),
                                       std::sregex_token_iterator());
        // Fixes the result for empty input at one empty part, whatever the pattern.
        if (input.empty()) parts.assign(1, "");
        return parts;
      }, {"input", "pattern"});

  // Parse is added by hand because it works on the Lua stack directly and returns one or two
  // values. bindClass has to run first, as the lines below fetch the class table by its name.
  bindClass<XmlApi>(domain, "sys.Xml");
  lua_State* L = domain.state();
  domain.pushNamespace("sys");
  lua_getfield(L, -1, "Xml");
  // The class table is protected against writes from scripts; the host sets the raw field.
  lua_pushliteral(L, "Parse");
  lua_pushcfunction(L, &xmlParse);
  // Key and function lie above the class table, hence -3. The call pops both, and the pop after it
  // removes the class table and the namespace, leaving the stack as it was.
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

}  // namespace harbor::scripthost
