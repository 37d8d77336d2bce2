/*
 * Checks the Java bridge against the state held in AndroidDevice, and the path of native messages
 * into components. Untyped calls are answered from device fields such as the package name. Typed
 * calls are matched against javaMethods, where a name maps to a signature and an optional handler,
 * and are recorded in javaCalls for the test to read back. Messages are posted by target name,
 * method name and text, and reach a component at the next world step. Device and platform state is
 * shared by the process, so tests that change it reset it before and after.
 */
#include "platform/native/android_bridge.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/message_table.h"
#include "platform/native/native_messages.h"
#include "support/virtual_world.h"

namespace harbor::native {
namespace {

TEST(AndroidBridge, AnswersFromTheDeviceStateAndFailsLikeTheBridge) {
  // This test has no fixture, so it resets the shared device state itself, here and at its end.
  AndroidDevice::reset();
  AndroidDevice::current().packageName = "com.example.game";
  AndroidDevice::current().versionCode = 7;
  AndroidJavaClass env("android.os.Environment");
  EXPECT_EQ(env.CallStaticString("getExternalStorageState"), "mounted");
  EXPECT_EQ(env.CallStaticString("getExternalStorageDirectory.getPath"), "/sdcard");
  // The first throw is a method the known class does not answer; the second is an answered method
  // asked of another class.
  EXPECT_THROW(env.CallStaticString("getRootDirectory"), AndroidBridgeError);
  EXPECT_THROW(AndroidJavaClass("java.lang.System").CallStaticString("getExternalStorageState"), AndroidBridgeError);
  AndroidActivity activity;
  EXPECT_EQ(activity.getPackageName(), "com.example.game");
  EXPECT_EQ(activity.getVersionCode("com.example.game", 0), 7);
  // Only the package name set above has a version code; another name raises instead of giving a
  // default.
  EXPECT_THROW(activity.getVersionCode("com.other", 0), AndroidBridgeError);
  // The same getPackageName call succeeded a few lines up, so the throw comes from this flag
  // alone.
  AndroidDevice::current().failActivityCalls = true;
  EXPECT_THROW(activity.getPackageName(), AndroidBridgeError);
  AndroidDevice::reset();
}

class TypedBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    AndroidDevice::reset();
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
  }
  void TearDown() override {
    AndroidDevice::reset();
    engine::Application::reset();
  }
  // Asks for the current activity anew on each call, so a change to hasActivity shows at the next
  // call; the result is null when there is none.
  std::shared_ptr<AndroidJavaObject> activity() {
    return AndroidJavaClass(AndroidJavaClass::kPlayerClass).GetStaticObject("currentActivity");
  }
};

TEST_F(TypedBridge, SignatureIsTheArgumentKindsAndTheResultKind) {
  // One letter per argument, in order, then the result: S string, Z boolean, I 32-bit, J 64-bit, D
  // double, V void. So true, 1, 2 as int64 and 3.0 with a Boolean result give "(ZIJD)Z". A null
  // string is still an S, because the kind comes from the type held and not from the value.
  struct Case {
    std::vector<JavaArg> args;
    JavaResultKind result;
    const char* signature;
  };
  const Case cases[] = {
      {{}, JavaResultKind::Void, "()V"},
      {{std::optional<std::string>("a"), std::optional<std::string>()}, JavaResultKind::Void, "(SS)V"},
      {{true, std::int32_t{1}, std::int64_t{2}, 3.0}, JavaResultKind::Boolean, "(ZIJD)Z"},
      {{}, JavaResultKind::String, "()S"},
      {{std::int32_t{20001}}, JavaResultKind::Int, "(I)I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(javaSignature(c.args, c.result), c.signature);
  }
}

TEST_F(TypedBridge, RecordsCallsAnswersAndKeepsNullApartFromEmpty) {
  AndroidDevice& d = AndroidDevice::current();
  // A null handler still makes the method callable; the signature alone decides whether a call
  // fits.
  d.javaMethods["init"] = {"(SS)V", nullptr};
  d.javaMethods["channel"] = {"()I", [](const std::vector<JavaArg>&) { return JavaResult(std::int32_t{42}); }};
  d.javaMethods["name"] = {"()S", nullptr};
  auto a = activity();
  ASSERT_TRUE(a);
  // The first argument is null and the second an empty string; the two checks at the end read them
  // back as different values.
  a->CallVoid("init", {std::optional<std::string>(), std::optional<std::string>("")});
  EXPECT_EQ(a->CallInt("channel", {}), 42);
  EXPECT_EQ(a->CallString("name", {}), std::nullopt);  // no answer: the kind's default
  ASSERT_EQ(d.javaCalls.size(), 3u);
  EXPECT_EQ(d.javaCalls[0].method, "init");
  EXPECT_EQ(d.javaCalls[0].signature, "(SS)V");
  EXPECT_EQ(std::get<std::optional<std::string>>(d.javaCalls[0].args[0]), std::nullopt);
  EXPECT_EQ(std::get<std::optional<std::string>>(d.javaCalls[0].args[1]), std::optional<std::string>(""));
}

TEST_F(TypedBridge, UnknownMethodWrongSignatureFailingSideAndNoActivityRaise) {
  AndroidDevice& d = AndroidDevice::current();
  d.javaMethods["init"] = {"(SS)V", nullptr};
  d.javaMethods["boom"] = {"()V", [](const std::vector<JavaArg>&) -> JavaResult { throw AndroidBridgeError("native"); }};
  auto a = activity();
  EXPECT_THROW(a->CallVoid("missing", {}), AndroidBridgeError);
  // One string makes the signature (S)V, which does not match the registered (SS)V.
  EXPECT_THROW(a->CallVoid("init", {std::optional<std::string>("only one")}), AndroidBridgeError);
  // The arguments fit here, but CallInt turns the signature into (SS)I, so the result kind must
  // match too.
  EXPECT_THROW(a->CallInt("init", {std::optional<std::string>(), std::optional<std::string>()}), AndroidBridgeError);
  EXPECT_THROW(a->CallVoid("boom", {}), AndroidBridgeError);
  // One record each for missing, the two init calls and boom.
  EXPECT_EQ(d.javaCalls.size(), 4u);  // failing calls are recorded too
  d.hasActivity = false;
  EXPECT_EQ(activity(), nullptr);
  engine::Application::setPlatform(engine::RuntimePlatform::LinuxPlayer);
  EXPECT_THROW(a->CallVoid("init", {std::optional<std::string>(), std::optional<std::string>()}), AndroidBridgeError);
}

// A receiver with a message table: records what it hears, throws on "fail".
class Receiver : public engine::Component {
 public:
  std::vector<std::string> heard;
  // Stays false once a single note arrives on another thread, so one check at the end covers the
  // whole run.
  bool onMain = true;
  void note(const std::string& text) {
    onMain = onMain && engine::isMainThread();
    heard.push_back(text);
  }
  void fail(const std::string&) { throw std::runtime_error("receiver broke"); }

 protected:
  bool receiveMessage(const std::string& method, const std::string& value) override {
    // Built once and shared by the receivers; it holds member pointers, so the instance is passed
    // to receiveFrom separately.
    static const engine::MessageTable<Receiver> table = {{"note", &Receiver::note}, {"fail", &Receiver::fail}};
    return engine::receiveFrom(table, *this, method, value);
  }
};

TEST(NativeMessages, WorkerPostsArriveInOrderOnTheMainThreadAtTheNextDrain) {
  testing::VirtualWorld world;
  auto& receiver = world.createObject("Target")->addComponent<Receiver>();
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) postNativeMessage("Target", "note", std::to_string(i));
  });
  // With the worker finished, the 100 posts are all queued before the emptiness check, which
  // therefore shows waiting and not a late start.
  worker.join();
  EXPECT_TRUE(receiver.heard.empty());  // nothing before the drain
  world.step();
  ASSERT_EQ(receiver.heard.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(receiver.heard[i], std::to_string(i));
  EXPECT_TRUE(receiver.onMain);
}

TEST(NativeMessages, UnknownTargetsAndFailingReceiversEndAtTheMessagePath) {
  testing::VirtualWorld world;
  auto& receiver = world.createObject("Target")->addComponent<Receiver>();
  engine::LogCapture log;
  // Three messages fail in different ways: no such object, no such method, and a method that
  // throws. The fourth shows that the queue goes on after them.
  postNativeMessage("Nobody", "note", "a");
  postNativeMessage("Target", "missing", "b");
  postNativeMessage("Target", "fail", "secret-token");
  postNativeMessage("Target", "note", "after");
  world.step();
  EXPECT_EQ(receiver.heard, std::vector<std::string>{"after"});
  const auto errors = log.texts(engine::LogType::Error);
  ASSERT_EQ(errors.size(), 3u);
  // Errors are logged in posting order, so the throwing receiver is the third.
  EXPECT_NE(errors[2].find("receiver broke"), std::string::npos);
  // The log names the failure but never the text the message carried.
  EXPECT_FALSE(log.contains("secret-token"));
}

}  // namespace
}  // namespace harbor::native
