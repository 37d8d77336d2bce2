#pragma once
// Playables of the timeline: a playable asset makes the playable that runs it in a graph, for
// the scene object that owns the graph. Behaviours are the script-overridable parts of a
// playable. The empty playable plays nothing. Main thread only.

namespace harbor::engine {
class SceneObject;
}

namespace harbor::timeline {

class PlayableGraph {};

class Playable {
 public:
  static Playable Null() { return Playable(); }
  bool IsNull() const { return m_graph == nullptr; }
  explicit Playable(PlayableGraph* graph = nullptr) : m_graph(graph) {}

 private:
  PlayableGraph* m_graph;
};

class PlayableAsset {
 public:
  virtual ~PlayableAsset() = default;
  virtual Playable CreatePlayable(PlayableGraph& graph, engine::SceneObject& owner) = 0;
};

class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnGraphStart() {}
  virtual void OnGraphStop() {}
  virtual void OnBehaviourPlay() {}
  virtual void OnBehaviourPause() {}
};

// The basic behaviour: a playable asset and a behaviour at once.
class BasicPlayableBehaviour : public PlayableAsset, public PlayableBehaviour {
 public:
  Playable CreatePlayable(PlayableGraph& graph, engine::SceneObject& owner) override {
    (void)owner;
    return Playable(&graph);
  }
};

}  // namespace harbor::timeline
