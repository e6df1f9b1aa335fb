// Editor XML layouts converted in memory: 1,000 and 10,000 nodes, ten
// children a node, each with the common settings. Nodes per second should stay
// within 1.3x between the sizes, and a conversion within 3x of the bare XML
// parse of the same text (BM_StudioConvertParse). glibc hands the freed
// document and buffer back to the system between iterations, so on a busy
// machine page faults can dominate the larger size; with
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000
// the figures show the steady state.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>

#include "editor-support/studio/FlatBuffersSerialize.h"

namespace {

// A node element with `count - 1` descendants, up to ten children each.
void studioConvertNode(std::string& out, int count) {
  out += R"(<AbstractNodeData Name="n" ActionTag="5" Tag="3" UserData="u" ctype="SingleNodeObjectData">)"
         R"(<Position X="1" Y="2"/><Scale ScaleX="1.5" ScaleY="1"/><AnchorPoint ScaleX="0.5" ScaleY="0.5"/>)"
         R"(<Size X="10" Y="10"/><CColor A="255" R="10" G="20" B="30"/>)";
  const int below = count - 1;
  const int fan = below < 10 ? below : 10;
  if (fan > 0) {
    out += "<Children>";
    for (int i = 0; i < fan; ++i) studioConvertNode(out, below / fan + (i < below % fan ? 1 : 0));
    out += "</Children>";
  }
  out += "</AbstractNodeData>";
}

std::string studioConvertDocument(int nodes) {
  std::string text = R"(<GameFile><PropertyGroup Version="1.0"/><Content ctype="GameProjectContent"><Content>)"
                     R"(<Animation Duration="10" Speed="1"/><ObjectData Name="root" ctype="GameNodeObjectData">)"
                     R"(<Children>)";
  studioConvertNode(text, nodes - 1);
  text += "</Children></ObjectData></Content></Content></GameFile>";
  return text;
}

void BM_StudioConvert(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const std::string text = studioConvertDocument(nodes);
  auto* converter = kitestudio::FlatBuffersSerialize::getInstance();
  converter->setSimulator(true);
  for (auto _ : state) {
    flatbuffers::FlatBufferBuilder* builder =
        converter->createFlatBuffersWithXMLContentForSimulator(text.data(), text.size(), "bench");
    if (!builder) {
      state.SkipWithError("not converted");
      break;
    }
    benchmark::DoNotOptimize(builder->GetBufferPointer());
    converter->deleteFlatBufferBuilder();
  }
  state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_StudioConvert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StudioConvertParse(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const std::string text = studioConvertDocument(nodes);
  for (auto _ : state) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
      state.SkipWithError("not parsed");
      break;
    }
    benchmark::DoNotOptimize(document.RootElement());
  }
  state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_StudioConvertParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
