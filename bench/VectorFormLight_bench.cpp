// One tick of a vector form's sizing light on a 1920 x 1080 form: the frame's strips are
// invalidated and painted through the message loop, the ring with its radial gradient around
// the dragged corner. While the light moves only the frame may be painted: the tick is held
// against cairo filling the whole 1920 x 1080 bitmap once, a reference our code cannot make
// faster or slower; our own full repaint is printed beside it.
#include <benchmark/benchmark.h>

#include "bench/CairoTarget.h"

#include "Units/gui/VectorForm.h"
#include "bench/RatioReporter.h"
#include "platform/vcl/Application.h"

namespace {

struct TLitForm {
    TLitForm()
    {
        App = new TApplication(nullptr);
        Form = new TVectorForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBorderStyle(vfbsSizable);
        Form->SetColor(0x3B3731);
        Form->SetBounds(0, 0, 1920, 1080);
        Form->Show();
        Pump();
        // Half-way through the light of a drag of the lower right corner.
        Form->FX_Sizing = true;
        Form->FX_SizingStep = 0.5f;
        Form->FX_HitWhere = 8;
        Form->FX_ActiveStep = 1;
        Form->Invalidate_Self();
        Pump();
    }
    ~TLitForm() { delete App; }
    static void Pump()
    {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    }
    TApplication* App;
    TVectorForm* Form;
};

void BM_SizingLightTick(benchmark::State& State)
{
    TLitForm Lit;
    for (auto _ : State) {
        Lit.Form->InvalidateBorder();
        TLitForm::Pump();
    }
}
BENCHMARK(BM_SizingLightTick)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& State)
{
    TLitForm Lit;
    for (auto _ : State) {
        Lit.Form->Invalidate_Self();
        TLitForm::Pump();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_CairoFullFill(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    for (auto _ : State) {
        cairo_paint(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}
BENCHMARK(BM_CairoFullFill)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("sizing_light_tick_vs_cairo_full_fill", "BM_SizingLightTick", "BM_CairoFullFill");
    Reporter.PrintRatio("sizing_light_tick_vs_full_repaint", "BM_SizingLightTick", "BM_FullRepaint");
    benchmark::Shutdown();
}
