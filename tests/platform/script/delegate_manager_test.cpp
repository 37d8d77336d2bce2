#include "platform/script/delegate_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/console_log.h"
#include "platform/script/binding.h"

namespace harbor::script {

// Host callback types of their own, made only by their registered converters.
struct ItemProvider {
  std::function<std::string(int)> fn;
};
struct Comparison {
  std::function<int(std::int64_t, std::int64_t)> fn;
};
template <>
struct Stack<ItemProvider> : ConvertedCallback<ItemProvider> {};
template <>
struct Stack<Comparison> : ConvertedCallback<Comparison> {};

namespace {

struct Host {};

TEST(DelegateManager, RecordsSignaturesInOrderWithTheResultLast) {
  Domain domain;
  DelegateManager& manager = domain.delegateManager();
  manager.RegisterMethodDelegate<std::string>();
  manager.RegisterFunctionDelegate<int, int, int>();
  manager.RegisterMethodDelegate<>();
  ASSERT_EQ(manager.signatures().size(), 3u);
  EXPECT_EQ(manager.signatures()[0].kind, DelegateManager::Kind::Method);
  EXPECT_EQ(manager.signatures()[0].types, std::vector<std::type_index>{typeid(std::string)});
  EXPECT_EQ(manager.signatures()[1].kind, DelegateManager::Kind::Function);
  EXPECT_EQ(manager.signatures()[1].types.size(), 3u);
  EXPECT_TRUE(manager.signatures()[2].types.empty());
}

TEST(DelegateManager, RegisteredConvertersMakeHostCallbacksThatReturnTheScriptResultUnchanged) {
  Domain domain;
  DelegateManager& manager = domain.delegateManager();
  manager.RegisterDelegateConvertor<ItemProvider, std::string(int)>(
      [](std::function<std::string(int)> f) { return ItemProvider{std::move(f)}; });
  manager.RegisterDelegateConvertor<Comparison, int(std::int64_t, std::int64_t)>(
      [](std::function<int(std::int64_t, std::int64_t)> f) { return Comparison{std::move(f)}; });
  EXPECT_TRUE(manager.hasConverter<ItemProvider>());
  EXPECT_EQ(manager.converterRegistrations(), 2u);

  bindClass<Host>(domain, "List")
      .staticMethod("Render", [](ItemProvider provider, int index) { return provider.fn(index); }, {"provider", "index"})
      .staticMethod("Compare", [](Comparison c, std::int64_t a, std::int64_t b) { return c.fn(a, b); },
                    {"comparison", "a", "b"})
      .staticMethod("IsEmpty", [](ItemProvider provider) { return !provider.fn; }, {"provider"});
  engine::LogCapture log;
  EXPECT_TRUE(domain.run(R"(
    assert(host.List.Render(function(i) return 'item ' .. i end, 7) == 'item 7')
    local order = function(a, b) return b - a end
    assert(host.List.Compare(order, 5, 2) == -3 and host.List.Compare(order, 2, 2) == 0)
    assert(host.List.Compare(order, 2, 5) == 3)
    assert(host.List.IsEmpty(nil))
    local ok, err = pcall(host.List.Render, 42, 1)
    assert(not ok and err:find("bad argument #1 'provider'", 1, true), err)
  )")) << (log.entries().empty() ? "" : log.entries().back().text);
}

TEST(DelegateManager, ACallbackTypeWithoutConverterIsRefusedWithAScriptError) {
  Domain domain;
  bindClass<Host>(domain, "List").staticMethod("Render", [](ItemProvider p) { return p.fn(0); }, {"provider"});
  EXPECT_TRUE(domain.run(R"(
    local ok, err = pcall(host.List.Render, function() return '' end)
    assert(not ok and err:find('no delegate converter', 1, true), err)
  )"));
}

}  // namespace
}  // namespace harbor::script
