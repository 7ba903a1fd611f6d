// Parsing a 5 MB feed-like document into the node tree: our lightweight scanner against the
// expat-driven reader building the same tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "Units/base/XMLReader.h"

namespace {

// Built once, on the first call, then shared by both parsers so that they read the same bytes.
const std::string& Document()
{
    static const std::string Text = [] {
        std::string S = "<?xml version=\"1.0\"?>\r\n<rss version=\"2.0\">\r\n<channel>\r\n";
        // The shift binds before the comparison: items are added until the text reaches 5242880
        // bytes, and the last one may run a little past that.
        for (int I = 0; S.size() < 5u << 20; ++I) {
            const std::string N = std::to_string(I);
            // An item mixes attributes, nested elements, escaped characters and a self-closing
            // tag.
            S += "  <item id=\"" + N + "\" kind=\"news\">\r\n    <title>Release " + N +
                 " &amp; notes</title>\r\n    <link>https://example.invalid/item/" + N +
                 "</link>\r\n    <description>Changes in build " + N +
                 ": faster loading, fewer clicks &lt;b&gt;and&lt;/b&gt; more.</description>\r\n"
                 "    <enclosure url=\"https://example.invalid/f.zip\" length=\"1024\" />\r\n  </item>\r\n";
        }
        return S + "</channel>\r\n</rss>\r\n";
    }();
    return Text;
}

// Times one parser over the shared text, which is fetched before the loop so that building it is
// not counted.
template <typename TDoc>
void Parse(benchmark::State& State)
{
    const std::string& Text = Document();
    for (auto _ : State) {
        // A new document for each pass: freeing its tree at the end of the pass is part of the
        // measured time, for both parsers alike.
        TDoc Doc;
        Doc.Parse(Text);
        benchmark::DoNotOptimize(Doc.Root().GetNodes(0));
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

void BM_LightweightScanner(benchmark::State& State) { Parse<TXMLFile>(State); }
void BM_ExpatReference(benchmark::State& State) { Parse<TXMLFile_LibXmlParser>(State); }
BENCHMARK(BM_LightweightScanner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Time, ours over the reference: at most 1 is the target.
    Reporter.PrintRatio("XMLReader_vs_expat", "BM_LightweightScanner", "BM_ExpatReference");
    return 0;
}
