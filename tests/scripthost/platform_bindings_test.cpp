#include "scripthost/platform_bindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/engine/json_tree.h"
#include "platform/script/domain.h"
#include "platform/ui/element.h"
#include "scripthost/delegates.h"
#include "scripthost/string_similarity.h"
#include "support/script_run.h"
#include "platform/engine/bundle_writer.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
namespace {

// A test key pair, made for these tests only.
constexpr const char* kPrivateKey = R"(-----BEGIN PRIVATE KEY-----
MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBALj7jsiTFTmud45T
jb1W7pKbwpfZoP+DsJrhZVbVjDP7C+TehDTZCFb1SvwBkmyIhxWUcT0kAlnuj+IL
9pAoP7zMeu0slqW6zGj4dLR0ojU0kfDBHQZZbaeV60M5l9zGptgjjI8PPwq/BZGV
SCl6p0zxL4481+alq59cwhj0RujDAgMBAAECgYBlSmn+7nsa4KvapWnhma59XQkK
+UItZ8DWrkE9cSWaeQckRawC/CyS4TI0F/BDueauLGBtaEBZWkYzMvXKLh/no/lJ
Vykt44JJU5xor/WXldJ77WQmwTZZ3+ZJf+bpII99f1gEmzH6k5/7rBQaTZojA1z/
WIfe2QQooY345n/T0QJBAPPmFmbOsjKGFbQB2kOT5lIsgVRSd/ws0ZjD8Blj8W2v
+d122EKIMKM0cS7MEyXDuR1MZIhplhWmvoJtxHC6gAcCQQDCKSOkZEHpmw2r9eVy
K5o0xpVyz7+XYpIPW4/cW78fUdKRjG74CkoVAeIfZ/esTV2obcQCl+TzlYYV7y9t
9OplAkEAyBH2Tl8/zjIvm3npkYXBaacYcBM2WaZqSOZyDmHtqgyw6vqSbAFL5JUg
Q0MkcdYcA+ymi0AR3bDqlhN1EQPsAQJAHcAj//qExwDFNYY2JCpeNJwBJliC6PVn
oAbNolxEis4Ez9yO3F7nPxTMyzcpEjPAmCBJmoQfxtswcof14olWqQJBANDkWz/O
EaF5uNtl9t9imEnBHRGX38vHVtIRyCn8gsymgeaZJ1pLZQSt8kCq/igfVqvvKNfm
EJkAs15jhENlkoQ=
-----END PRIVATE KEY-----)";
constexpr const char* kPublicKey = R"(-----BEGIN PUBLIC KEY-----
MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC4+47IkxU5rneOU429Vu6Sm8KX
2aD/g7Ca4WVW1Ywz+wvk3oQ02QhW9Ur8AZJsiIcVlHE9JAJZ7o/iC/aQKD+8zHrt
LJalusxo+HS0dKI1NJHwwR0GWW2nletDOZfcxqbYI4yPDz8KvwWRlUgpeqdM8S+O
PNfmpaufXMIY9EbowwIDAQAB
-----END PUBLIC KEY-----)";

class PlatformBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindEngine(domain);
    bindJson(domain);
    bindUi(domain);
    bindStdlib(domain);
    registerDelegates(domain);
    lua_State* L = domain.state();
    lua_pushstring(L, kPrivateKey);
    lua_setglobal(L, "PRIVATE");
    lua_pushstring(L, kPublicKey);
    lua_setglobal(L, "PUBLIC");
  }
  std::string run(const std::string& code) { return testing::runScript(domain, code); }

  script::Domain domain;
};

TEST(JaroWinklerTest, KnownValues) {
  struct Case {
    const char* a;
    const char* b;
    double expected;
  };
  const Case cases[] = {
      {"MARTHA", "MARHTA", 0.9611111},  {"DWAYNE", "DUANE", 0.84},     {"DIXON", "DICKSONX", 0.8133333},
      {"abc", "abc", 1.0},              {"", "", 1.0},                 {"abc", "", 0.0},
      {"abc", "xyz", 0.0},              {"a", "a", 1.0},               {"CRATE", "TRACE", 0.7333333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_NEAR(jaroWinklerSimilarity(c.a, c.b), c.expected, 1e-6);
    EXPECT_NEAR(jaroWinklerSimilarity(c.b, c.a), c.expected, 1e-6);
  }
}

TEST_F(PlatformBindingsTest, DigestsMatchTheStandardVectors) {
  EXPECT_EQ(run(R"(
    assert(sys.MD5.Hex('') == 'd41d8cd98f00b204e9800998ecf8427e')
    assert(sys.MD5.Hex('abc') == '900150983cd24fb0d6963f7d28e17f72')
    assert(#sys.MD5.ComputeHash('abc') == 16)
    assert(sys.SHA256.Hex('abc') == 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad')
    assert(sys.SHA256.Hex('a\0b') == sys.SHA256.Hex('a\0b') and sys.SHA256.Hex('a\0b') ~= sys.SHA256.Hex('a'))
  )"), "");
}

TEST_F(PlatformBindingsTest, RsaRoundTripsAndVerifiesSignatures) {
  EXPECT_EQ(run(R"(
    local secret = 'token\0with bytes'
    local sealed = sys.RSA.Encrypt(PUBLIC, secret)
    assert(#sealed == 128 and sealed ~= secret)
    assert(sys.RSA.Decrypt(PRIVATE, sealed) == secret)
    local signature = sys.RSA.SignData(PRIVATE, 'order 17')
    assert(sys.RSA.VerifyData(PUBLIC, 'order 17', signature))
    assert(not sys.RSA.VerifyData(PUBLIC, 'order 18', signature))
    assert(not pcall(sys.RSA.Encrypt, 'not a key', 'x'))
    assert(not pcall(sys.RSA.Decrypt, PRIVATE, 'not sealed'))
  )"), "");
}

TEST_F(PlatformBindingsTest, XmlReadsElementsAndRefusesEntitiesAndDeepNesting) {
  EXPECT_EQ(run(R"(
    local root = sys.Xml.Parse('<config v="2"><item id="a">one</item><item id="b"><![CDATA[t<o>]]></item></config>')
    assert(root.name == 'config' and root.attributes.v == '2' and #root.children == 2)
    assert(root.children[1].attributes.id == 'a' and root.children[1].text == 'one')
    assert(root.children[2].text == 't<o>')
    local bad, reason = sys.Xml.Parse('<open>')
    assert(bad == nil and type(reason) == 'string')
    -- An external entity is neither fetched nor expanded.
    local doc = sys.Xml.Parse('<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r>&x;</r>')
    assert(doc == nil or not doc.text:find('root:'))
    local ok, deep = pcall(sys.Xml.Parse, string.rep('<a>', 250) .. string.rep('</a>', 250))
    assert(not ok and tostring(deep):find('XML nested deeper than 200', 1, true), tostring(deep))
  )"), "");
}

TEST_F(PlatformBindingsTest, RegularExpressions) {
  EXPECT_EQ(run(R"(
    assert(sys.Regex.IsMatch('level 42', '\\d+') and not sys.Regex.IsMatch('level', '\\d+'))
    local m = sys.Regex.Match('id=17;name=ab', 'name=(\\w+)')
    assert(m.Success and m.Value == 'name=ab' and m.Index == 6 and m.Groups[2] == 'ab')
    assert(not sys.Regex.Match('x', 'y').Success)
    assert(sys.Regex.Replace('a1b22', '\\d+', '#') == 'a#b#')
    local parts = sys.Regex.Split('a, b,c', ',\\s*')
    assert(#parts == 3 and parts[3] == 'c')
    local ok, err = pcall(sys.Regex.IsMatch, 'x', '(')
    assert(not ok and tostring(err):find('bad regular expression', 1, true))
  )"), "");
}

TEST_F(PlatformBindingsTest, JsonNodesParseReadAndBuild) {
  EXPECT_EQ(run(R"(
    local node = engine.JsonNode.Parse('{"app": 3, "list": ["x", true], "ratio": 0.5}')
    assert(node.IsObject and node.Count == 3 and node:Get('app'):AsInt() == 3)
    assert(node:Get('list'):At(1):AsString() == 'x' and node:Get('list'):At(2):AsBool())
    assert(node:Get('list'):At(3) == nil and node:Get('missing') == nil)
    local bad, reason = engine.JsonNode.Parse('{')
    assert(bad == nil and type(reason) == 'string')
    local built = engine.JsonNode.Object():With('n', engine.JsonNode.Of(0.25)):With('s', engine.JsonNode.Of('t'))
    assert(built:ToString() == '{"n":0.25,"s":"t"}', built:ToString())
    assert(engine.JsonNode.Object():Get('n') == nil)  -- With made a copy
  )"), "");
}

TEST_F(PlatformBindingsTest, UiCallbacksFromScriptFunctionsReceiveTheirContext) {
  auto root = std::make_unique<ui::Container>();
  auto& button = static_cast<ui::Button&>(root->addChild(std::make_unique<ui::Button>()));
  button.setName("ok");
  lua_State* L = domain.state();
  script::push(L, static_cast<ui::Container*>(root.get()));
  lua_setglobal(L, "root");
  ASSERT_EQ(run(R"(
    local ok = root:GetChild('ok')
    clicks, plain = {}, 0
    ok:onClick(function(context) clicks[#clicks + 1] = context.sender.name end)
    local id = ok:onClick(function() plain = plain + 1 end)
    ok:FireClick()
    ok:Off(id)
    ok:FireClick()
  )"), "");
  EXPECT_EQ(run("assert(#clicks == 2 and clicks[1] == 'ok' and plain == 1)"), "");
  EXPECT_NE(run("root:GetChild('ok'):On(9, function() end)").find("unknown UI event type 9"), std::string::npos);
}

TEST_F(PlatformBindingsTest, EngineStandInsReadTheWorld) {
  testing::VirtualWorld world;
  EXPECT_EQ(run(R"(
    local go = engine.SceneObject.new('hero')
    local child = engine.SceneObject.new('sword')
    child.transform:SetParent(go.transform)
    assert(go.transform.childCount == 1)
    child.layer = 7
    assert(go.transform:GetChild(0).gameObject.layer == 7)
    assert(go.transform:Find('sword') ~= nil and go.transform:Find('shield') == nil)
    assert(go.transform:GetChild(5) == nil and go.transform:GetChild(-1) == nil)
    assert(engine.Application.isPlaying)
    engine.PlayerPrefs.SetString('k', 'v')
    assert(engine.PlayerPrefs.GetString('k') == 'v' and engine.PlayerPrefs.GetInt('none', -1) == -1)
    engine.PlayerPrefs.DeleteKey('k')
    assert(engine.Color.new(1, 0, 0) == engine.Color.new(1, 0, 0, 1))
  )"), "");
}

// A script names asset types by number: a number that names no type is an error, not a cast.
TEST_F(PlatformBindingsTest, BundleAssetsByTypeNumber) {
  testing::VirtualWorld world;
  const std::string bytes = engine::BundleWriter("notes").addText("hello", "hi there").bytes();
  lua_pushlstring(domain.state(), bytes.data(), bytes.size());
  lua_setglobal(domain.state(), "bundleBytes");
  EXPECT_EQ(run(R"(
    notes = engine.Bundle.LoadFromMemory(bundleBytes)
    assert(notes:LoadAsset('hello', 3) == nil)  -- a sprite of that name: none
  )"), "");
  for (const char* type : {"0", "7", "257"}) {
    SCOPED_TRACE(type);
    EXPECT_NE(run(std::string("notes:LoadAsset('hello', ") + type + ")").find("unknown asset type " + std::string(type)),
              std::string::npos);
  }
  EXPECT_EQ(run("notes:Unload(true)"), "");
}

}  // namespace
}  // namespace harbor::scripthost
