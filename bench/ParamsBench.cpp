// The parameter markers of a command text with N distinct names (each written
// in two cases), as the client finds them when its text changes (the names,
// each once, kept with their values) and as the server binds them (each
// marker turned into a position with its parameter's value), beside the
// leanest honest baseline: one pass over the text copying it with each marker
// replaced by '?'.

#include "data/DBClient.h"
#include "server/SqlText.h"

#include <benchmark/benchmark.h>

namespace {

QString textOf(int names, int variant)
{
    QString text = QStringLiteral("select * from t where k in (");
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < names; ++i)
            text += (round == 0 ? QStringLiteral(":p%1, ") : QStringLiteral(":P%1, ")).arg(i);
    return text + QStringLiteral(":v%1)").arg(variant);
}

void BM_ClientFindsTheParamsOfItsText(benchmark::State &state)
{
    const QString texts[] = {textOf(int(state.range(0)), 0), textOf(int(state.range(0)), 1)};
    TClientDataSet ds;
    int k = 0;
    for (auto _ : state) {
        ds.SetCommandText(texts[k++ % 2]);
        benchmark::DoNotOptimize(ds.Params().Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_ServerBindsTheMarkers(benchmark::State &state)
{
    const int names = int(state.range(0));
    const QString text = textOf(names, 0);
    QVector<ParamData> params;
    for (int i = 0; i < names; ++i)
        params.append({QStringLiteral("P%1").arg(i), ftInteger, QVariant(i)});
    params.append({QStringLiteral("v0"), ftInteger, QVariant(-1)});
    for (auto _ : state)
        benchmark::DoNotOptimize(BindParams(text, params).values.size());
    state.SetItemsProcessed(state.iterations() * names * 2);
}

void BM_Baseline_CopyTheTextWithMarkersReplaced(benchmark::State &state)
{
    const QString text = textOf(int(state.range(0)), 0);
    for (auto _ : state) {
        QString out;
        out.reserve(text.size());
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (text[i] != u':') {
                out += text[i];
                continue;
            }
            out += u'?';
            while (i + 1 < n && (text[i + 1].isLetterOrNumber() || text[i + 1] == u'_'))
                ++i;
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

}  // namespace

BENCHMARK(BM_ClientFindsTheParamsOfItsText)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerBindsTheMarkers)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_CopyTheTextWithMarkersReplaced)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
