// The two hot paths of the engine core: stepping a scene full of animated nodes, and dispatching
// touches through a deep tree full of listeners.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "engine/actions/ActionEase.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// Every allocation of the program is counted, so that the benchmarks can report how many a frame or
// a touch makes. (GCC cannot see that these replacements pair malloc with free.)
namespace {
size_t allocations = 0;
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++allocations;
  void* p = std::malloc(size ? size : 1);
  if (!p) std::abort();
  return p;
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace engine {
namespace {

Scene* startHeadless() {
  Director* director = Director::getInstance();
  director->reset();
  director->setRenderer(std::make_unique<NullRenderer>());
  View* view = View::createWithFrameSize("Casino", Size(1024, 768));
  view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FixedHeight);
  director->setView(view);
  Scene* scene = Scene::create();
  director->runWithScene(scene);
  return scene;
}

ActionInterval* animation(int i) {
  const float offset = static_cast<float>(i % 7) * 0.1f;
  return RepeatForever::create(
      Sequence::create(EaseExponentialOut::create(MoveBy::create(0.5f + offset, Vec2(40, 10))),
                       EaseIn::create(ScaleTo::create(0.4f, 1.2f), 2), EaseOut::create(FadeTo::create(0.3f, 80), 2),
                       EaseQuadraticActionOut::create(MoveBy::create(0.5f, Vec2(-40, -10))),
                       EaseExponentialIn::create(ScaleTo::create(0.4f, 1.0f)), FadeTo::create(0.3f, 255), nullptr));
}

// Whole frames (actions, updates, timers, the null renderer's visit) of N animated nodes.
void animatedNodes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene* scene = startHeadless();
  for (int i = 0; i < count; ++i) {
    Node* node = Node::create();
    node->setContentSize(Size(20, 20));
    node->setPosition(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 7);
    scene->addChild(node);
    node->runAction(animation(i));
  }
  Director* director = Director::getInstance();
  director->stepFrame(1.0f / 60);
  const size_t allocationsBefore = allocations;
  for (auto _ : state) director->stepFrame(1.0f / 60);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations - allocationsBefore) / state.iterations());
  state.counters["per_node_frame"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  director->reset();
}
BENCHMARK(animatedNodes)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One tap (down and up) through 1,000 listeners on a tree 100 levels deep: ten chains of 100
// nested nodes, every node listening, none claiming, so every listener hears every touch.
void touchThroughDeepTree(benchmark::State& state) {
  Scene* scene = startHeadless();
  int heard = 0;
  for (int chain = 0; chain < 10; ++chain) {
    Node* parent = scene;
    for (int depth = 0; depth < 100; ++depth) {
      Node* node = Node::create();
      node->setContentSize(Size(100, 100));
      parent->addChild(node, depth % 3 - 1);
      auto* listener = EventListenerTouchOneByOne::create();
      listener->onTouchBegan = [&heard](Touch*, Event*) {
        ++heard;
        return false;
      };
      Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
      parent = node;
    }
  }
  View* view = Director::getInstance()->getView();
  view->handleTouchBegan(0, Vec2(50, 50));  // the first touch sorts the listeners
  view->handleTouchEnded(0, Vec2(50, 50));
  const size_t allocationsBefore = allocations;
  for (auto _ : state) {
    view->handleTouchBegan(0, Vec2(50, 50));
    view->handleTouchEnded(0, Vec2(50, 50));
  }
  benchmark::DoNotOptimize(heard);
  state.counters["allocs_per_tap"] =
      benchmark::Counter(static_cast<double>(allocations - allocationsBefore) / state.iterations());
  state.counters["listeners_called"] = benchmark::Counter(static_cast<double>(heard) / state.iterations());
  Director::getInstance()->reset();
}
BENCHMARK(touchThroughDeepTree)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
