#pragma once

#include "check/ListCsv.h"
#include "check/ListImage.h"
#include "ui/Pictures.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::ui {

// What the end of a probe tells about a row: its state and why.
struct RowVerdict
{
    std::size_t row = 0;
    ProbeState state = ProbeState::Pending;
    QString toolTip;
    unsigned status = 0;
    std::string reason;
    std::string finalAddress;
};

// A new row of the list.
struct NewRow
{
    std::string text;
    RowKind kind = RowKind::Address;
};

// How far the probes of the list have come.
struct ProbeCounts
{
    // Address rows to be requested: all but those a filter keeps out.
    std::size_t addresses = 0;
    // Of those, the ones whose probe has ended.
    std::size_t checked = 0;
    std::size_t broken = 0;
    std::size_t blocked = 0;
};

// The results list: one column "Web Links", each row a byte text, a row picture and, once probed,
// a tooltip telling why it has its mark. An address row whose probe has not ended is drawn dimmed
// and says so. Lives on the GUI thread. Checks write into it through ResultsListSink, tagged with
// their number; only the newest check's writes are applied.
class ResultsListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CheckNumber = std::uint64_t;

    explicit ResultsListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const std::string& RowText(int row) const;
    [[nodiscard]] RowKind KindOfRow(int row) const;
    [[nodiscard]] ProbeState StateOfRow(int row) const;
    // The picture the row is drawn with, faded while it is pending.
    [[nodiscard]] ListImage RowImage(int row) const;
    // The tooltip as shown: why the row has its mark, or "Not checked yet" while it is pending.
    [[nodiscard]] QString RowToolTip(int row) const;
    // Why row `row` has its mark in one line (the status summary), empty until a probe told it.
    [[nodiscard]] const std::string& RowReason(int row) const;
    [[nodiscard]] const std::vector<std::string>& RowTexts() const { return m_texts; }
    // Every row with what its probe told, for export.
    [[nodiscard]] std::vector<ListRecord> Records() const;
    [[nodiscard]] const ProbeCounts& Counts() const { return m_counts; }
    // True for an address row whose probe has not ended: it is drawn dimmed.
    [[nodiscard]] bool IsPending(int row) const;

    // Starts a new check, which supersedes the one before: from now on writes tagged with an older
    // number are dropped. The wait cursor of the older check goes.
    CheckNumber BeginCheck();
    // True from BeginCheck until the newest check has finished.
    [[nodiscard]] bool IsChecking() const { return m_checking; }
    [[nodiscard]] bool IsBusy() const { return m_busy; }

    // Writes of check `check`; each is dropped unless that check is the newest.
    void RemoveAllRows(CheckNumber check);
    void AppendRow(CheckNumber check, std::string text, RowKind kind);
    void AppendRows(CheckNumber check, std::vector<NewRow> rows);
    void SetRowState(CheckNumber check, std::size_t row, ProbeState state, const QString& toolTip);
    void SetRowStates(CheckNumber check, std::vector<RowVerdict> verdicts);
    // Puts the given rows back to Pending, forgetting why they had their marks.
    void ResetRows(CheckNumber check, const std::vector<std::size_t>& rows);
    void SetBusy(CheckNumber check, bool busy);
    void FinishCheck(CheckNumber check);

signals:
    // The newest check has started or stopped fetching its page.
    void BusyChanged(bool busy);
    // The newest check has finished.
    void CheckFinished();

private:
    struct RowExtras
    {
        RowKind kind = RowKind::Separator;
        ProbeState state = ProbeState::Pending;
        QString toolTip;
        unsigned status = 0;
        std::string reason;
        std::string finalAddress;
    };

    [[nodiscard]] bool IsNewest(CheckNumber check) const { return check == m_newestCheck; }
    void ChangeBusy(bool busy);
    // Adds (+1) or takes away (-1) a row's part in the counts.
    void Count(const RowExtras& extras, int sign);
    void Apply(RowExtras& extras, RowVerdict&& verdict);

    std::vector<std::string> m_texts;
    std::vector<RowExtras> m_extras;
    std::array<QPixmap, kListImageCount> m_pictures;
    std::array<QPixmap, kListImageCount> m_fadedPictures;
    QPixmap m_noPicture;
    ProbeCounts m_counts;
    CheckNumber m_newestCheck = 0;
    bool m_checking = false;
    bool m_busy = false;
};

} // namespace quorvane::ui
