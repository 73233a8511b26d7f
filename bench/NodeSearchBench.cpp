// One "Todo" search of the node search dialog that finds nothing, over trees
// of 10,000 and 100,000 nodes in the main window, the module started through
// its entry on the demo database: the click on the Search button and every
// event it leaves until the event loop is idle (the status line, the two
// messages, recorded instead of shown). No node is selected, so the search
// probes every node once, from the first.
//
// Beside it, the raw loop: the same captions in a vector, the same comparison
// (the search text and each caption turned to capitals by UpperCase, then
// Pos). The two sides take turns at going first. The module's time is the
// benchmark's (manual time); "raw_ms" is the raw loop's and "ratio" the
// module's over the raw. Goal: a ratio within 2.

#include "CGnosgar.h"
#include "WidgetBench.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "maintenance/UGnBusqu.h"
#include "maintenance/Ugnosgar.h"
#include "rtl/SysUtils.h"
#include "server/ZGnOsgar.h"
#include "server/ZGnOsgarDb.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

const QString kSought = QStringLiteral("bodega norte");

// The module started on a demo database, its tree holding count nodes: five
// top nodes, then each node in turn taking ten children until the count is
// reached, captioned as level names are.
class Session {
public:
    explicit Session(int count) : count_(count)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        SignOn signOn;
        signOn.protocol = QStringLiteral("SQLITE");
        signOn.alias = dir_.filePath(QStringLiteral("zgnosgar.db"));
        CreateDatabase(signOn, /*demo*/ true);
        gStCodiUsua = QStringLiteral("ADMIN");
        gStPassUsua = QStringLiteral("clave");
        gStCodiEmpr = QStringLiteral("1");
        gStTipoUsuario = QStringLiteral("S");
        StartModule(signOn);
        if (!frmGnOsgar)
            throw std::runtime_error("the module did not start");
        frmGnOsgar->show();

        TZMDBTree *tree = frmGnOsgar->dtrNivel;
        tree->Items().Clear();
        tree->Items().BeginUpdate();
        for (int k = 1; k <= count; ++k) {
            const int parent = k <= 5 ? 0 : (k - 6) / 10 + 1;
            tree->InsertarNodo(k, parent, QStringLiteral("Centro de Costo %1 Nivel %2").arg(k).arg(k % 7 + 1));
        }
        tree->Items().EndUpdate();
        for (int i = 0; i < tree->Items().Count(); ++i)
            captions_.push_back(tree->Items()[i]->Text());

        frmGnOsgar->SpeedButton5->click();
        FrmBusqNivel->EdtValorBusq->SetText(kSought);
        FrmBusqNivel->RdoGrpOpc->SetItemIndex(2);
        QCoreApplication::processEvents();
        if (!takeMessages().isEmpty())
            throw std::runtime_error("messages at start");
    }
    ~Session() { ZVeUnLoadDll(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int count() const { return count_; }

    // The user's search: a click on the Search button, until nothing is left to do.
    void search()
    {
        FrmBusqNivel->BitBtnAceptar->click();
        QCoreApplication::processEvents();
    }

    // The same comparison over the same captions: the index of the first
    // match, -1 when none.
    int rawSearch() const
    {
        const QString sought = UpperCase(kSought);
        for (size_t i = 0; i < captions_.size(); ++i)
            if (Pos(sought, UpperCase(captions_[i])) > 0)
                return int(i);
        return -1;
    }

    QStringList takeMessages()
    {
        QStringList texts = presenter_.Texts();
        presenter_.Clear();
        return texts;
    }

private:
    int count_;
    QTemporaryDir dir_;
    TRecordingPresenter presenter_;
    TPresenterScope scope_{presenter_};
    std::vector<QString> captions_;
};

// One session at a time; the next size stops the module before starting it again.
std::unique_ptr<Session> gSession;

Session &session(int count)
{
    return KeptSession(gSession, count);
}

void BM_SearchAllWithoutMatch(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    const QStringList expected = {QStringLiteral("Nivel No Existente."), QStringLiteral("Busqueda Terminada !")};
    double module = 0, raw = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        int found = 0;
        const auto timeRaw = [&] {
            const auto t0 = Clock::now();
            found = s.rawSearch();
            benchmark::DoNotOptimize(found);
            return Seconds(t0, Clock::now());
        };
        const auto timeModule = [&] {
            const auto t0 = Clock::now();
            s.search();
            return Seconds(t0, Clock::now());
        };
        double tRaw = 0, tModule = 0;
        if (rawFirst) {
            tRaw = timeRaw();
            tModule = timeModule();
        } else {
            tModule = timeModule();
            tRaw = timeRaw();
        }
        rawFirst = !rawFirst;
        if (s.takeMessages() != expected || found != -1 || frmGnOsgar->dtrNivel->Selected()) {
            state.SkipWithError("the search found a node or did not say it found none");
            break;
        }
        raw += tRaw;
        module += tModule;
        state.SetIterationTime(tModule);
    }
    state.counters["nodes"] = s.count();
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = raw > 0 ? module / raw : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            RegisterZGnOsgarServer();
            benchmark::RegisterBenchmark("BM_SearchAllWithoutMatch", BM_SearchAllWithoutMatch)
                ->Arg(10000)
                ->Arg(100000)
                ->MinTime(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        },
        [] { gSession.reset(); });
}
