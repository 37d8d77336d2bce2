#include "platform/timeline/sequence.h"

#include <algorithm>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::timeline {

double Sequence::duration() const {
  double end = 0;
  for (const Clip& c : clips) end = std::max(end, c.start + c.duration);
  return end;
}

void SequencePlayer::play() {
  stop();
  if (!sequence) return;
  m_playingSequence = sequence;
  for (const Clip& c : m_playingSequence->clips) {
    if (!c.asset) continue;
    if (auto b = c.asset->createBehaviour(*this, sceneObject())) m_graph.push_back({&c, std::move(b)});
  }
  m_time = 0;
  m_playing = true;
  evaluate();
}

void SequencePlayer::stop() {
  // A behaviour may stop this player from inside its own start or stop: the graph is retired,
  // not destroyed, until the next frame, so no behaviour dies while one of its calls runs.
  std::vector<Live> graph = std::move(m_graph);
  m_graph.clear();
  m_playing = false;
  for (Live& l : graph)
    if (l.inside) {
      l.inside = false;
      l.behaviour->onClipStop();
    }
  for (Live& l : graph) m_retired.push_back(std::move(l));
  if (m_playingSequence) m_retiredSequences.push_back(std::move(m_playingSequence));
  m_playingSequence.reset();
}

void SequencePlayer::update() {
  m_retired.clear();
  m_retiredSequences.clear();
  if (!m_playing) return;
  m_time += sceneObject().world().deltaTime();
  evaluate();
  if (m_playing && m_time >= m_playingSequence->duration()) stop();
}

void SequencePlayer::evaluate() {
  // Leaving clips stop before entering ones start. By index, and the graph checked after each
  // call: a behaviour may stop the player.
  auto inside = [this](const Live& l) { return m_time >= l.clip->start && m_time < l.clip->start + l.clip->duration; };
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < m_graph.size(); ++i) {
      Live& l = m_graph[i];
      bool now = inside(l);
      if (pass == 0 && l.inside && !now) {
        l.inside = false;
        l.behaviour->onClipStop();
      } else if (pass == 1 && !l.inside && now) {
        l.inside = true;
        l.behaviour->onClipStart();
      }
    }
  }
}

}  // namespace harbor::timeline
