// How the window's event loop fares while a check fills and marks a long list: a check that
// writes N address rows and marks every one as fast as it can (the worst case for the window),
// and the longest time the event loop went without running a timer meanwhile. The window must
// never stall for more than 100 ms on a 10,000-link page.
//
//   QT_QPA_PLATFORM=offscreen build/dev/bench/window_list_bench [ROWS...]

#include "check/ResultsSink.h"
#include "http/ProbeEngine.h"
#include "net/CurlGlobal.h"
#include "ui/MainDialog.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

quorvane::CheckOutcome FillAndMark(std::size_t rows, quorvane::ResultsSink& sink, std::stop_token stop)
{
    sink.RemoveAllRows();
    sink.AppendRow("Links Detected:", quorvane::RowKind::Heading);
    for (std::size_t row = 0; row < rows; ++row) {
        sink.AppendRow("http://127.0.0.1:9/page-" + std::to_string(row) + ".html",
                       quorvane::RowKind::Address);
    }
    quorvane::ProbeResult alive;
    alive.verdict = quorvane::Verdict::Alive;
    alive.status = 200;
    quorvane::ProbeResult broken;
    broken.status = 404;
    for (std::size_t row = 1; row <= rows && !stop.stop_requested(); ++row) {
        const bool isBroken = row % 10 == 0;
        sink.SetRowState(row,
                         isBroken ? quorvane::ProbeState::Broken : quorvane::ProbeState::Alive,
                         isBroken ? broken : alive);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const quorvane::CurlGlobal curl;
    QApplication application(argc, argv);
    quorvane::ui::InitResources();
    std::vector<std::size_t> sizes;
    for (int index = 1; index < argc; ++index) {
        sizes.push_back(std::stoul(argv[index]));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000};
    }
    std::printf("%8s %12s %16s\n", "rows", "total ms", "longest stall ms");
    for (const std::size_t rows : sizes) {
        quorvane::ui::MainDialog dialog;
        dialog.SetCheckRunner(
            [rows](const std::string&,
                   quorvane::ResultsSink& sink,
                   const quorvane::CheckOptions&,
                   std::stop_token stop) { return FillAndMark(rows, sink, std::move(stop)); });
        dialog.show();
        QElapsedTimer total;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        total.start();
        sinceTick.start();
        tick.start();
        dialog.CheckAddress(QStringLiteral("http://127.0.0.1:9/"));
        while (dialog.Results().IsChecking()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        tick.stop();
        std::printf("%8zu %12lld %16lld\n",
                    rows,
                    static_cast<long long>(total.elapsed()),
                    static_cast<long long>(longest));
        dialog.close();
    }
    return 0;
}
