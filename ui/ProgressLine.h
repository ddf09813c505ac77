#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>

class QLabel;
class QProgressBar;

namespace quorvane::ui {

class ResultsListModel;

// The line under the results list: how far the running check has come, beside a progress bar,
// redrawn with each batch of writes the list takes (a few a second, however fast the marks come);
// at the end the totals and the time taken, or why the page could not be fetched, or that the
// user stopped the check.
class ProgressLine : public QObject
{
    Q_OBJECT

public:
    ProgressLine(const ResultsListModel& model, QLabel& text, QProgressBar& bar, QObject* parent = nullptr);

    // A check or re-check has started.
    void Start();
    // The user has asked the running check to stop.
    void MarkStopped() { m_stopped = true; }
    [[nodiscard]] bool WasStopped() const { return m_stopped; }
    // The check has finished: the line sums it up.
    void Finish();
    void Clear();

    // Lays the line out in `line`: the bar at its right end while it shows, the text in the rest.
    void Place(const QRect& line);
    [[nodiscard]] QString Text() const;

private:
    void ShowCounts();
    void SetText(const QString& text);

    const ResultsListModel& m_model;
    QLabel& m_text;
    QProgressBar& m_bar;
    QElapsedTimer m_took;
    // The bar's width and the gap before it, as the template gives them.
    int m_barWidth = 0;
    int m_gap = 0;
    QRect m_line;
    bool m_running = false;
    bool m_redrawPosted = false;
    bool m_stopped = false;
};

} // namespace quorvane::ui
