// Studio layout loading: createNode on in-memory ".ksb" buffers of 100, 1,000
// and 10,000 plain nodes, ten children a node (time per node should stay flat
// across sizes), and the verifier alone on the same buffers (its share of the
// load). Each addChild under a node with cascading colour and opacity walks the
// parent's subtree, so the deeper trees cost somewhat more per node.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLoader.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/Data.h"

namespace {

// Field offsets of the layout tables (field n at 4 + 2n).
constexpr flatbuffers::voffset_t kField0 = 4, kField1 = 6, kField2 = 8, kField3 = 10;

class LayoutBench {
 public:
  explicit LayoutBench(int nodes) : _nodes(nodes) {
    _doc.Parse(
        R"(<N Name="n" Tag="3" ActionTag="5" UserData="u"><Position X="1" Y="2"/><Scale ScaleX="1.5" ScaleY="1"/>)"
        R"(<AnchorPoint ScaleX="0.5" ScaleY="0.5"/><Size X="10" Y="10"/><CColor A="255" R="10" G="20" B="30"/></N>)");
    auto tree = node(nodes);
    auto sheets = _builder.CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>());
    const auto start = _builder.StartTable();
    _builder.AddOffset(kField1, sheets);
    _builder.AddOffset(kField3, tree);
    _builder.Finish(flatbuffers::Offset<flatbuffers::Table>(_builder.EndTable(start)));
    _data.copy(_builder.GetBufferPointer(), static_cast<int64_t>(_builder.GetSize()));
  }
  const kite::Data& data() const { return _data; }
  int nodes() const { return _nodes; }

 private:
  // A node with `count - 1` descendants, up to ten children each.
  flatbuffers::Offset<flatbuffers::Table> node(int count) {
    std::vector<flatbuffers::Offset<flatbuffers::Table>> children;
    const int below = count - 1;
    const int fan = below < 10 ? below : 10;
    for (int i = 0; i < fan; ++i) children.push_back(node(below / fan + (i < below % fan ? 1 : 0)));
    auto options = kitestudio::NodeReader::getInstance()->createOptionsWithFlatBuffers(_doc.RootElement(), &_builder);
    auto start = _builder.StartTable();
    _builder.AddOffset(kField0, options);
    auto wrapped = flatbuffers::Offset<flatbuffers::Table>(_builder.EndTable(start));
    auto name = _builder.CreateString("Node");
    auto kids = _builder.CreateVector(children);
    start = _builder.StartTable();
    _builder.AddOffset(kField0, name);
    _builder.AddOffset(kField1, kids);
    _builder.AddOffset(kField2, wrapped);
    return flatbuffers::Offset<flatbuffers::Table>(_builder.EndTable(start));
  }

  int _nodes;
  tinyxml2::XMLDocument _doc;
  flatbuffers::FlatBufferBuilder _builder;
  kite::Data _data;
};

void BM_LayoutCreateNode(benchmark::State& state) {
  LayoutBench layout(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    kite::Node* root = kite::StudioLoader::createNode(layout.data(), nullptr);
    benchmark::DoNotOptimize(root);
    if (!root) state.SkipWithError("layout not built");
    state.PauseTiming();  // freeing the tree is not part of the load
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * layout.nodes());
}
BENCHMARK(BM_LayoutCreateNode)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LayoutVerify(benchmark::State& state) {
  LayoutBench layout(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto* root = kitestudio::verifiedLayout(layout.data().getBytes(),
                                                  static_cast<size_t>(layout.data().getSize()), "bench");
    benchmark::DoNotOptimize(root);
    if (!root) state.SkipWithError("layout not verified");
  }
  state.SetItemsProcessed(state.iterations() * layout.nodes());
}
BENCHMARK(BM_LayoutVerify)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
