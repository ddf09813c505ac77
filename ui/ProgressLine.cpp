#include "ui/ProgressLine.h"

#include "ui/ProgressText.h"
#include "ui/QtText.h"
#include "ui/ResultsListModel.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>

namespace quorvane::ui {
ProgressLine::ProgressLine(const ResultsListModel& model, QLabel& text, QProgressBar& bar, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_text(text)
    , m_bar(bar)
    , m_barWidth(bar.width())
    , m_gap(bar.x() - text.geometry().right() - 1)
    , m_line(text.x(), text.y(), bar.geometry().right() - text.x() + 1, text.height())
{
    // The list takes a check's writes in batches, a few a second; the line follows each batch, so
    // that it always agrees with the list. It is redrawn once the batch is in: a progress bar
    // repaints at once, and painting while the list's views still take in the change would show
    // them half updated.
    const auto follow = [this] {
        if (!m_running || m_redrawPosted) {
            return;
        }
        m_redrawPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_redrawPosted = false;
                if (m_running) {
                    ShowCounts();
                }
            },
            Qt::QueuedConnection);
    };
    connect(&m_model, &ResultsListModel::rowsInserted, this, follow);
    connect(&m_model, &ResultsListModel::dataChanged, this, follow);
    connect(&m_model, &ResultsListModel::modelReset, this, follow);
}

void ProgressLine::Start()
{
    m_stopped = false;
    m_running = true;
    m_took.start();
    m_bar.setRange(0, 0);
    m_bar.show();
    Place(m_line);
    ShowCounts();
}

void ProgressLine::ShowCounts()
{
    const ProbeCounts& counts = m_model.Counts();
    if (counts.addresses == 0) {
        SetText(FetchingText());
        return;
    }
    SetText(m_stopped ? StoppedText(counts) : ProbingText(counts));
    m_bar.setRange(0, static_cast<int>(counts.addresses));
    m_bar.setValue(static_cast<int>(counts.checked));
}

void ProgressLine::Finish()
{
    m_running = false;
    m_bar.hide();
    Place(m_line);
    const ProbeCounts& counts = m_model.Counts();
    if (m_model.rowCount() == 1 && m_model.KindOfRow(0) == RowKind::Failure) {
        SetText(PageFailureText(ToShownQString(m_model.RowReason(0))));
    } else if (m_stopped && m_model.rowCount() == 0) {
        SetText(QStringLiteral("Stopped before the page was read."));
    } else if (m_stopped) {
        SetText(StoppedText(counts));
    } else if (counts.addresses == 0) {
        SetText(m_model.rowCount() == 0 ? QString() : QStringLiteral("Nothing to check."));
    } else {
        SetText(FinishedText(counts, m_took.elapsed()));
    }
}

void ProgressLine::Clear()
{
    m_running = false;
    m_bar.hide();
    Place(m_line);
    SetText(QString());
}

void ProgressLine::SetText(const QString& text)
{
    // A long reason may not fit the line; the tooltip has it whole.
    m_text.setText(text);
    m_text.setToolTip(text);
}

void ProgressLine::Place(const QRect& line)
{
    m_line = line;
    QRect text = line;
    if (!m_bar.isHidden()) {
        text.setRight(line.right() - m_barWidth - m_gap);
    }
    m_text.setGeometry(text);
    m_bar.setGeometry(line.right() - m_barWidth + 1, line.y(), m_barWidth, line.height());
}

QString ProgressLine::Text() const
{
    return m_text.text();
}

} // namespace quorvane::ui
