// A controller link's formula evaluated through the link layer (lock, input, failure check)
// against muparser's bare evaluation of the same expression.
#include "engine/midi/LinkFormulaFunctions.h"
#include "engine/midi/LinkFormulas.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include "bench/RatioReporter.h"

namespace {

constexpr const char16_t* Formula = u"Tension(Input,10)";

void LinkFormula(benchmark::State& State)
{
    // Compiled once before the loop and released after it, so the timed part holds evaluations
    // alone.
    TFormulaEval* F = CompileLinkFormula(Formula);
    float X = 0;
    for (auto _ : State) {
        // 1/1024 is exact in binary, so X reaches exactly 1 after 1,024 steps and is evaluated
        // there; the next step exceeds 1 and wraps to 0.
        X += 1.0f / 1024;
        if (X > 1)
            X = 0;
        benchmark::DoNotOptimize(EvaluateLinkFormula(F, X));
    }
    ReleaseLinkFormula(F);
}

double BareTension(double X, double T) { return Tension(X, T); }

void BareMuparser(benchmark::State& State)
{
    mu::Parser P;
    double Input = 0;
    // The parser keeps the address of Input, so each new value reaches the next Eval without
    // setting the expression again.
    P.DefineVar("input", &Input);
    P.DefineFun("tension", BareTension);
    P.SetExpr("tension(input,10)");
    // The first Eval parses the string and builds the bytecode; done here, that cost stays out of
    // the loop.
    P.Eval();
    for (auto _ : State) {
        Input += 1.0 / 1024;
        if (Input > 1)
            Input = 0;
        benchmark::DoNotOptimize(P.Eval());
    }
}

BENCHMARK(LinkFormula)->Name("BM_LinkFormula");
BENCHMARK(BareMuparser)->Name("BM_BareMuparser");

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("LinkFormula_vs_bare_muparser", "BM_LinkFormula", "BM_BareMuparser");
}
