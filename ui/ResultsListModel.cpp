/*
 * Holds the results list as two parallel vectors, row texts and per-row extras (kind, probe state,
 * tooltip, status, reason, final address), and shows them to Qt views as a one-column table. Every
 * write carries a check number and is dropped unless it matches the newest number handed out by
 * BeginCheck. Rows change only through AppendRows and SetRowStates, which keep ProbeCounts in
 * step: Count takes off a row's old part and adds its new one. Pending address rows are drawn with
 * faded pictures and the disabled text colour.
 */
#include "ui/ResultsListModel.h"

#include "ui/QtText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace quorvane::ui {
namespace {

// How strongly a pending row's picture shows through.
constexpr double kPendingOpacity = 0.35;

// Paints the picture at kPendingOpacity onto a transparent pixmap of the same size. Copying the
// device pixel ratio keeps the faded copy the same on-screen size as the original.
QPixmap Faded(const QPixmap& picture)
{
    QPixmap faded(picture.size());
    faded.setDevicePixelRatio(picture.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(kPendingOpacity);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    return faded;
}

// Pending, Excluded and any other state not listed here do not count toward checked.
bool Ended(ProbeState state)
{
    return state == ProbeState::Alive || state == ProbeState::Broken || state == ProbeState::Blocked;
}

} // namespace

ResultsListModel::ResultsListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_pictures(LoadListImages())
    , m_noPicture(kListImageWidth, kListImageHeight)
{
    // The faded copies are made once, not on each paint, and index i of m_fadedPictures matches
    // index i of m_pictures.
    for (std::size_t index = 0; index < m_pictures.size(); ++index) {
        m_fadedPictures[index] = Faded(m_pictures[index]);
    }
    // The separator row keeps the same indent as the rows with pictures.
    m_noPicture.fill(Qt::transparent);
}

int ResultsListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

int ResultsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ResultsListModel::data(const QModelIndex& index, int role) const
{
    // A bad index gets an empty QVariant, which views treat as no data.
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const RowExtras& extras = m_extras[row];
    const bool pending = IsPending(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToShownQString(m_texts[row]);
    case Qt::DecorationRole: {
        const int image = static_cast<int>(ImageOf(extras.kind, extras.state));
        // An image value outside the picture table gets the transparent m_noPicture, which keeps
        // the row's text lined up with rows that have pictures.
        if (image < 0 || image >= kListImageCount) {
            return m_noPicture;
        }
        return (pending ? m_fadedPictures : m_pictures)[static_cast<std::size_t>(image)];
    }
    case Qt::ForegroundRole:
        // For a row that is not pending, an empty QVariant leaves the view's own text colour.
        if (pending) {
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        }
        return {};
    case Qt::ToolTipRole:
        if (pending) {
            return QStringLiteral("Not checked yet");
        }
        // An empty tooltip becomes an empty QVariant, so no tooltip pops up.
        return extras.toolTip.isEmpty() ? QVariant() : QVariant(extras.toolTip);
    default:
        return {};
    }
}

QVariant ResultsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
        return QStringLiteral("Web Links");
    }
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

const std::string& ResultsListModel::RowText(int row) const
{
    // at() throws std::out_of_range for a row outside the list, unlike data(), which returns
    // empty. The other row accessors behave the same way.
    return m_texts.at(static_cast<std::size_t>(row));
}

RowKind ResultsListModel::KindOfRow(int row) const
{
    return m_extras.at(static_cast<std::size_t>(row)).kind;
}

ProbeState ResultsListModel::StateOfRow(int row) const
{
    return m_extras.at(static_cast<std::size_t>(row)).state;
}

ListImage ResultsListModel::RowImage(int row) const
{
    const RowExtras& extras = m_extras.at(static_cast<std::size_t>(row));
    return ImageOf(extras.kind, extras.state);
}

QString ResultsListModel::RowToolTip(int row) const
{
    // Goes through data() so the text matches what the view shows, the pending text included. An
    // invalid row gives an empty string.
    return data(index(row, 0), Qt::ToolTipRole).toString();
}

const std::string& ResultsListModel::RowReason(int row) const
{
    return m_extras.at(static_cast<std::size_t>(row)).reason;
}

bool ResultsListModel::IsPending(int row) const
{
    const RowExtras& extras = m_extras.at(static_cast<std::size_t>(row));
    // Only address rows count as pending. A row of another kind in the Pending state is drawn
    // normally.
    return extras.kind == RowKind::Address && extras.state == ProbeState::Pending;
}

std::vector<ListRecord> ResultsListModel::Records() const
{
    std::vector<ListRecord> records;
    records.reserve(m_texts.size());
    for (std::size_t row = 0; row < m_texts.size(); ++row) {
        const RowExtras& extras = m_extras[row];
        records.push_back(
            {m_texts[row], extras.kind, extras.state, extras.status, extras.reason, extras.finalAddress});
    }
    return records;
}

ResultsListModel::CheckNumber ResultsListModel::BeginCheck()
{
    // Raising the number makes IsNewest fail for every older check. The first check gets 1, since
    // m_newestCheck starts at 0.
    ++m_newestCheck;
    m_checking = true;
    // Clears a wait cursor left by the superseded check, whose own SetBusy(false) would now be
    // dropped.
    ChangeBusy(false);
    return m_newestCheck;
}

void ResultsListModel::RemoveAllRows(CheckNumber check)
{
    // An already empty list is skipped, so the views are not reset for nothing.
    if (!IsNewest(check) || m_texts.empty()) {
        return;
    }
    beginResetModel();
    m_texts.clear();
    m_extras.clear();
    // The counts are zeroed rather than recomputed, since no rows remain.
    m_counts = {};
    endResetModel();
}

void ResultsListModel::AppendRow(CheckNumber check, std::string text, RowKind kind)
{
    std::vector<NewRow> rows;
    rows.push_back({std::move(text), kind});
    AppendRows(check, std::move(rows));
}

void ResultsListModel::AppendRows(CheckNumber check, std::vector<NewRow> rows)
{
    if (!IsNewest(check) || rows.empty()) {
        return;
    }
    const int first = rowCount();
    // Rows go at the end: with 3 rows and 2 new ones, the views are told that rows 3 to 4 are
    // inserted.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    for (NewRow& row : rows) {
        m_texts.push_back(std::move(row.text));
        // A new row starts as Pending with no tooltip or reason, so Count raises addresses for an
        // address row but not checked.
        m_extras.push_back({row.kind, ProbeState::Pending, QString(), 0, {}, {}});
        Count(m_extras.back(), +1);
    }
    endInsertRows();
}

void ResultsListModel::SetRowState(CheckNumber check,
                                   std::size_t row,
                                   ProbeState state,
                                   const QString& toolTip)
{
    std::vector<RowVerdict> verdicts;
    verdicts.push_back({row, state, toolTip, 0, {}, {}});
    SetRowStates(check, std::move(verdicts));
}

void ResultsListModel::Apply(RowExtras& extras, RowVerdict&& verdict)
{
    // The old part must come off before the fields change and the new part go on after. A row
    // going from Pending to Broken then adds to checked and broken while addresses stays the same.
    Count(extras, -1);
    extras.state = verdict.state;
    extras.toolTip = std::move(verdict.toolTip);
    extras.status = verdict.status;
    extras.reason = std::move(verdict.reason);
    extras.finalAddress = std::move(verdict.finalAddress);
    Count(extras, +1);
}

void ResultsListModel::SetRowStates(CheckNumber check, std::vector<RowVerdict> verdicts)
{
    if (!IsNewest(check)) {
        return;
    }
    // first starts past the end and last starts at 0, so first <= last only when at least one
    // verdict named an existing row. Verdicts for other rows are skipped.
    std::size_t first = m_extras.size();
    std::size_t last = 0;
    for (RowVerdict& verdict : verdicts) {
        if (verdict.row >= m_extras.size()) {
            continue;
        }
        first = std::min(first, verdict.row);
        last = std::max(last, verdict.row);
        Apply(m_extras[verdict.row], std::move(verdict));
    }
    // The signal covers every row between the lowest and the highest: verdicts for rows 2 and 9
    // report rows 2 to 9.
    if (first <= last) {
        // One signal for the whole batch keeps a long list's updates cheap.
        emit dataChanged(index(static_cast<int>(first), 0),
                         index(static_cast<int>(last), 0),
                         {Qt::DecorationRole, Qt::ToolTipRole, Qt::ForegroundRole});
    }
}

void ResultsListModel::ResetRows(CheckNumber check, const std::vector<std::size_t>& rows)
{
    std::vector<RowVerdict> verdicts;
    verdicts.reserve(rows.size());
    for (const std::size_t row : rows) {
        // Pending with an empty tooltip, reason and final address wipes what the earlier probe
        // left. Through Apply, these rows leave checked, broken and blocked.
        verdicts.push_back({row, ProbeState::Pending, QString(), 0, {}, {}});
    }
    SetRowStates(check, std::move(verdicts));
}

void ResultsListModel::SetBusy(CheckNumber check, bool busy)
{
    if (IsNewest(check)) {
        ChangeBusy(busy);
    }
}

void ResultsListModel::FinishCheck(CheckNumber check)
{
    // A second Finish for the same check is ignored, so CheckFinished is emitted once for each
    // check.
    if (!IsNewest(check) || !m_checking) {
        return;
    }
    ChangeBusy(false);
    m_checking = false;
    emit CheckFinished();
}

void ResultsListModel::ChangeBusy(bool busy)
{
    // BusyChanged is emitted only on a real change, so repeated SetBusy(true) calls emit it once.
    if (m_busy != busy) {
        m_busy = busy;
        emit BusyChanged(busy);
    }
}

void ResultsListModel::Count(const RowExtras& extras, int sign)
{
    // Non-address rows and Excluded rows take no part in any counter.
    if (extras.kind != RowKind::Address || extras.state == ProbeState::Excluded) {
        return;
    }
    // The counters are unsigned, so each -1 must undo an earlier +1 for the same state. Apply
    // pairs them.
    const auto add = [sign](std::size_t& counter) { counter = sign > 0 ? counter + 1 : counter - 1; };
    add(m_counts.addresses);
    if (Ended(extras.state)) {
        add(m_counts.checked);
    }
    if (extras.state == ProbeState::Broken) {
        add(m_counts.broken);
    }
    if (extras.state == ProbeState::Blocked) {
        add(m_counts.blocked);
    }
}

} // namespace quorvane::ui
