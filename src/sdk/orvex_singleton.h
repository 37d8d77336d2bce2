#pragma once
// The plug-in's singletons.
//
// OrvexMonoSingleton<T>: a component singleton. Instance() gives the live T, creating it on
// first use (CreateMonoSingleton): an existing T of the loaded scenes, else a T on the path
// its class (or a base) names through a static member
//   static constexpr OrvexHMonoSingletonPath kHierarchyPath{"Root/Managers"};
// else a T on a new scene object named after its class, surviving scene loads. Once the
// application quits (the engine's quit notice), Instance() gives none for good. Main thread.
//
// OrvexLockSingleton<T>: a plain singleton created under a per-type lock, so two threads asking
// at once get the same object; Instance() hands out shared ownership, so a Dispose on one thread
// never frees the object under a call in flight on another. T marks its non-public
// parameterless constructor for CreateSingleton:
//   class Config : public OrvexLockSingleton<Config> {
//     ORVEX_NON_PUBLIC_CONSTRUCTOR(Config)
//     Config() = default;  // private or protected
//   };
// CreateSingleton of a T without that mark, or whose parameterless constructor is public,
// throws std::runtime_error("Non-Public Constructor() not found! in " + qualified type name).

#include <memory>
#include <concepts>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/find_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor::sdk {

// The qualified C++ name of a type ("harbor::sdk::OrvexSDK") and its class name ("OrvexSDK").
std::string qualifiedTypeName(const std::type_info& type);
std::string classNameOf(const std::type_info& type);

class OrvexISingleton {
 public:
  virtual ~OrvexISingleton() = default;
  virtual void OnSingletonInit() = 0;
};

// The "/"-separated path of scene objects on which a component singleton lives.
struct OrvexHMonoSingletonPath {
  std::string_view PathInHierarchy;
};

class OrvexMonoSingletonCreator {
 public:
  // Unit-test mode: singletons are made outside play mode, nothing is marked to survive scene
  // loads, and Dispose takes the object's whole ancestry down at once.
  static inline bool IsUnitTestMode = false;

  template <class T>
  static T* CreateMonoSingleton();
  template <class T>
  static T& CreateComponentOnSceneObject(std::string_view path, bool dontDestroy);
  // The scene object of a "/" path, built part by part when build is set; none for an empty path
  // or a part that is neither found nor built.
  static engine::SceneObject* FindSceneObject(std::string_view path, bool build, bool dontDestroy);
  // Walks subPath from index under root (no root: the first part is looked up among all objects).
  static engine::SceneObject* FindSceneObject(engine::SceneObject* root, const std::vector<std::string>& subPath,
                                              int index, bool build, bool dontDestroy);
};

template <class T>
class OrvexMonoSingleton : public engine::Component, public OrvexISingleton {
 public:
  static T* Instance() {
    if (!mInstance && !mOnApplicationQuit) mInstance = engine::Ref<T>(OrvexMonoSingletonCreator::CreateMonoSingleton<T>());
    return mOnApplicationQuit ? nullptr : mInstance.get();
  }
  static bool IsApplicationQuit() { return mOnApplicationQuit; }

  void OnSingletonInit() override {}
  virtual void Dispose() {
    if (!OrvexMonoSingletonCreator::IsUnitTestMode) {
      OnSingletonDestroy();
      engine::destroy(&sceneObject());
      return;
    }
    std::vector<engine::Ref<engine::SceneObject>> chain;
    for (engine::Transform* t = &transform(); t; t = t->parent()) chain.emplace_back(&t->sceneObject());
    for (const auto& object : chain)
      if (object) engine::destroyImmediate(object.get());
    mInstance.reset();
  }
  virtual void OnSingletonDestroy() {}
  virtual void OnApplicationQuit() {
    mOnApplicationQuit = true;
    if (T* instance = mInstance.get()) engine::destroy(&instance->sceneObject());
    mInstance.reset();
  }

 protected:
  void onDestroy() override {
    if (mInstance.get() == this) mInstance.reset();
  }
  void onApplicationQuit() override { OnApplicationQuit(); }

 private:
  friend struct OrvexMonoSingletonTestAccess;
  static inline engine::Ref<T> mInstance;
  static inline bool mOnApplicationQuit = false;
};

template <class T>
T* OrvexMonoSingletonCreator::CreateMonoSingleton() {
  if (!IsUnitTestMode && !engine::Application::isPlaying()) return nullptr;
  if (!engine::World::current()) return nullptr;
  T* instance = engine::findObjectOfType<T>();
  if (!instance) {
    if constexpr (requires { { T::kHierarchyPath } -> std::convertible_to<OrvexHMonoSingletonPath>; }) {
      instance = &CreateComponentOnSceneObject<T>(T::kHierarchyPath.PathInHierarchy, true);
    } else {
      engine::Ref<engine::SceneObject> object = engine::SceneObject::create(classNameOf(typeid(T)));
      if (!IsUnitTestMode) object->dontDestroyOnLoad();
      instance = &object->addComponent<T>();
    }
  }
  instance->OnSingletonInit();
  return instance;
}

template <class T>
T& OrvexMonoSingletonCreator::CreateComponentOnSceneObject(std::string_view path, bool dontDestroy) {
  engine::SceneObject* object = FindSceneObject(path, true, dontDestroy);
  if (!object) {
    engine::Ref<engine::SceneObject> made = engine::SceneObject::create("HSingleton of " + classNameOf(typeid(T)));
    if (dontDestroy && !IsUnitTestMode) made->dontDestroyOnLoad();
    object = made.get();
  }
  return object->addComponent<T>();
}

// Marks the class's non-public parameterless constructor as the one CreateSingleton uses.
#define ORVEX_NON_PUBLIC_CONSTRUCTOR(Type) \
 public:                                   \
  using OrvexNonPublicConstructorOf = Type; \
                                           \
 private:                                  \
  friend class ::harbor::sdk::OrvexSingletonCreator;

class OrvexSingletonCreator {
 public:
  template <class T>
  static std::shared_ptr<T> CreateSingleton() {
    if constexpr (std::is_default_constructible_v<T> || !requires { typename T::OrvexNonPublicConstructorOf; }) {
      throw std::runtime_error("Non-Public Constructor() not found! in " + qualifiedTypeName(typeid(T)));
    } else {
      static_assert(std::is_same_v<typename T::OrvexNonPublicConstructorOf, T>,
                    "the mark names another class: it is not T's own constructor");
      std::shared_ptr<T> instance(new T());
      instance->OnSingletonInit();
      return instance;
    }
  }
};

template <class T>
class OrvexLockSingleton : public OrvexISingleton {
 public:
  static std::shared_ptr<T> Instance() {
    std::lock_guard lock(mLock());
    if (!mInstance) mInstance = OrvexSingletonCreator::CreateSingleton<T>();
    return mInstance;
  }

  // Runs OnSingletonDestroy and clears the stored instance under the lock. The object itself
  // lives on while callers still hold it.
  virtual void Dispose() {
    OnSingletonDestroy();
    std::shared_ptr<T> released;
    {
      std::lock_guard lock(mLock());
      released.swap(mInstance);
    }
  }
  void OnSingletonInit() override {}
  virtual void OnStart() {}
  virtual void OnSingletonDestroy() {}

 private:
  // Reentrant, as a hook may reach Instance() again while it is being made.
  static std::recursive_mutex& mLock() {
    static std::recursive_mutex lock;
    return lock;
  }
  static inline std::shared_ptr<T> mInstance;
};

}  // namespace harbor::sdk
