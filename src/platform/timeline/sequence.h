#pragma once
// The timeline stand-in: a sequence of clips on a time line, played by a scene component.
// Each clip's asset creates its behaviour when the player builds the graph; the player calls the
// behaviour's start as its time enters the clip and stop as it leaves it, when the player stops,
// and when the player dies mid-clip. Scene references of the clips are ids that the player's
// resolver maps to live objects (the editor's bindings). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace harbor::timeline {

class ReferenceResolver {
 public:
  void set(const std::string& id, engine::Object* object) { m_refs[id] = engine::Ref<engine::Object>(object); }
  void clear(const std::string& id) { m_refs.erase(id); }
  // The live object bound to id, or nullptr.
  engine::Object* resolve(const std::string& id) const {
    auto it = m_refs.find(id);
    return it == m_refs.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::string, engine::Ref<engine::Object>> m_refs;
};

// A scene reference held by a clip asset: an id the resolver maps.
template <class T>
struct ExposedReference {
  std::string id;
  T* resolve(const ReferenceResolver& resolver) const {
    return id.empty() ? nullptr : dynamic_cast<T*>(resolver.resolve(id));
  }
};

class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;
  virtual void onClipStart() {}
  virtual void onClipStop() {}
};

class SequencePlayer;

class ClipAsset {
 public:
  virtual ~ClipAsset() = default;
  // The behaviour of this clip in the graph being built by `player` (owner: its object).
  virtual std::unique_ptr<ClipBehaviour> createBehaviour(SequencePlayer& player, engine::SceneObject& owner) = 0;
};

struct Clip {
  double start = 0;
  double duration = 0;
  std::shared_ptr<ClipAsset> asset;
};

struct Sequence {
  std::vector<Clip> clips;
  // The end of the last clip.
  double duration() const;
};

class SequencePlayer final : public engine::Component {
 public:
  std::shared_ptr<Sequence> sequence;
  ReferenceResolver resolver;

  // Builds the graph (every clip's behaviour) and plays from time 0; clips that begin at 0 start
  // inside this call. A play while playing starts over (the playing clips stop first).
  void play();
  // Stops the playing clips and drops the graph.
  void stop();
  bool isPlaying() const { return m_playing; }
  double time() const { return m_time; }

 protected:
  void update() override;
  void onDestroy() override { stop(); }

 private:
  void evaluate();

  struct Live {
    const Clip* clip;
    std::unique_ptr<ClipBehaviour> behaviour;
    bool inside = false;
  };
  std::shared_ptr<Sequence> m_playingSequence;
  std::vector<Live> m_graph;
  std::vector<Live> m_retired;
  std::vector<std::shared_ptr<Sequence>> m_retiredSequences;
  double m_time = 0;
  bool m_playing = false;
};

}  // namespace harbor::timeline
