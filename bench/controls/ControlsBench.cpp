// One paint of each drawn control at the main window's sizes: the battery meter at 71 x 18 and a rounded
// gradient panel at 644 x 125. Each widget paint builds its fresh image, draws it and blends it onto the
// target, so the widget figures are what a repaint costs.
#include "GDIpBatteryMeter.h"
#include "GDIpGradientPanel.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

void configureMeter(TGDIpBatteryMeter& m) {
    m.setInnerColour(TColor{0xFFFFFF});
    m.setBorderColour(TColor{0x666666});
    m.setHighColour(TColor{0x229922});
    m.setInnerDarken(35);
    m.setMeterLighten(75);
    m.setNumSegments(15);
    m.setSegmentWidth(4);
    m.setBorderSize(2);
    m.setNubWidth(3);
    m.setInnerGap(2);
    m.setPosition(75);
    m.resize(m.width(), 18);
}

void configurePanel(TGDIpGradientPanel& p) {
    p.setTopColour(TGDIpColour(240, 240, 240));
    p.setBottomColour(TGDIpColour(200, 200, 200));
    p.setRadius(6);
    p.setBorder(true);
    p.setBorderColour(TGDIpColour(180, 180, 180));
    p.resize(644, 125);
}

void paintWidget(benchmark::State& state, QWidget& widget) {
    const qreal scale = static_cast<qreal>(state.range(0));
    QImage target(qCeil(widget.width() * scale), qCeil(widget.height() * scale),
                  QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    for (auto _ : state) {
        widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_BatteryMeterPaint(benchmark::State& state) {
    TGDIpBatteryMeter meter;
    configureMeter(meter);
    paintWidget(state, meter);
}
BENCHMARK(BM_BatteryMeterPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_BatteryMeterPaintCharging(benchmark::State& state) {
    TGDIpBatteryMeter meter;
    configureMeter(meter);
    meter.setPosition(60);
    meter.setIsCharging(true);
    paintWidget(state, meter);
}
BENCHMARK(BM_BatteryMeterPaintCharging)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GradientPanelPaint(benchmark::State& state) {
    TGDIpGradientPanel panel;
    configurePanel(panel);
    paintWidget(state, panel);
}
BENCHMARK(BM_GradientPanelPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
